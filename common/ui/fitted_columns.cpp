#include "common/ui/fitted_columns.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QHelpEvent>
#include <QScopedValueRollback>
#include <QStyleOptionHeaderV2>
#include <QTableView>
#include <QToolTip>
#include <algorithm>
#include <numeric>

namespace {

const QChar kEllipsis(0x2026);

// Titles are drawn bold while their column holds the selected cell (every
// column, with whole rows selected): measured bold, they never outgrow
// their section when a row is chosen.
QFontMetrics titleMetrics(const QHeaderView *header)
{
    QFont font = header->font();
    font.setBold(true);
    return QFontMetrics(font);
}

struct TwoLines {
    QString first;
    QString second;
    int width = 0;   // of the wider line
};

// The split of `title` whose wider line is narrowest; blanks at the split
// go. A title of one character stays on one line.
TwoLines splitTitle(const QString &title, const QFontMetrics &metrics)
{
    TwoLines best{title, QString(), metrics.horizontalAdvance(title)};
    for (qsizetype at = 1; at < title.size(); ++at) {
        const QString first = title.left(at).trimmed();
        const QString second = title.mid(at).trimmed();
        if (first.isEmpty() || second.isEmpty())
            continue;
        const int width = std::max(metrics.horizontalAdvance(first), metrics.horizontalAdvance(second));
        // Of equal splits, the one with the longer first line reads best.
        if (width < best.width || (width == best.width && !best.second.isEmpty()))
            best = {first, second, width};
    }
    return best;
}

struct ShownTitle {
    QString text;
    bool whole = true;
};

ShownTitle fitTitle(const QString &title, int room, const QFontMetrics &metrics)
{
    if (metrics.horizontalAdvance(title) <= room)
        return {title, true};
    const TwoLines lines = splitTitle(title, metrics);
    if (!lines.second.isEmpty() && lines.width <= room)
        return {lines.first + QLatin1Char('\n') + lines.second, true};
    // As much as fits on the first line, the rest cut short on the second.
    qsizetype taken = 0;
    while (taken < title.size() && metrics.horizontalAdvance(title.left(taken + 1)) <= room)
        ++taken;
    if (taken == 0)
        return {metrics.elidedText(title, Qt::ElideRight, room), false};
    return {title.left(taken) + QLatin1Char('\n') + metrics.elidedText(title.mid(taken), Qt::ElideRight, room), false};
}

int sum(const QList<int> &widths)
{
    return std::accumulate(widths.begin(), widths.end(), 0);
}

// Widths from `from` that fit `room`: the widest give way first, each
// column at most a common cap and none below its `least`. Where even the
// least widths do not fit, those.
QList<int> giveWay(const QList<int> &from, const QList<int> &least, int room)
{
    const auto capped = [&](int cap) {
        QList<int> result;
        for (qsizetype i = 0; i < from.size(); ++i)
            result << std::max(least[i], std::min(from[i], cap));
        return result;
    };
    int low = 0;
    int high = *std::max_element(from.begin(), from.end());
    while (low < high) {
        const int mid = (low + high + 1) / 2;
        if (sum(capped(mid)) <= room)
            low = mid;
        else
            high = mid - 1;
    }
    QList<int> widths = capped(low);
    // What the cap's step left over goes back to the columns that gave way.
    int left = room - sum(widths);
    for (qsizetype i = 0; i < widths.size() && left > 0; ++i) {
        const int more = std::min(left, from[i] - widths[i]);
        widths[i] += more;
        left -= more;
    }
    return widths;
}

} // namespace

WrappingHeaderView::WrappingHeaderView(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    // As a table view's own header.
    setSectionsClickable(true);
    setHighlightSections(true);
}

QString WrappingHeaderView::title(int logical) const
{
    return model() ? model()->headerData(logical, orientation(), Qt::DisplayRole).toString() : QString();
}

int WrappingHeaderView::padding(int logical) const
{
    return std::max(0, QHeaderView::sectionSizeFromContents(logical).width()
                           - titleMetrics(this).horizontalAdvance(title(logical)));
}

