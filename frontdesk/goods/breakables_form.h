#pragma once

#include <QWidget>

class DbSession;
class MessageService;
class QLineEdit;
class QSpinBox;
class QTableWidget;

// "客房易损物品赔偿设置": the kinds of room damage of kfyswpk with their
// reference compensation.
class BreakablesForm : public QWidget {
    Q_OBJECT
public:
    BreakablesForm(DbSession &session, MessageService &messages, QWidget *parent = nullptr);

    // The buttons' steps.
    void addBreakable();
    void deleteCurrentBreakable();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Reads kfyswpk again, keeping the row of this ID current where it is
    // listed, else the first.
    void reload(qint64 currentId = 0);

    DbSession &session_;
    MessageService &messages_;
    QTableWidget *grid_;
    QLineEdit *damage_;
    QSpinBox *amount_;
};
