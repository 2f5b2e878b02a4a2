#pragma once

#include "frontdesk/settings/basic_data.h"

#include <QWidget>
#include <array>
#include <optional>

class DbSession;
class QCheckBox;
class QComboBox;
class QSpinBox;
class QTimeEdit;
struct FrontDeskContext;

// "基础数据设置": the billing rules, default deposit, order counter and audit
// time of the ywdbh row. Every showing reloads the row.
class TForm53 : public QWidget {
    Q_OBJECT
public:
    TForm53(DbSession &session, FrontDeskContext &context, QWidget *parent = nullptr);
    ~TForm53() override;

    // The three rule boxes, rule 1 to 3.
    QCheckBox *ruleBox(int rule) const { return rules_[size_t(rule - 1)]; }
    QComboBox *earlyHourList() const { return early_; }
    QComboBox *noonHourList() const { return noon_; }
    // 时间三 in rule 2 (the one saved) and its mirror in rule 3.
    QComboBox *lateHourList() const { return late_; }
    QComboBox *lateHourMirror() const { return lateMirror_; }
    QComboBox *dayFractionList() const { return dayFraction_; }
    QComboBox *roundingHoursList() const { return rounding_; }
    QComboBox *minimumHoursList() const { return minimumHours_; }
    QComboBox *maximumHoursList() const { return maximumHours_; }
    QSpinBox *hourlyMinimumEdit() const { return hourlyMinimum_; }
    QSpinBox *depositEdit() const { return deposit_; }
    QSpinBox *orderNumberEdit() const { return orderNumber_; }
    QCheckBox *skipNumbersBox() const { return skipNumbers_; }
    QTimeEdit *auditTimeEdit() const { return auditTime_; }

    // Reads the row into the controls.
    void reload();
    // "  确定修改   &Y".
    void save();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fill(const BasicData &data);
    // The controls' values; nothing when a typed list text is no number
    // (the person has been told which).
    std::optional<BasicData> gathered();

    DbSession &session_;
    FrontDeskContext &context_;
    std::array<QCheckBox *, 3> rules_{};
    QComboBox *early_;
    QComboBox *noon_;
    QComboBox *late_;
    QComboBox *lateMirror_;
    QComboBox *dayFraction_;
    QComboBox *rounding_;
    QComboBox *minimumHours_;
    QComboBox *maximumHours_;
    QSpinBox *hourlyMinimum_;
    QSpinBox *deposit_;
    QSpinBox *orderNumber_;
    QCheckBox *skipNumbers_;
    QTimeEdit *auditTime_;
    qint64 loadedOrderNumber_ = 0;
};
