/*
 * Edits two fields of the local settings row, the phone billing switch and the database path.
 * Showing the window reads the row into the controls; a click on the box goes to writeLink, the
 * confirm button to confirm. Both writers read the row afresh, change their one field and write
 * the whole row back, so the other fields keep their stored values.
 */
#include "frontdesk/settings/phone_billing_form.h"

#include "common/db/local_settings.h"
#include "common/message_service.h"
#include "common/ui/form_buttons.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

const QStringList PhoneBillingForm::kNote = {
    QStringLiteral("话费自动计费设置注意事项："),
    QString(),
    QStringLiteral("若所访问的数据库不在本机，则需将所访问的数据库文件夹共享。以保证"),
    QStringLiteral("本机能从网上邻居内找到该文件夹。"),
    QString(),
    QStringLiteral("若因网络不通等原因无法访问话费数据库，则退房功能将不可使用，请检"),
    QStringLiteral("查排除故障后再使用退房功能。若急需使用退房登记功能，可进入此设置"),
    QStringLiteral("，点选上面的勾，暂时不使用自动计费功能，即可正常进入退房功能。。")};

PhoneBillingForm::PhoneBillingForm(LocalSettings &settings, MessageService &messages, QWidget *parent)
    : QWidget(parent, Qt::Window),
      settings_(settings),
      messages_(messages),
      link_(new QCheckBox(kLinkCaption, this)),
      path_(new QLineEdit(this)),
      note_(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("PhoneBillingForm"));
    setWindowTitle(kCaption);
    link_->setObjectName(QStringLiteral("LinkBox"));
    path_->setObjectName(QStringLiteral("PathEdit"));
    note_->setObjectName(QStringLiteral("NoteMemo"));
    note_->setPlainText(kNote.join(QLatin1Char('\n')));
    note_->setReadOnly(true);
    QPushButton *ok = NamedButton(kOkCaption, QStringLiteral("OkButton"), this);

    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(new QLabel(QStringLiteral("话费数据库路径："), this));
    pathRow->addWidget(path_, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(link_);
    layout->addLayout(pathRow);
    layout->addLayout(RightAlignedButtons({ok}));
    layout->addWidget(note_, 1);
    resize(520, 360);

    // A click, not a programmatic tick, is what the person asked for.
    connect(link_, &QCheckBox::clicked, this, &PhoneBillingForm::writeLink);
    connect(ok, &QPushButton::clicked, this, &PhoneBillingForm::confirm);
}

void PhoneBillingForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    // The row is read before either control is touched, so a failed read leaves both as they were.
    ShowingErrors(messages_, [this] {
        const LocalSettingsRow row = settings_.read();
        const QSignalBlocker quiet(link_);
        link_->setChecked(row.usesPhoneBilling != 0);
        path_->setText(row.phoneBillingPath);
    });
}

void PhoneBillingForm::writeLink(bool on)
{
    const bool written = ShowingErrors(messages_, [this, on] {
        // The path comes from the row just read, not from the edit, so a half-typed path is not
        // stored by a click on the box.
        LocalSettingsRow row = settings_.read();
        row.usesPhoneBilling = on ? 1 : 0;
        settings_.write(row);
    });
    if (!written) {
        // The box shows what the file holds, not what failed to be written.
        const QSignalBlocker quiet(link_);
        // Qt has already flipped the box when clicked arrives, so !on is the state before the
        // click: a failed ticking comes with on = true and is set back to unticked.
        link_->setChecked(!on);
    }
}

void PhoneBillingForm::confirm()
{
    const bool written = ShowingErrors(messages_, [this] {
        // The switch was stored at its own click and is carried along unchanged here.
        LocalSettingsRow row = settings_.read();
        row.phoneBillingPath = path_->text();
        settings_.write(row);
    });
    // After a failed write the window stays open and the typed path is not lost.
    if (written)
        close();
}
