#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QLineEdit;
struct FrontDeskContext;

// Supervisor confirmation (Form66): a 管理员 or 系统管理员 approves a change
// on the spot. The form that asks is handed in with its approval step, so
// the answer goes to that form and no other.
class TForm66 : public QWidget {
    Q_OBJECT
public:
    // Returns false when what was to be changed is gone meanwhile.
    using Approved = std::function<bool(const QString &supervisorName)>;

    explicit TForm66(FrontDeskContext &context, QWidget *parent = nullptr);

    // Shows the window for `asker`, which stays disabled until the window
    // closes, whichever way. On approval `approved` runs once (the asker
    // fills in what may now be changed), then the window says so, unless
    // the asker found nothing to change, and closes.
    void ask(QWidget *asker, Approved approved);
    // Checks the typed user and password: Enter in either box and the
    // confirm button run this. True when approved.
    bool confirm();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    FrontDeskContext &context_;
    QLineEdit *user_;
    QLineEdit *password_;
    QPointer<QWidget> asker_;
    Approved approved_;
};
