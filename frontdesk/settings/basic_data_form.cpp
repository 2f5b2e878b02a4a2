/*
 * Runs the window that edits the billing rules, default deposit, order counter and audit time. The
 * constructor builds the controls, lays them out and fills them with the BasicData defaults. A
 * showing by the program then goes showEvent, reload, LoadBasicData, fill, and fill also remembers
 * the order number that came from the row. Saving goes the other way: gathered turns the controls
 * into a BasicData, and SaveBasicData receives it with the remembered number, so fill must have
 * run before save.
 */
#include "frontdesk/settings/basic_data_form.h"

#include "common/message_service.h"
#include "common/ui/form_buttons.h"
#include "frontdesk/desk/front_desk_context.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <climits>

namespace {

// Plain numbers without leading zeros, "1" to "24", so hour h sits at index h - 1 until showValue
// adds a further choice.
QStringList hourChoices()
{
    QStringList hours;
    for (int h = 1; h <= 24; ++h)
        hours << QString::number(h);
    return hours;
}

// Builds the texts from whole tenths, so no binary fraction is ever rounded: t = 3 gives 3 / 10 =
// 0 and 3 % 10 = 3, "0.3", and t = 10 gives "1.0".
QStringList tenthChoices()
{
    QStringList tenths;
    for (int t = 1; t <= 10; ++t)
        tenths << QStringLiteral("%1.%2").arg(t / 10).arg(t % 10);
    return tenths;
}

// A list that is not editable can hold nothing but its choices. An editable one takes free text,
// which is why gathered must be ready for text that is no number.
QComboBox *list(const QString &name, const QStringList &choices, bool editable, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->addItems(choices);
    box->setEditable(editable);
    // By default Qt adds typed text to an editable list when Enter is pressed; NoInsert keeps the
    // choices as they were built.
    if (editable)
        box->setInsertPolicy(QComboBox::NoInsert);
    box->setMinimumContentsLength(4);
    return box;
}

// Zero is the least value, so a negative amount cannot be entered. The arrows move by 10, while
// typing reaches the values in between.
QSpinBox *spinEdit(const QString &name, int maximum, QWidget *parent)
{
    auto *edit = new QSpinBox(parent);
    edit->setObjectName(name);
    edit->setRange(0, maximum);
    edit->setSingleStep(10);
    return edit;
}

// Shows a value in a list whose choices are written as "1.0" or "24": the
// choice of equal value, else (a value stored by another way) its own text,
// so saving unchanged writes it back unchanged.
void showValue(QComboBox *box, Amount value)
{
    for (int i = 0; i < box->count(); ++i) {
        // Compares amounts, not texts: a stored 1 finds the choice "1.0", which a text search
        // would miss.
        if (Amount::parse(box->itemText(i)) == value) {
            box->setCurrentIndex(i);
            return;
        }
    }
    // The edit text is free here, so the value is shown without becoming a choice.
    if (box->isEditable()) {
        box->setEditText(value.toGeneralText());
        return;
    }
    // A fixed list can show no text that is not a choice, so the value is added as one. It stays
    // in the list, and a later fill with the same value finds it in the loop above.
    box->addItem(value.toGeneralText());
    box->setCurrentIndex(box->count() - 1);
}

// A line of captions and controls, left aligned.
QHBoxLayout *line(const QList<QWidget *> &widgets)
{
    // The row has no parent yet. When the caller adds it to a panel's layout, Qt hands the row to
    // that layout and moves its widgets into the panel, although they were created as children of
    // the form.
    auto *row = new QHBoxLayout;
    for (QWidget *widget : widgets)
        row->addWidget(widget);
    row->addStretch();
    return row;
}

// One label for each text and no word wrap, so the caller decides where a note breaks.
QVBoxLayout *notes(const QStringList &texts, QWidget *parent)
{
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    for (const QString &text : texts)
        column->addWidget(new QLabel(text, parent));
    return column;
}

} // namespace

