#pragma once

#include <QList>
#include <Qt>

class QHBoxLayout;
class QLayout;
class QLineEdit;
class QPushButton;
class QString;
class QVBoxLayout;
class QWidget;

// A push button with its caption and the objectName tests find it by.
QPushButton *NamedButton(const QString &caption, const QString &objectName, QWidget *parent);

// A line that shows a value the person cannot type into.
QLineEdit *ReadOnlyLine(const QString &objectName, QWidget *parent,
                        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);

// The buttons side by side at the right edge of the row.
QHBoxLayout *RightAlignedButtons(const QList<QPushButton *> &buttons);

// A settings form's layout on `form`: the grid, taking the spare height, over
// the fields over the buttons at the right edge.
QVBoxLayout *LayOutGridFieldsButtons(QWidget *form, QWidget *grid, QLayout *fields,
                                     const QList<QPushButton *> &buttons);
