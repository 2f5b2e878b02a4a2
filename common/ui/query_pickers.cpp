/*
 * Builds the date and time editors and the short text that lists row numbers.
 */
#include "common/ui/query_pickers.h"

#include <QDateEdit>
#include <QStringList>
#include <QTimeEdit>

namespace {
constexpr int kNamedRows = 20;
}

QDateEdit *NewDayPicker(const QString &name, QWidget *parent)
{
    auto *picker = new QDateEdit(parent);
    picker->setObjectName(name);
    picker->setDisplayFormat(QStringLiteral("yyyy-M-d"));
    picker->setCalendarPopup(true);
    // Room for a ten-character date plus 44 pixels beside the text.
    picker->setMinimumWidth(picker->fontMetrics().horizontalAdvance(QStringLiteral("2026-12-31")) + 44);
    return picker;
}

QTimeEdit *NewTimePicker(const QString &name, QWidget *parent)
{
    auto *picker = new QTimeEdit(parent);
    picker->setObjectName(name);
    picker->setDisplayFormat(QStringLiteral("H:mm:ss"));
    return picker;
}

QString LeftOutRowsText(const QList<qint64> &ids)
{
    QStringList named;
    for (int i = 0; i < ids.size() && i < kNamedRows; ++i)
        named << QString::number(ids[i]);
    QString list = named.join(QStringLiteral(", "));
    // With 23 IDs the first 20 are named and the count 23 follows; with exactly 20 no count is
    // added, and an empty list gives an empty text.
    if (ids.size() > kNamedRows)
        list += QStringLiteral(" 等共 %1 条").arg(ids.size());
    return list;
}