int WrappingHeaderView::oneLineWidth(int logical) const
{
    return titleMetrics(this).horizontalAdvance(title(logical)) + padding(logical);
}

int WrappingHeaderView::twoLineWidth(int logical) const
{
    return splitTitle(title(logical), titleMetrics(this)).width + padding(logical);
}

QString WrappingHeaderView::shownTitle(int logical) const
{
    return fitTitle(title(logical), sectionSize(logical) - padding(logical), titleMetrics(this)).text;
}

bool WrappingHeaderView::showsWholeTitle(int logical) const
{
    return fitTitle(title(logical), sectionSize(logical) - padding(logical), titleMetrics(this)).whole;
}

QString WrappingHeaderView::titleToolTip(int logical) const
{
    return logical < 0 || showsWholeTitle(logical) ? QString() : title(logical);
}

bool WrappingHeaderView::anyTitleWraps() const
{
    for (int logical = 0; logical < count(); ++logical) {
        if (!isSectionHidden(logical) && shownTitle(logical).contains(QLatin1Char('\n')))
            return true;
    }
    return false;
}

QSize WrappingHeaderView::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    if (anyTitleWraps())
        size.rheight() += titleMetrics(this).lineSpacing();
    return size;
}

void WrappingHeaderView::initStyleOptionForIndex(QStyleOptionHeader *option, int logical) const
{
    QHeaderView::initStyleOptionForIndex(option, logical);
    option->text = shownTitle(logical);
    // Already fitted here; the style would cut the lines as one.
    if (auto *v2 = qstyleoption_cast<QStyleOptionHeaderV2 *>(option))
        v2->textElideMode = Qt::ElideNone;
}

bool WrappingHeaderView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QString tip = titleToolTip(logicalIndexAt(help->pos()));
        if (!tip.isEmpty()) {
            QToolTip::showText(help->globalPos(), tip, this);
            return true;
        }
    }
    return QHeaderView::viewportEvent(event);
}

FittedColumns::FittedColumns(QTableView *grid, int spare) : QObject(grid), grid_(grid), spare_(spare)
{
    setObjectName(QStringLiteral("FittedColumns"));
    QHeaderView *old = grid->horizontalHeader();
    header_ = new WrappingHeaderView(grid);
    header_->setVisible(!old->isHidden());
    header_->setResizeContentsPrecision(old->resizeContentsPrecision());
    header_->setDefaultAlignment(old->defaultAlignment());
    // Room for a digit, or a title cut to one character and "…".
    header_->setMinimumSectionSize(header_->fontMetrics().horizontalAdvance(QStringLiteral("00")));
    // The fit gives the spare width to its column itself.
    header_->setStretchLastSection(false);
    QList<int> hidden;
    for (int logical = 0; logical < old->count(); ++logical) {
        if (old->isSectionHidden(logical))
            hidden << logical;
    }
    grid->setHorizontalHeader(header_);
    for (int logical : hidden)
        header_->setSectionHidden(logical, true);
    grid->viewport()->installEventFilter(this);
    watchModel();
}

FittedColumns *FittedColumns::install(QTableView *grid, int spare)
{
    if (FittedColumns *fitter = of(grid)) {
        fitter->spare_ = spare;
        fitter->fitLater();
        return fitter;
    }
    auto *fitter = new FittedColumns(grid, spare);
    fitter->fit();
    return fitter;
}

FittedColumns *FittedColumns::of(const QTableView *grid)
{
    return grid->findChild<FittedColumns *>(QStringLiteral("FittedColumns"), Qt::FindDirectChildrenOnly);
}