// The controls are children of the form, which deletes them. The session and context are held by
// reference and must outlive it. Qt::Window makes this a window of its own even when it has a
// parent.
TForm53::TForm53(DbSession &session, FrontDeskContext &context, QWidget *parent)
    : QWidget(parent, Qt::Window),
      session_(session),
      context_(context),
      early_(list(QStringLiteral("EarlyHourList"), hourChoices(), false, this)),
      noon_(list(QStringLiteral("NoonHourList"), hourChoices(), false, this)),
      late_(list(QStringLiteral("LateHourList"), hourChoices(), false, this)),
      lateMirror_(list(QStringLiteral("LateHourMirror"), hourChoices(), false, this)),
      dayFraction_(list(QStringLiteral("DayFractionList"), tenthChoices(), false, this)),
      rounding_(list(QStringLiteral("RoundingHoursList"), tenthChoices(), true, this)),
      minimumHours_(list(QStringLiteral("MinimumHoursList"), hourChoices(), true, this)),
      maximumHours_(list(QStringLiteral("MaximumHoursList"), hourChoices(), true, this)),
      hourlyMinimum_(spinEdit(QStringLiteral("HourlyMinimumEdit"), 999999, this)),
      deposit_(spinEdit(QStringLiteral("DepositEdit"), 99999999, this)),
      orderNumber_(spinEdit(QStringLiteral("OrderNumberEdit"), INT_MAX, this)),
      skipNumbers_(new QCheckBox(QStringLiteral("实行跳单业务单号  "), this)),
      auditTime_(new QTimeEdit(this))
{
    setObjectName(QStringLiteral("Form53"));
    setWindowTitle(QStringLiteral("基础数据设置"));
    const auto label = [this](const QString &text) { return new QLabel(text, this); };

    const QString ruleCaptions[] = {QStringLiteral("凌晨"), QStringLiteral("中午"), QStringLiteral("下午")};
    for (int i = 0; i < 3; ++i) {
        QCheckBox *box = new QCheckBox(ruleCaptions[i], this);
        box->setObjectName(QStringLiteral("RuleBox%1").arg(i + 1));
        box->setChecked(true);
        // The rules can be tuned, never switched off.
        connect(box, &QCheckBox::toggled, box, [box](bool on) {
            // Ticking the box again emits toggled once more, this time with on = true, which does
            // nothing, so the nesting ends there.
            if (!on)
                box->setChecked(true);
        });
        rules_[size_t(i)] = box;
    }
    // Rule 2's 时间三 and rule 3's are one value.
    const auto mirror = [](QComboBox *to) {
        return [to](const QString &text) {
            // This test ends the echo between the two lists. Choosing 14 in one sets the other to
            // 14; that list's signal comes back, finds 14 already shown and stops.
            if (to->currentText() != text)
                to->setCurrentText(text);
        };
    };
    // Connected in both directions, so either list may be changed. setCurrentText on a fixed list
    // selects a matching choice and otherwise does nothing, so both lists need the same choices.
    connect(late_, &QComboBox::currentTextChanged, this, mirror(lateMirror_));
    connect(lateMirror_, &QComboBox::currentTextChanged, this, mirror(late_));

    auto *hourly = new QGroupBox(QStringLiteral("钟点房计时规则"), this);
    hourly->setObjectName(QStringLiteral("HourlyRules"));
    auto *hourlyLayout = new QVBoxLayout(hourly);
    hourlyLayout->addLayout(line({label(QStringLiteral("按")), rounding_, label(QStringLiteral("小时为取舍界限。         "))}));
    hourlyLayout->addLayout(line({label(QStringLiteral("实际时间的小数部份超过此数值，则算一小时，"))}));
    hourlyLayout->addLayout(line({label(QStringLiteral("反之多出时间舍去。"))}));
    hourlyLayout->addLayout(line({label(QStringLiteral("最低计时")), minimumHours_, label(QStringLiteral("小时。         ")),
                                  label(QStringLiteral("最低房费")), hourlyMinimum_, label(QStringLiteral("元。         "))}));
    hourlyLayout->addLayout(line({label(QStringLiteral("超过")), maximumHours_, label(QStringLiteral("小时，按天结算。         "))}));

    auto *billing = new QGroupBox(QStringLiteral("房费计费规则"), this);
    billing->setObjectName(QStringLiteral("BillingPanel"));
    auto *billingLayout = new QVBoxLayout(billing);
    billingLayout->addLayout(line({rules_[0], early_, label(QStringLiteral("点以前开房算前一天开房。"))}));
    billingLayout->addLayout(line({rules_[1], noon_, label(QStringLiteral("点至")), late_,
                                   label(QStringLiteral("点之间退房加收")), dayFraction_, label(QStringLiteral("天房费。"))}));
    billingLayout->addLayout(line({rules_[2], lateMirror_, label(QStringLiteral("点以后退房收当天全天房费。"))}));
    // Adding the hourly group here moves it from the form into the billing panel.
    billingLayout->addWidget(hourly);

    auto *depositPanel = new QGroupBox(QStringLiteral("默认押金"), this);
    depositPanel->setObjectName(QStringLiteral("DepositPanel"));
    auto *depositLayout = new QVBoxLayout(depositPanel);
    depositLayout->addLayout(line({deposit_, label(QStringLiteral("元"))}));
    depositLayout->addLayout(notes({QStringLiteral("注:入住时系统自动预算每间房的房费，并在总和数上加上此项押金数做为                                "),
                                    QStringLiteral("客人预付款。前台操作员可在开房时修改预付款总额。                                    ")},
                                   depositPanel));

    skipNumbers_->setObjectName(QStringLiteral("SkipNumbersBox"));
    auto *orderPanel = new QGroupBox(QStringLiteral("业务单号"), this);
    orderPanel->setObjectName(QStringLiteral("OrderNumberPanel"));
    auto *orderLayout = new QVBoxLayout(orderPanel);
    orderLayout->addLayout(line({label(QStringLiteral("业务单号:")), orderNumber_, skipNumbers_}));
    orderLayout->addLayout(notes({QStringLiteral("注:系统初始时业务单号为----30000，用户可在此修改起始编号，也可在运行一段时间后在此设置，                                    "),
                                  QStringLiteral("设置时请不要小于数据库中已有业务单号，否则将因业务单重号造成统计查询错误。                                    "),
                                  QStringLiteral("如果选择实行跳单业务单号，即每显示一次入住窗口，业务单号便自动加1，不选择，则每开一笔房，业务单号才加1。                                    ")},
                                 orderPanel));

    // A time editor in the long time format: no unreadable time can be typed.
    auditTime_->setObjectName(QStringLiteral("AuditTimeEdit"));
    // H is the 24-hour clock without a leading zero: three in the morning reads 3:00:00.
    auditTime_->setDisplayFormat(QStringLiteral("H:mm:ss"));
    auto *auditPanel = new QGroupBox(QStringLiteral("自动审核时间"), this);
    auditPanel->setObjectName(QStringLiteral("AuditTimePanel"));
    auto *auditLayout = new QVBoxLayout(auditPanel);
    auditLayout->addLayout(line({label(QStringLiteral("每天自动审核时间：           ")), auditTime_}));
    auditLayout->addLayout(notes({QStringLiteral("注：在此自动审核时间，请务必保证客房软件在运行。                        "),
                                  QStringLiteral("由于关机等特殊原因某天没能自动审核，请在客房系                        "),
                                  QStringLiteral("统里执行审核功能，审核该天的营业数据。                       "),
                                  QStringLiteral("每天的营业数据必须审核后才能进行日营业统计。                       ")},
                                 auditPanel));

    QPushButton *saveButton = NamedButton(QStringLiteral("  确定修改   &Y"), QStringLiteral("SaveButton"), this);
    QPushButton *back = NamedButton(QStringLiteral("  返回主界面"), QStringLiteral("CloseButton"), this);

    auto *right = new QVBoxLayout;
    right->addWidget(depositPanel);
    right->addWidget(orderPanel);
    right->addWidget(auditPanel);
    auto *panels = new QHBoxLayout;
    panels->addWidget(billing);
    panels->addLayout(right);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(panels);
    layout->addLayout(RightAlignedButtons({saveButton, back}));

    // Runs after the two late hour lists are connected and before any load, so the controls and
    // loadedOrderNumber_ hold the defaults until the row replaces them.
    fill(BasicData{});
    connect(saveButton, &QPushButton::clicked, this, &TForm53::save);
    connect(back, &QPushButton::clicked, this, &QWidget::close);
}

