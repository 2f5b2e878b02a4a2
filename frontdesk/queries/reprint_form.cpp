/*
 * Runs the window in which a stored bill or check-in sheet is printed again. The document picks a
 * fixed set of texts, the constructor builds the fields from it, and each show the program starts
 * resets them. The confirm button gathers number, reason and stamp and hands them, with callbacks
 * for dialogues and printing, to the reprint functions, which look the order up, run the steps and
 * write the log.
 */
#include "frontdesk/queries/reprint_form.h"

#include "common/message_service.h"
#include "common/ui/form_buttons.h"
#include "frontdesk/desk/front_desk_context.h"
#include "frontdesk/print/template_form.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>
#include <limits>

namespace {

ReprintFormKind billKind()
{
    // The values follow the field order of ReprintFormKind, so a reordered struct needs both kinds
    // changed with it. The reasons must not be empty, because showEvent takes the first one.
    return {ReprintDocument::Bill, QStringLiteral("Form33"), QStringLiteral("结账单补打印"),
            QStringLiteral("请输入需补打印的结账单单号:"),
            {QStringLiteral("客人需要补打印"), QStringLiteral("内部需要补打印")}};
}

ReprintFormKind checkInSheetKind()
{
    return {ReprintDocument::CheckInSheet, QStringLiteral("Form34"), QStringLiteral("入住单补打印"),
            QStringLiteral("请输入需补打印的入住单单号:"),
            {QStringLiteral("客人遗失补打印"), QStringLiteral("内部需要补打印")}};
}

} // namespace

const ReprintFormKind &ReprintFormKind::of(ReprintDocument document)
{
    // Kept until the program ends, which is what lets a form hold its kind as a reference. The
    // array order must match the index below: the bill at 0, the check-in sheet at 1.
    static const ReprintFormKind kinds[] = {billKind(), checkInSheetKind()};
    return kinds[document == ReprintDocument::Bill ? 0 : 1];
}

ReprintForm::ReprintForm(ReprintDocument document, DbSession &session, FrontDeskContext &context, QWidget *parent)
    : QWidget(parent, Qt::Window),
      kind_(ReprintFormKind::of(document)),
      session_(session),
      context_(context),
      number_(new QSpinBox(this)),
      reason_(new QComboBox(this))
{
    setObjectName(kind_.objectName);
    setWindowTitle(kind_.caption);

    number_->setObjectName(QStringLiteral("NumberBox"));
    // A QSpinBox stops at 99 by default and would cut the starting value of 30000 down to that.
    number_->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    reason_->setObjectName(QStringLiteral("ReasonList"));
    reason_->setEditable(true);
    // A typed reason is used for the reprint but not added to the list.
    reason_->setInsertPolicy(QComboBox::NoInsert);
    reason_->addItems(kind_.reasons);
    reason_->setMinimumContentsLength(14);

    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(kind_.numberLabel, this), 0, 0);
    fields->addWidget(number_, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("补打印原由:"), this), 1, 0);
    fields->addWidget(reason_, 1, 1);

    QPushButton *confirm = NamedButton(QStringLiteral("    确  定  &Y"), QStringLiteral("ConfirmButton"), this);
    QPushButton *back = NamedButton(QStringLiteral("取消返回 &C "), QStringLiteral("CloseButton"), this);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(RightAlignedButtons({confirm, back}));

    connect(confirm, &QPushButton::clicked, this, &ReprintForm::reprint);
    connect(back, &QPushButton::clicked, this, &QWidget::close);
}

void ReprintForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window restored from the task bar keeps what was typed.
    if (event->spontaneous())
        return;
    reason_->setCurrentIndex(0);
    reason_->setEditText(kind_.reasons.front());
    number_->setValue(kFirstNumber);
    number_->setFocus();
}

void ReprintForm::reprint()
{
    MessageService &messages = *context_.messages;
    // The callbacks capture locals of this method by reference, so they must not be kept beyond
    // it; the reprint functions use them only while they run.
    ReprintSteps steps;
    steps.confirm = [&](const QString &question) { return messages.question(question) == MessageService::kYes; };
    steps.tell = [&](const QString &message) { messages.information(message); };
    steps.print = [&](const TemplatePrint &pages, qint64 order) {
        return PrintTemplatePages(pages, *context_.clock, pdfFolder_, QString::number(order), messages);
    };
    steps.stamp = [this] { return context_.captions->stamp(); };
    const qint64 order = number_->value();
    const QString reason = reason_->currentText();
    // Taken at the click and used to fill the pages. The log row asks `steps.stamp` again, so if
    // the question stays open from 23:59 to 0:01, the pages and the log can bear different days.
    const CashStamp stamp = context_.captions->stamp();
    ShowingErrors(messages, [&] {
        const ReprintResult result = kind_.document == ReprintDocument::Bill
            ? ReprintBill(session_, order, reason, stamp, steps)
            : ReprintCheckInSheet(session_, order, reason, stamp, steps);
        // Empty after a declined question, a failed print or a logged reprint, so no message
        // follows those.
        if (!result.message.isEmpty())
            messages.information(result.message);
    });
}