void FittedColumns::watchModel()
{
    QAbstractItemModel *model = grid_->model();
    if (model == model_)
        return;
    if (model_)
        disconnect(model_, nullptr, this, nullptr);
    model_ = model;
    if (!model)
        return;
    connect(model, &QAbstractItemModel::modelReset, this, &FittedColumns::fitLater);
    connect(model, &QAbstractItemModel::layoutChanged, this, &FittedColumns::fitLater);
    connect(model, &QAbstractItemModel::rowsInserted, this, &FittedColumns::fitLater);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &FittedColumns::fitLater);
    connect(model, &QAbstractItemModel::columnsInserted, this, &FittedColumns::fitLater);
    connect(model, &QAbstractItemModel::columnsRemoved, this, &FittedColumns::fitLater);
    connect(model, &QAbstractItemModel::dataChanged, this, &FittedColumns::fitLater);
    connect(model, &QAbstractItemModel::headerDataChanged, this, &FittedColumns::fitLater);
}

void FittedColumns::fitLater()
{
    // Many rows arrive one by one: one fit after them.
    if (pending_)
        return;
    pending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            pending_ = false;
            fit();
        },
        Qt::QueuedConnection);
}

bool FittedColumns::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == grid_->viewport() && event->type() == QEvent::Resize) {
        // A scroll bar came or went, or the window was resized.
        if (fitting_)
            fitLater();
        else
            fit();
    }
    return QObject::eventFilter(watched, event);
}

int FittedColumns::wholeWidth(int logical) const
{
    const QAbstractItemView *view = grid_;
    return std::max(view->sizeHintForColumn(logical), header_->oneLineWidth(logical));
}

void FittedColumns::fit()
{
    if (fitting_)
        return;
    const QScopedValueRollback<bool> guard(fitting_, true);
    watchModel();
    if (!model_)
        return;
    QList<int> columns;
    for (int visual = 0; visual < header_->count(); ++visual) {
        const int logical = header_->logicalIndex(visual);
        if (!header_->isSectionHidden(logical))
            columns << logical;
    }
    if (columns.isEmpty())
        return;

    // A value cut short still shows a few characters before its "…".
    const int fewCharacters = grid_->fontMetrics().horizontalAdvance(QStringLiteral("中中中") + kEllipsis) + 8;
    const QAbstractItemView *view = grid_;
    QList<int> want, titlesWrapped, valuesCut;
    for (int logical : columns) {
        const int values = view->sizeHintForColumn(logical);
        const int twoLines = header_->twoLineWidth(logical);
        want << std::max(values, header_->oneLineWidth(logical));
        titlesWrapped << std::min(want.last(), std::max(values, twoLines));
        valuesCut << std::min(titlesWrapped.last(), std::max(twoLines, std::min(values, fewCharacters)));
    }
    const int room = grid_->viewport()->width();
    QList<int> widths = want;
    if (sum(want) <= room) {
        // Room to spare: to the column named for it, or shared out, so no
        // column stands squeezed beside one stretched.
        const int left = room - sum(want);
        const qsizetype spare = columns.indexOf(spare_);
        if (spare >= 0) {
            widths[spare] += left;
        } else {
            for (qsizetype i = 0; i < widths.size(); ++i)
                widths[i] += int(left / widths.size() + (i < left % widths.size() ? 1 : 0));
        }
    } else if (sum(titlesWrapped) <= room) {
        // Titles go onto two lines before any value is cut.
        widths = giveWay(want, titlesWrapped, room);
    } else {
        widths = giveWay(titlesWrapped, valuesCut, room);
    }
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (header_->sectionSize(columns[i]) != widths[i])
            header_->resizeSection(columns[i], widths[i]);
    }
    // The titles may take two lines now, or one again.
    header_->updateGeometry();
    QMetaObject::invokeMethod(grid_, "updateGeometries");
    grid_->viewport()->update();
}

int WholeColumnWidth(const QTableView *grid, int logical)
{
    const QHeaderView *header = grid->horizontalHeader();
    int whole = header->sectionSize(logical);
    if (const FittedColumns *fitter = FittedColumns::of(grid))
        return std::max(whole, fitter->wholeWidth(logical));
    const QAbstractItemView *view = grid;
    return std::max({whole, view->sizeHintForColumn(logical), header->sectionSizeHint(logical)});
}
