#include "common/ui/widget_messages.h"

#include "common/text/text_formats.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>

namespace {

// Boxes belong to the window in use, and stay above windows that keep
// themselves on top (the login window, the cover, those of another copy).
QWidget *ownerFor(QWidget *fallback)
{
    if (QWidget *active = QApplication::activeWindow())
        return active;
    return fallback;
}

void runAboveAll(QMessageBox &box)
{
    // Modal before it shows, as exec() would make it; set first, as setting
    // the modality resets the window flags.
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.show();
    box.raise();
    box.activateWindow();
    box.exec();
}

void showBox(QMessageBox::Icon icon, const QString &text, QWidget *fallback)
{
    QMessageBox box(icon, QApplication::applicationDisplayName(), TextFormats::showingNul(text), QMessageBox::NoButton,
                    ownerFor(fallback));
    box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    runAboveAll(box);
}

} // namespace

void WidgetMessages::information(const QString &text)
{
    showBox(QMessageBox::Information, text, parent_);
}

void WidgetMessages::plainInformation(const QString &text)
{
    showBox(QMessageBox::NoIcon, text, parent_);
}

void WidgetMessages::notice(const QString &text)
{
    auto *main = qobject_cast<QMainWindow *>(parent_ ? parent_->window() : nullptr);
    if (!main) {
        information(text);
        return;
    }
    main->statusBar()->showMessage(text);
}

int WidgetMessages::question(const QString &text)
{
    return ask(text, false);
}

int WidgetMessages::questionOrClose(const QString &text)
{
    return ask(text, true);
}

int WidgetMessages::ask(const QString &text, bool closeApart)
{
    QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(), TextFormats::showingNul(text),
                    QMessageBox::NoButton, ownerFor(parent_));
    QPushButton *yes = box.addButton(QStringLiteral("是"), QMessageBox::YesRole);
    QPushButton *no = box.addButton(QStringLiteral("否"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    if (closeApart) {
        // Closing or Escape would otherwise count as No.
        QPushButton *closed = box.addButton(QMessageBox::Cancel);
        closed->hide();
        box.setEscapeButton(closed);
    }
    runAboveAll(box);
    if (box.clickedButton() == yes)
        return kYes;
    return !closeApart || box.clickedButton() == no ? kNo : kClosed;
}
