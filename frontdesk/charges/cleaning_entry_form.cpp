#include "frontdesk/charges/cleaning_entry_form.h"

#include "common/clock.h"
#include "common/message_service.h"
#include "common/operator_login.h"
#include "common/ui/committing_step.h"
#include "common/ui/form_buttons.h"
#include "frontdesk/desk/front_desk_context.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

CleaningEntryForm::CleaningEntryForm(FrontDeskContext &context, const QString &objectName, const QString &caption)
    : QWidget(nullptr, Qt::Window), context_(context)
{
    setObjectName(objectName);
    setWindowTitle(caption);

    rooms_ = new QLabel(this);
    rooms_->setObjectName(QStringLiteral("RoomsLabel"));
    rooms_->setWordWrap(true);
    cleaners_ = new QComboBox(this);
    cleaners_->setObjectName(QStringLiteral("CleanerBox"));
    cleaners_->setMinimumWidth(160);
    remark_ = new QLineEdit(this);
    remark_->setObjectName(QStringLiteral("RemarkEdit"));

    auto *group = new QGroupBox(this);
    auto *fields = new QGridLayout(group);
    fields->addWidget(new QLabel(QStringLiteral("房间号："), group), 0, 0);
    fields->addWidget(rooms_, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("请选择保洁员："), group), 1, 0);
    fields->addWidget(cleaners_, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("登记备注："), group), 2, 0);
    fields->addWidget(remark_, 2, 1);
    fields->setColumnStretch(1, 1);

    auto *confirmButton = NamedButton(QStringLiteral(" 确定登记 "), QStringLiteral("ConfirmButton"), this);
    auto *cancelButton = NamedButton(QStringLiteral(" 取消返回 "), QStringLiteral("CancelButton"), this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(RightAlignedButtons({confirmButton, cancelButton}));
    resize(360, 190);

    connect(confirmButton, &QPushButton::clicked, this, [this] { confirm(); });
    connect(cancelButton, &QPushButton::clicked, this, &QWidget::close);
}

void CleaningEntryForm::showRooms(const QStringList &rooms)
{
    rooms_->setText(rooms.join(QStringLiteral(", ")));
}

void CleaningEntryForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    cleaners_->clear();
    remark_->setText(QStringLiteral(" "));
    DbSession *server = ConnectedServer(context_);
    if (!server)
        return;
    ShowingErrors(*context_.messages, [&] {
        cleaners_->addItems(OperatorNamesWithRole(*server, kCleanerRole));
        cleaners_->setCurrentIndex(-1);
        takeRooms(*server);
    });
}

bool CleaningEntryForm::confirm()
{
    if (cleaners_->currentIndex() < 0) {
        context_.messages->information(CleaningMessage::kNoCleaner);
        return false;
    }
    DbSession *server = ConnectedServer(context_);
    if (!server)
        return false;
    const CleaningEntry entry{cleaners_->currentText(), remark_->text(), context_.captions->operatorCaption(),
                              context_.clock->now()};
    CleaningResult result;
    const CommitEnd end =
        CommittingStep(*context_.messages, CleaningMessage::kFailed, [&] { result = registerCleaning(*server, entry); });
    if (end == CommitEnd::Failed)
        return false;
    if (end == CommitEnd::OutcomeUnknown) {
        // Maybe registered: the board shows what the server holds, and no second try.
        if (boardRefresh_)
            boardRefresh_();
        close();
        return false;
    }
    // Whatever happened to the rooms, the board shows them as they are now;
    // only a failed transaction leaves the form open for another try.
    const bool done = result.registered || result.message != CleaningMessage::kFailed;
    if (done && boardRefresh_)
        boardRefresh_();
    context_.messages->information(result.message);
    if (done)
        close();
    return result.registered;
}
