#pragma once

#include "common/db/table.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <memory>
#include <vector>

// A read-only grid model over the rows of an opened Table: one grid column
// per named table column, shown as the system writes them (amounts in the
// general number format, date-times as date and long time).
class RecordRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // `columns` must have been read by every Table given to setRows().
    explicit RecordRowsModel(const QStringList &columns, QObject *parent = nullptr);
    ~RecordRowsModel() override;

    void setRows(Table rows);
    void clear();
    bool isEmpty() const { return !rows_ || rows_->isEmpty(); }
    const QStringList &columns() const { return columns_; }
    // Column titles shown instead of the column names (an empty one keeps
    // the name), e.g. "客户资料|客人姓名" for a grouped title.
    void setTitles(const QStringList &titles);
    // The ID of a listed row.
    qint64 rowId(int row) const;
    // The row listing `id`; -1 when it is not listed.
    int rowWithId(qint64 id) const;
    // The first row whose `column` shows exactly `text`; -1 when none does
    // or the column is not shown.
    int firstRowWhere(const QString &column, const QString &text) const;
    // What the row shows in `column`; empty for a row not listed or a
    // column not shown.
    QString text(int row, const QString &column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    static QString displayText(ColumnType type, const QVariant &value);

private:
    QStringList columns_;
    QStringList titles_;
    std::unique_ptr<Table> rows_;
    std::vector<int> fields_;
    std::vector<ColumnType> types_;
    int idField_ = -1;
};
