#pragma once

#include "common/money/cash_ledger.h"

#include <QFrame>

class DbSession;
class QLabel;

// The toolbar's cash panel over one cash ledger: two lines that show, tick
// by tick, the last operation (its kind and movement) and then the current
// cash. A click is the way to the ledger's records.
class CashPanel : public QFrame {
    Q_OBJECT
public:
    static inline const QString kLastOperation = QStringLiteral("上一次操作:  ");
    // The last operation of a ledger with no rows yet.
    static inline const QString kNoOperation = QStringLiteral("无");

    CashPanel(CashLedger ledger, QString currentCashCaption, QWidget *parent = nullptr);

    // After a login: the greeting, and the next tick shows the last operation.
    void greet(const QString &caption, const QString &text);
    // One tick: the other phase, read from the ledger. A failed read keeps
    // the texts; the program's own steps report a lost server.
    void tick(DbSession &server);

    QString caption() const;
    QString amount() const;

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setTexts(const QString &caption, const QString &amount);

    CashLedger ledger_;
    QString currentCashCaption_;
    QLabel *caption_;
    QLabel *amount_;
    bool showsLastOperation_ = false;
};
