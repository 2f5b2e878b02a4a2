#pragma once

#include <QList>
#include <QString>

class QDateEdit;
class QTimeEdit;
class QWidget;

// The day and time pickers of the query forms, in the short formats.
QDateEdit *NewDayPicker(const QString &name, QWidget *parent);
QTimeEdit *NewTimePicker(const QString &name, QWidget *parent);

// Numbers of rows left out of a result, for a message: the first twenty
// named, then the count of all.
QString LeftOutRowsText(const QList<qint64> &ids);
