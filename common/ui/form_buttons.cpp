/*
 * Small builders that settings forms are put together from; LayOutGridFieldsButtons stacks the
 * grid, the fields and the row that RightAlignedButtons makes.
 */
#include "common/ui/form_buttons.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

QPushButton *NamedButton(const QString &caption, const QString &objectName, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(objectName);
    return button;
}

QLineEdit *ReadOnlyLine(const QString &objectName, QWidget *parent, Qt::Alignment alignment)
{
    auto *line = new QLineEdit(parent);
    line->setObjectName(objectName);
    line->setReadOnly(true);
    line->setAlignment(alignment);
    return line;
}

QHBoxLayout *RightAlignedButtons(const QList<QPushButton *> &buttons)
{
    auto *row = new QHBoxLayout;
    // The stretch goes in before the buttons and takes the spare width, so an empty list still
    // gives a valid, blank row.
    row->addStretch();
    for (QPushButton *button : buttons)
        row->addWidget(button);
    return row;
}

QVBoxLayout *LayOutGridFieldsButtons(QWidget *form, QWidget *grid, QLayout *fields,
                                     const QList<QPushButton *> &buttons)
{
    auto *layout = new QVBoxLayout(form);
    layout->addWidget(grid, 1);
    layout->addLayout(fields);
    // The row is made without a parent; addLayout hands it to the form's layout, which then owns
    // it.
    layout->addLayout(RightAlignedButtons(buttons));
    return layout;
}