// Nothing to release by hand: the controls go with their parent widget, and the session and
// context belong to others.
TForm53::~TForm53() = default;

// A showing by the program reads the row again and so drops edits left over from an earlier
// showing. Spontaneous events come from the window system.
void TForm53::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Restored from the task bar: the person's edits stay.
    if (event->spontaneous())
        return;
    reload();
}

void TForm53::reload()
{
    // The row is read completely before fill starts. If the load throws, the controls and the
    // remembered order number keep their earlier values.
    ShowingErrors(*context_.messages, [this] { fill(LoadBasicData(session_)); });
}

void TForm53::fill(const BasicData &data)
{
    showValue(early_, Amount::fromInt(data.earlyHour));
    showValue(noon_, Amount::fromInt(data.noonHour));
    showValue(late_, Amount::fromInt(data.lateHour));
    // The mirror is set explicitly as well. For an hour outside the choices, such as 0, the signal
    // from late_ finds no match in the mirror, and showValue has to add the choice there too.
    showValue(lateMirror_, Amount::fromInt(data.lateHour));
    showValue(dayFraction_, data.dayFraction);
    showValue(rounding_, data.roundingHours);
    showValue(minimumHours_, data.minimumHours);
    showValue(maximumHours_, data.maximumHours);
    hourlyMinimum_->setValue(int(data.hourlyMinimumCharge));
    deposit_->setValue(int(data.defaultDeposit));
    orderNumber_->setValue(int(data.orderNumber));
    skipNumbers_->setChecked(data.skipsNumbers);
    // For an invalid time the editor keeps what it showed, which on the first load is the 3:00:00
    // of the defaults.
    if (data.auditTime.isValid())
        auditTime_->setTime(data.auditTime);
    // The number to compare with at saving. If 10000 was loaded and check-ins have since moved the
    // counter to 10003, an untouched 10000 still equals this value, and the counter stays at
    // 10003.
    loadedOrderNumber_ = data.orderNumber;
}

