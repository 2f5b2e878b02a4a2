/*
 * Presents a loaded Table to Qt views as display text. setRows() turns each configured column name
 * into a field position and a type once, so data() gets from grid column to stored value by index
 * alone. The searches firstRowWhere() and text() read through data() as well, so they work on what
 * the user sees rather than on the raw value. Without a table the model has no rows but keeps its
 * columns and titles.
 */
#include "common/ui/record_rows_model.h"

#include "common/money/amount.h"
#include "common/text/text_formats.h"

RecordRowsModel::RecordRowsModel(const QStringList &columns, QObject *parent)
    : QAbstractTableModel(parent), columns_(columns)
{
}

RecordRowsModel::~RecordRowsModel() = default;

void RecordRowsModel::setRows(Table rows)
{
    // The positions and types are looked up before `rows` is moved from, and the members are
    // swapped together inside the reset, so a view cannot pair one table's rows with another's
    // field positions.
    std::vector<int> fields;
    std::vector<ColumnType> types;
    for (const QString &column : columns_) {
        fields.push_back(rows.field(column));
        types.push_back(rows.definition().column(column)->type);
    }
    const int idField = rows.field(QStringLiteral("ID"));
    beginResetModel();
    rows_ = std::make_unique<Table>(std::move(rows));
    fields_ = std::move(fields);
    types_ = std::move(types);
    idField_ = idField;
    endResetModel();
}

void RecordRowsModel::clear()
{
    beginResetModel();
    rows_.reset();
    endResetModel();
}

qint64 RecordRowsModel::rowId(int row) const
{
    return rows_ ? rows_->valueAt(row, idField_).toLongLong() : 0;
}

int RecordRowsModel::rowWithId(qint64 id) const
{
    for (int row = 0; row < rowCount(); ++row)
        if (rowId(row) == id)
            return row;
    return -1;
}

int RecordRowsModel::firstRowWhere(const QString &column, const QString &text) const
{
    const int c = int(columns_.indexOf(column));
    if (c < 0)
        return -1;
    for (int row = 0; row < rowCount(); ++row)
        if (index(row, c).data().toString() == text)
            return row;
    return -1;
}

QString RecordRowsModel::text(int row, const QString &column) const
{
    // A column not shown gives indexOf() -1, for which index() returns an invalid index, and that
    // reads as empty text.
    return index(row, int(columns_.indexOf(column))).data().toString();
}

int RecordRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !rows_ ? 0 : rows_->count();
}

int RecordRowsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant RecordRowsModel::data(const QModelIndex &index, int role) const
{
    if (!rows_ || !index.isValid() || index.row() >= rows_->count())
        return {};
    const size_t column = size_t(index.column());
    // Amounts line up on their last digit, on screen and in print.
    if (role == Qt::TextAlignmentRole && types_[column] == ColumnType::Decimal)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    return displayText(types_[column], rows_->valueAt(index.row(), fields_[column]));
}

QVariant RecordRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= columns_.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    // titles_ may be shorter than columns_: with two titles for three columns, the third keeps its
    // column name.
    if (section < titles_.size() && !titles_[section].isEmpty())
        return titles_[section];
    return columns_[section];
}

void RecordRowsModel::setTitles(const QStringList &titles)
{
    titles_ = titles;
    if (!columns_.isEmpty())
        emit headerDataChanged(Qt::Horizontal, 0, int(columns_.size()) - 1);
}

QString RecordRowsModel::displayText(ColumnType type, const QVariant &value)
{
    // Null is handled before the type, otherwise a null flag would convert to false and show as
    // "否".
    if (value.isNull())
        return {};
    switch (type) {
    case ColumnType::Decimal:
        return Amount::fromVariant(value).toGeneralText();
    case ColumnType::DateTime:
        return TextFormats::dateTime(value.toDateTime());
    case ColumnType::Flag:
        return value.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    default:
        return value.toString();
    }
}
