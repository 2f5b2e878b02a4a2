#pragma once

#include <QWidget>

class QDoubleSpinBox;
class QLineEdit;
struct FrontDeskContext;

// "缴款": cash out of the front-desk till to a manager of the finance office
// (HandInPayment). A refusal keeps the form open with what was typed.
class TForm20 : public QWidget {
    Q_OBJECT
public:
    explicit TForm20(FrontDeskContext &context, QWidget *parent = nullptr);

    // "  缴  款": true when the money was handed in (the form closes).
    bool handIn();

protected:
    void showEvent(QShowEvent *event) override;

private:
    FrontDeskContext &context_;
    QDoubleSpinBox *amount_;
    QLineEdit *remark_;
    QLineEdit *user_;
    QLineEdit *password_;
};
