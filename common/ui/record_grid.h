#pragma once

#include "common/money/amount.h"

#include <QHeaderView>
#include <QList>
#include <QTableView>

class StripedRowsDelegate;

// A grid of records as the forms show them: read only, one whole row
// selected at a time, no row numbers, striped rows.
void SetUpRecordGrid(QTableView *grid);

// Column titles on two levels: a title "客户资料|客人姓名" shows "客户资料"
// over "客人姓名", the upper title spanning the neighbouring columns of the
// same group. Plain titles take both levels.
class GroupedHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit GroupedHeaderView(QWidget *parent = nullptr);

    // A title split at its bar: {"客户资料", "客人姓名"}, or {"", title}.
    static QPair<QString, QString> splitTitle(const QString &title);
    bool hasGroups() const;
    // Where the upper title over `logical` is painted, in viewport
    // coordinates; empty for a plain title.
    QRect groupRect(int logical) const;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logical) const override;
    QSize sectionSizeFromContents(int logical) const override;

private:
    QString title(int logical) const;
};

// The record grid of the write-off lists: the first columns frozen while the
// others scroll sideways (a second view over the same model and selection,
// kept in step), a footer row with the exact sums of chosen columns, grouped
// titles and a tick picture for marked cells.
class RecordGridView : public QTableView {
    Q_OBJECT
public:
    explicit RecordGridView(QWidget *parent = nullptr);
    ~RecordGridView() override;

    void setModel(QAbstractItemModel *model) override;

    void setFrozenColumns(int count);
    int frozenColumns() const { return frozenCount_; }
    // The view over the frozen columns; hidden while none are frozen.
    QTableView *frozenView() const { return frozen_; }

    // Model columns summed in the footer; an empty list drops the footer.
    void setSumColumns(const QList<int> &columns);
    const QList<int> &sumColumns() const { return sumColumns_; }
    // The footer's sum of a column over the rows shown (cells that do not
    // read as an amount add nothing).
    Amount columnSum(int column) const;
    QWidget *footer() const { return footer_; }

    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void updateGeometries() override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

private:
    friend class GridFooter;
    int frozenWidth() const;
    void syncFrozenColumns();
    void placeOverlays();

    QTableView *frozen_;
    QWidget *footer_;
    int frozenCount_ = 0;
    QList<int> sumColumns_;
};
