#pragma once

#include <QWidget>

class DbSession;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTimer;
struct FrontDeskContext;

// The page " 前台现金调整 " of TForm45: levels the front-desk till by a
// whole amount, with the balance read from the ledger's last row.
class CashAdjustmentPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRefreshMs = 500;
    static inline const QString kLogTable = QStringLiteral("sjtzjl");

    CashAdjustmentPage(DbSession &session, FrontDeskContext &context, QWidget *parent = nullptr);
    ~CashAdjustmentPage() override;

    // The page's state each time the form is shown.
    void reset();
    // The balance shown is read again every 500 ms while the form is shown.
    void setRefreshing(bool on);
    bool isRefreshing() const;

    QSpinBox *amountBox() const { return amount_; }
    QLabel *balanceLabel() const { return balance_; }
    QLineEdit *reasonEdit() const { return reason_; }

    // "  调   整   ".
    void adjust();
    // What the timer runs: a failed read keeps the last text and shows
    // nothing, as the next tick tries again.
    void refreshBalance();

private:
    // Throws on a database error.
    void readBalance();

    DbSession &session_;
    FrontDeskContext &context_;
    QSpinBox *amount_;
    QLabel *balance_;
    QLineEdit *reason_;
    QTimer *timer_;
};
