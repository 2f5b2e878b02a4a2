#pragma once

#include <QWidget>

class CashAdjustmentPage;
class DbSession;
class QTabWidget;
class SettledChargePage;
class StayTimePage;
class WriteOffChangePage;
struct FrontDeskContext;

// "营业性数据调整": a manager's corrections of settled business, each page
// one kind, every correction with its reason on record.
class TForm45 : public QWidget {
    Q_OBJECT
public:
    TForm45(DbSession &session, FrontDeskContext &context, QWidget *parent = nullptr);
    ~TForm45() override;

    QTabWidget *pages() const { return pages_; }
    SettledChargePage *chargePage() const { return charges_; }
    WriteOffChangePage *writeOffPage() const { return writeOffs_; }
    CashAdjustmentPage *cashPage() const { return cash_; }
    StayTimePage *stayTimePage() const { return stayTimes_; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    FrontDeskContext &context_;
    QTabWidget *pages_;
    SettledChargePage *charges_;
    WriteOffChangePage *writeOffs_;
    CashAdjustmentPage *cash_;
    StayTimePage *stayTimes_;
};
