/*
 * Ties one checkbox to this workstation's card writer flag, above a list of lock makers whose
 * selection is not read. Showing the form loads the flag from the settings and each click writes
 * it back, so the OK button only has to close the window. Both the load and the write run inside
 * ShowingErrors, whose result tells writeFlag whether to put the box back.
 */
#include "frontdesk/cards/lock_settings_form.h"

#include "common/db/local_settings.h"
#include "common/message_service.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

const QStringList TForm62::kLockModels = {
    QStringLiteral("科布尔 IC门锁 16.0"), QStringLiteral("科布尔 IC门锁 12.0"), QStringLiteral("西容 SY300Y509"),
    QStringLiteral("西容 SYBM509"),       QStringLiteral("力维  RF-N800T Rc"),  QStringLiteral("摩德隆 IC门锁"),
    QStringLiteral("摩德隆 EM门锁"),      QStringLiteral("摩德隆 TM门锁"),      QStringLiteral("爱迪尔 系列"),
    QStringLiteral("深圳高科IC门锁"),     QStringLiteral("美高IC门锁"),         QStringLiteral("创佳IC门锁"),
    QStringLiteral("威尔仕IC门锁"),       QStringLiteral("圣维IC门锁"),         QStringLiteral("安百龙门锁"),
    QStringLiteral("第吉尔门锁"),         QStringLiteral("大德门锁"),           QStringLiteral("深圳远为门锁"),
    QStringLiteral("金安利门锁"),         QStringLiteral("IC-NK")};

TForm62::TForm62(LocalSettings &settings, MessageService &messages, QWidget *parent)
    : QWidget(parent), settings_(settings), messages_(messages)
{
    setObjectName(QStringLiteral("Form62"));
    setWindowTitle(kCaption);

    cardWriter_ = new QCheckBox(kCardWriterCaption, this);
    cardWriter_->setObjectName(QStringLiteral("cardWriterBox"));
    models_ = new QListWidget(this);
    models_->setObjectName(QStringLiteral("lockModelList"));
    models_->addItems(kLockModels);
    ok_ = new QPushButton(kOkCaption, this);
    ok_->setObjectName(QStringLiteral("okButton"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(cardWriter_);
    layout->addWidget(new QLabel(kMakersCaption, this));
    layout->addWidget(models_);
    layout->addWidget(ok_, 0, Qt::AlignRight);

    // clicked is not emitted by setChecked, so loading the flag in showEvent does not write it
    // back; toggled would fire there.
    connect(cardWriter_, &QCheckBox::clicked, this, &TForm62::writeFlag);
    connect(ok_, &QPushButton::clicked, this, &QWidget::close);
}

// Runs at each show, so a form closed and opened again picks up a flag that changed in between.
void TForm62::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    ShowingErrors(messages_, [this] {
        const QSignalBlocker quiet(cardWriter_);
        // Any nonzero value ticks the box; a click stores just 1 or 0.
        cardWriter_->setChecked(settings_.read().hasCardWriter != 0);
    });
}

void TForm62::writeFlag(bool on)
{
    const bool written = ShowingErrors(messages_, [this, on] {
        // The whole row is read again and one field changed, so the other settings go back as they
        // were just read.
        LocalSettingsRow row = settings_.read();
        row.hasCardWriter = on ? 1 : 0;
        settings_.write(row);
    });
    if (!written) {
        // The box shows what the file holds, not what failed to be written.
        const QSignalBlocker quiet(cardWriter_);
        // The click has already flipped the box, so !on is its state before the click.
        cardWriter_->setChecked(!on);
    }
}
