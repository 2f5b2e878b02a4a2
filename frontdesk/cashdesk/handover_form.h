#pragma once

#include "common/money/amount.h"
#include "common/records/cash_desk.h"

#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
struct FrontDeskContext;

// "交接班": the outgoing operator hands the till and the workstation to the
// incoming one. The form records the handover (HandOverShift); what changes
// in the main window is the program's to do, through the taken-over call.
class TForm19 : public QWidget {
    Q_OBJECT
public:
    explicit TForm19(FrontDeskContext &context, QWidget *parent = nullptr);

    // Run once per handover, after the commit and the success message: the
    // program applies the incoming operator's rights and captions, sets the
    // till write-off by role and shows the reservation reminder.
    void setTakenOver(std::function<void(const SigningOperator &)> takenOver) { takenOver_ = std::move(takenOver); }

    // The cash to hand over as the form shows it.
    Amount shownBalance() const { return shownBalance_; }
    // "  接  班": true when the shift was handed over (the form closes).
    bool takeOver();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showBalance(Amount balance);

    FrontDeskContext &context_;
    std::function<void(const SigningOperator &)> takenOver_;
    Amount shownBalance_;
    QLabel *cash_;
    QLineEdit *remark_;
    QLineEdit *user_;
    QLineEdit *password_;
};
