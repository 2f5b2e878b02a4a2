#include "common/ui/widget_messages.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Boxes belong to the window in use, and stay above windows that keep
// themselves on top (the login window, the cover).
QWidget *ownerFor(QWidget *fallback)
{
    if (QWidget *active = QApplication::activeWindow())
        return active;
    return fallback;
}

void prepare(QMessageBox &box)
{
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
}

} // namespace

void WidgetMessages::information(const QString &text)
{
    QMessageBox box(QMessageBox::Information, QApplication::applicationDisplayName(), text, QMessageBox::NoButton, ownerFor(parent_));
    prepare(box);
    box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    box.exec();
}

int WidgetMessages::question(const QString &text)
{
    QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(), text, QMessageBox::NoButton, ownerFor(parent_));
    prepare(box);
    QPushButton *yes = box.addButton(QStringLiteral("是"), QMessageBox::YesRole);
    box.addButton(QStringLiteral("否"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.exec();
    return box.clickedButton() == yes ? kYes : kNo;
}