// Reads the controls without changing them, except that the focus moves to a list whose text
// cannot be read. Ranges are not checked here; SaveBasicData refuses what lies outside them.
std::optional<BasicData> TForm53::gathered()
{
    BasicData data;
    bool readable = true;
    // The first text that is no number stops the save there.
    const auto number = [&](QComboBox *box) {
        // After one failure the remaining calls return a filler amount in silence, so the person
        // sees a single message. The fillers go nowhere, because the whole result is dropped at
        // the end.
        if (!readable)
            return Amount();
        const std::optional<Amount> value = Amount::parse(box->currentText().trimmed());
        if (!value) {
            readable = false;
            context_.messages->information(QStringLiteral("“%1”不是有效的数值!").arg(box->currentText()));
            box->setFocus();
            return Amount();
        }
        return *value;
    };
    // An Amount counts in units of 1 / kUnit, so dividing by kUnit gives whole hours: 14 is held
    // as 14 * kUnit and comes back as 14.
    const auto hour = [&](QComboBox *box) { return int(number(box).units() / Amount::kUnit); };
    data.earlyHour = hour(early_);
    data.noonHour = hour(noon_);
    // The mirror is not read, since the two lists follow each other.
    data.lateHour = hour(late_);
    data.dayFraction = number(dayFraction_);
    // The order of these reads decides which list is named when several hold bad text: minimum
    // hours first, then rounding, then maximum hours.
    data.minimumHours = number(minimumHours_);
    data.roundingHours = number(rounding_);
    data.maximumHours = number(maximumHours_);
    data.hourlyMinimumCharge = hourlyMinimum_->value();
    data.defaultDeposit = deposit_->value();
    data.orderNumber = orderNumber_->value();
    data.skipsNumbers = skipNumbers_->isChecked();
    data.auditTime = auditTime_->time();
    // Tested after all the reads, because the lambdas can only record a failure, not leave this
    // method.
    if (!readable)
        return std::nullopt;
    return data;
}

void TForm53::save()
{
    const std::optional<BasicData> data = gathered();
    if (!data)
        return;
    // Declared outside the lambda so that the outcome is still there once ShowingErrors returns.
    BasicDataSaveResult result;
    // On an error the window stays open with the edits in place, and the person can try again.
    if (!ShowingErrors(*context_.messages, [&] { result = SaveBasicData(session_, *data, loadedOrderNumber_); }))
        return;
    context_.messages->information(result.message);
    // A refusal also arrives with a message, but leaves the window open. loadedOrderNumber_ is
    // unchanged then, so the next attempt is compared with the same number.
    if (result.saved)
        close();
}
