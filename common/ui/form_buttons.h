#pragma once

#include <QList>

class QHBoxLayout;
class QLayout;
class QPushButton;
class QString;
class QVBoxLayout;
class QWidget;

// A push button with its caption and the objectName tests find it by.
QPushButton *NamedButton(const QString &caption, const QString &objectName, QWidget *parent);

// The buttons side by side at the right edge of the row.
QHBoxLayout *RightAlignedButtons(const QList<QPushButton *> &buttons);

// A settings form's layout on `form`: the grid, taking the spare height, over
// the fields over the buttons at the right edge.
QVBoxLayout *LayOutGridFieldsButtons(QWidget *form, QWidget *grid, QLayout *fields,
                                     const QList<QPushButton *> &buttons);
