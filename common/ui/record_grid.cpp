/*
 * Shows a table whose first columns can stay in place while the rest scroll sideways, with
 * two-level column titles and a row of sums below. The frozen columns are a second table view laid
 * over the main one; both use one model and one selection, and their vertical scroll bars drive
 * each other. Model changes lead to syncFrozenColumns(), which copies widths and heights from the
 * main view and then has placeOverlays() fit the frozen view and the footer to the viewport.
 */
#include "common/ui/record_grid.h"

#include "common/ui/striped_rows.h"

#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyleOptionHeader>

// The RecordGridView constructor casts the item delegate to StripedRowsDelegate, so
// DrawStripedRows has to have run on a grid before that cast.
void SetUpRecordGrid(QTableView *grid)
{
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    DrawStripedRows(grid);
}

GroupedHeaderView::GroupedHeaderView(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(false);
    setHighlightSections(false);
}

// Splits at the first bar: "A|x" gives "A" and "x", "A|x|y" gives "A" and "x|y", and a title
// without a bar has an empty group.
QPair<QString, QString> GroupedHeaderView::splitTitle(const QString &title)
{
    const qsizetype bar = title.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return {QString(), title};
    return {title.left(bar), title.mid(bar + 1)};
}

QString GroupedHeaderView::title(int logical) const
{
    return model() ? model()->headerData(logical, orientation(), Qt::DisplayRole).toString() : QString();
}

bool GroupedHeaderView::hasGroups() const
{
    // One grouped title is enough, even on a hidden column; without a model the answer is false.
    for (int logical = 0; model() && logical < count(); ++logical)
        if (!splitTitle(title(logical)).first.isEmpty())
            return true;
    return false;
}

// Finds the upper cell shared by neighbouring columns, in viewport coordinates. It walks outwards
// in visual order and stops at a hidden column or another group, so the same group further along
// gets a cell of its own. Neighbours "A|x" and "A|y", 60 and 80 wide, give a width of 140 from
// either one.
QRect GroupedHeaderView::groupRect(int logical) const
{
    const QString group = splitTitle(title(logical)).first;
    if (group.isEmpty())
        return {};
    // The neighbours shown on either side under the same upper title.
    const auto sameGroup = [&](int visual) {
        const int other = logicalIndex(visual);
        return !isSectionHidden(other) && splitTitle(title(other)).first == group;
    };
    int first = visualIndex(logical);
    int last = first;
    while (first > 0 && sameGroup(first - 1))
        --first;
    while (last + 1 < count() && sameGroup(last + 1))
        ++last;
    const int left = sectionViewportPosition(logicalIndex(first));
    const int right = sectionViewportPosition(logicalIndex(last)) + sectionSize(logicalIndex(last));
    return QRect(left, 0, right - left, height() / 2);
}

void GroupedHeaderView::paintSection(QPainter *painter, const QRect &rect, int logical) const
{
    const auto [group, leaf] = splitTitle(title(logical));
    if (group.isEmpty()) {
        QHeaderView::paintSection(painter, rect, logical);
        return;
    }
    const auto paintCell = [&](const QRect &cell, const QString &text) {
        QStyleOptionHeader option;
        initStyleOption(&option);
        option.rect = cell;
        option.section = logical;
        option.text = text;
        option.textAlignment = Qt::AlignCenter;
        option.position = QStyleOptionHeader::Middle;
        style()->drawControl(QStyle::CE_Header, &option, painter, this);
    };
    const int upper = rect.height() / 2;
    // Each section paints its slice of the shared upper cell.
    painter->save();
    painter->setClipRect(QRect(rect.left(), rect.top(), rect.width(), upper));
    // The whole shared cell is drawn but clipped to this column, so the title comes out centred
    // over the group. For widths 60 and 80 both columns draw the 140-wide cell and keep their own
    // part.
    const QRect span = groupRect(logical);
    paintCell(QRect(span.left(), rect.top(), span.width(), upper), group);
    painter->restore();
    painter->save();
    // The lower cell takes the rest of the height, so an odd height leaves no gap: 41 splits into
    // 20 and 21.
    paintCell(QRect(rect.left(), rect.top() + upper, rect.width(), rect.height() - upper), leaf);
    painter->restore();
}

QSize GroupedHeaderView::sectionSizeFromContents(int logical) const
{
    QSize size = QHeaderView::sectionSizeFromContents(logical);
    if (!hasGroups())
        return size;
    const auto [group, leaf] = splitTitle(title(logical));
    // The base measured the whole title. The group and bar come off because the group is drawn
    // above the leaf, not beside it.
    if (!group.isEmpty())
        size.setWidth(size.width() - fontMetrics().horizontalAdvance(group + QLatin1Char('|')));
    // Ungrouped columns get here too, so one grouped title doubles the height for all: 24 becomes
    // 48.
    size.setHeight(size.height() * 2);
    return size;
}

// The row of sums under the grid. Scrolled columns move with the grid; the
// frozen ones are painted over them at their fixed place.
class GridFooter : public QWidget {
public:
    explicit GridFooter(RecordGridView *grid) : QWidget(grid), grid_(grid) { setObjectName(QStringLiteral("GridFooter")); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
        const QAbstractItemModel *model = grid_->model();
        if (!model)
            return;
        const QHeaderView *header = grid_->horizontalHeader();
        QFont bold = font();
        bold.setBold(true);
        painter.setFont(bold);
        const auto paintColumn = [&](int column, int x) {
            const QRect cell(x, 0, header->sectionSize(column), height() - 1);
            painter.setPen(palette().color(QPalette::Mid));
            painter.drawRect(cell);
            painter.setPen(palette().color(QPalette::WindowText));
            // The sum is worked out at each paint by walking the rows, so a repaint is enough to
            // refresh it. Other columns get an empty frame.
            if (grid_->sumColumns_.contains(column))
                painter.drawText(cell.adjusted(3, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter,
                                 grid_->columnSum(column).toGeneralText());
        };
        for (int column = 0; column < model->columnCount(); ++column)
            if (!header->isSectionHidden(column) && column >= grid_->frozenCount_)
                paintColumn(column, header->sectionViewportPosition(column));
        // Painted last, on a cleared strip, to cover what scrolled beneath. With 100 pixels frozen
        // and the grid scrolled by 30, the first free column starts at 70 and loses its first 30
        // here. sectionPosition ignores scrolling, unlike the sectionViewportPosition used above.
        if (grid_->frozenCount_ > 0) {
            painter.fillRect(QRect(0, 0, grid_->frozenWidth(), height()), palette().window());
            for (int column = 0; column < grid_->frozenCount_ && column < model->columnCount(); ++column)
                if (!header->isSectionHidden(column))
                    paintColumn(column, header->sectionPosition(column));
        }
    }

private:
    RecordGridView *grid_;
};

RecordGridView::RecordGridView(QWidget *parent)
    : QTableView(parent), frozen_(new QTableView(this)), footer_(new GridFooter(this))
{
    setHorizontalHeader(new GroupedHeaderView(this));
    SetUpRecordGrid(this);
    // moveCursor() and scrollTo() change the scroll bar value by pixel distances, which needs a
    // bar that counts pixels, not columns.
    setHorizontalScrollMode(ScrollPerPixel);
    static_cast<StripedRowsDelegate *>(itemDelegate())->setTicks(true);

    frozen_->setObjectName(QStringLiteral("FrozenColumns"));
    frozen_->setHorizontalHeader(new GroupedHeaderView(frozen_));
    SetUpRecordGrid(frozen_);
    static_cast<StripedRowsDelegate *>(frozen_->itemDelegate())->setTicks(true);
    // The keyboard stays with the main grid, whose moveCursor() knows about the frozen edge.
    frozen_->setFocusPolicy(Qt::NoFocus);
    frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With different modes the same scroll bar value would mean different rows in the two views.
    frozen_->setVerticalScrollMode(verticalScrollMode());
    frozen_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    frozen_->setFrameShape(QFrame::NoFrame);
    frozen_->hide();
    footer_->hide();

    // Both views scroll their rows together, whichever is scrolled.
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, frozen_->verticalScrollBar(), &QAbstractSlider::setValue);
    // The pair of connections does not loop, because setValue signals only when the value changes.
    connect(frozen_->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(), &QAbstractSlider::setValue);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (logical < frozenCount_) {
            frozen_->setColumnWidth(logical, size);
            placeOverlays();
        }
        footer_->update();
    });
    connect(verticalHeader(), &QHeaderView::sectionResized, this,
            [this](int row, int, int size) { frozen_->setRowHeight(row, size); });
    connect(horizontalScrollBar(), &QAbstractSlider::valueChanged, footer_, qOverload<>(&QWidget::update));
}

RecordGridView::~RecordGridView() = default;

void RecordGridView::setModel(QAbstractItemModel *model)
{
    // Without this, a replaced model that lives on would keep triggering the refresh below.
    if (QAbstractItemModel *old = this->model())
        disconnect(old, nullptr, this, nullptr);
    QTableView::setModel(model);
    frozen_->setModel(model);
    // Setting a model gives a view a new selection model, so the sharing has to come after both
    // setModel calls.
    frozen_->setSelectionModel(selectionModel());
    if (model) {
        const auto changed = [this] {
            syncFrozenColumns();
            footer_->update();
        };
        connect(model, &QAbstractItemModel::modelReset, this, changed);
        connect(model, &QAbstractItemModel::rowsInserted, this, changed);
        connect(model, &QAbstractItemModel::rowsRemoved, this, changed);
        connect(model, &QAbstractItemModel::dataChanged, this, changed);
        connect(model, &QAbstractItemModel::columnsInserted, this, changed);
        connect(model, &QAbstractItemModel::headerDataChanged, this, changed);
    }
    syncFrozenColumns();
}

void RecordGridView::setFrozenColumns(int count)
{
    // A negative count means none. A count beyond the last column is kept, and the loops that use
    // it stop at the model's column count.
    frozenCount_ = std::max(0, count);
    syncFrozenColumns();
}

void RecordGridView::setSumColumns(const QList<int> &columns)
{
    sumColumns_ = columns;
    // Reserves or frees the footer's margin before the repaint.
    updateGeometries();
    footer_->update();
}

// Adds up the text as displayed and skips hidden rows. Text that Amount::parse cannot read adds
// nothing: "12.50" and "7.50" with an unreadable cell between them give 20.
Amount RecordGridView::columnSum(int column) const
{
    Amount sum;
    const QAbstractItemModel *m = model();
    for (int row = 0; m && row < m->rowCount(); ++row) {
        if (isRowHidden(row))
            continue;
        if (const auto value = Amount::parse(m->index(row, column).data().toString().trimmed()))
            sum += *value;
    }
    return sum;
}

// Hidden columns count towards frozenCount_ but not towards the width: frozen columns of 60, 40
// and 80 with the middle one hidden give 140.
int RecordGridView::frozenWidth() const
{
    int width = 0;
    for (int column = 0; column < frozenCount_ && model() && column < model()->columnCount(); ++column)
        if (!isColumnHidden(column))
            width += columnWidth(column);
    return width;
}

// The frozen view holds the whole model, so the columns that are not frozen are hidden in it. Row
// heights are copied for all rows, and this runs at each data change, so its cost grows with the
// table.
void RecordGridView::syncFrozenColumns()
{
    const int columns = model() ? model()->columnCount() : 0;
    for (int column = 0; column < columns; ++column) {
        const bool shown = column < frozenCount_ && !isColumnHidden(column);
        frozen_->setColumnHidden(column, !shown);
        if (shown)
            frozen_->setColumnWidth(column, columnWidth(column));
    }
    for (int row = 0; model() && row < model()->rowCount(); ++row)
        frozen_->setRowHeight(row, rowHeight(row));
    frozen_->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
    frozen_->setVisible(frozenCount_ > 0 && columns > 0);
    placeOverlays();
}

void RecordGridView::updateGeometries()
{
    QTableView::updateGeometries();
    // The footer takes a row below the cells, above the scroll bar.
    const int foot = sumColumns_.isEmpty() ? 0 : verticalHeader()->defaultSectionSize();
    // The base call sets margins for the headers, so the footer's is added after it, with the
    // other three sides kept.
    const QMargins margins = viewportMargins();
    if (margins.bottom() != foot)
        setViewportMargins(margins.left(), margins.top(), margins.right(), foot);
    placeOverlays();
}

void RecordGridView::placeOverlays()
{
    const QRect port = viewport()->geometry();
    const bool hasFooter = !sumColumns_.isEmpty();
    footer_->setVisible(hasFooter);
    if (hasFooter) {
        // QRect::bottom() is the last pixel row inside, so + 1 is the first below: top 30 and
        // height 200 give 229, and the footer starts at 230.
        footer_->setGeometry(port.left(), port.bottom() + 1, port.width(), viewportMargins().bottom());
        footer_->raise();
        footer_->update();
    }
    if (frozenCount_ > 0) {
        frozen_->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
        // Starts at the top frame edge, not at the viewport, so that its titles lie over the main
        // ones; hence the header's height is added.
        frozen_->setGeometry(port.left(), frameWidth(), std::min(frozenWidth(), port.width()),
                             port.height() + horizontalHeader()->height());
        // Set after the geometry, since a new height can change the scroll range and with it the
        // value.
        frozen_->verticalScrollBar()->setValue(verticalScrollBar()->value());
        // Above the grid's own titles, which were made after it.
        frozen_->raise();
    }
}

void RecordGridView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    // Comes after the base call, so the overlays are fitted to the viewport's new size.
    placeOverlays();
}

QModelIndex RecordGridView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = QTableView::moveCursor(action, modifiers);
    // A cell moved to under the frozen columns is scrolled clear of them.
    if (action == MoveLeft && current.column() >= frozenCount_ && frozenCount_ > 0 &&
        visualRect(current).left() < frozenWidth()) {
        // With 100 pixels frozen, a cell starting at 70 is covered by 30; scrolling back by 30
        // puts its left edge at 100.
        const int shift = frozenWidth() - visualRect(current).left();
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - shift);
    }
    return current;
}

void RecordGridView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (!index.isValid())
        return;
    // Kept because the base call may scroll sideways to reach a frozen column's place in the main
    // grid.
    const int sideways = horizontalScrollBar()->value();
    // The base call takes cells under the frozen view for visible, so the position is tested again
    // afterwards.
    QTableView::scrollTo(index, hint);
    if (index.column() < frozenCount_) {
        // Frozen cells are always in sight: only the rows scroll.
        horizontalScrollBar()->setValue(sideways);
    } else if (visualRect(index).left() < frozenWidth()) {
        // Clear of the frozen columns, not under them.
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - (frozenWidth() - visualRect(index).left()));
    }
}
