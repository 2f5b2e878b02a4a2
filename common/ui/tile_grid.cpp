/*
 * Shows the rows of an item model as a fixed-size grid of picture tiles with captions. The list
 * view handles layout and selection, while the delegate asks the grid for each tile's size,
 * caption and picture. Current-row changes can come from the user, from setCurrentRow() or from
 * the model changing; lastRow_ remembers the row last announced so that these paths do not report
 * it twice. Set a model before selecting rows, since setCurrentRow() does nothing without one.
 */
#include "common/ui/tile_grid.h"

#include <QAbstractItemModel>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

// Paints a single tile: the selection frame, then the picture, then the caption along the bottom.
// Texts and pictures come from the grid by row number, not from the index's own data.
class TileDelegate : public QStyledItemDelegate {
public:
    explicit TileDelegate(TileGrid *grid) : QStyledItemDelegate(grid), grid_(grid) {}

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return grid_->tileSize(); }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRect cell = option.rect.adjusted(3, 3, -3, -3);
        const bool selected = option.state & QStyle::State_Selected;
        if (selected) {
            painter->setPen(QPen(option.palette.color(QPalette::Highlight), 2));
            painter->setBrush(option.palette.color(QPalette::Highlight).lighter(170));
            painter->drawRoundedRect(cell, 5, 5);
        }

        const QString caption = grid_->captionFor(index.row());
        // The caption's line count decides how much height is left for the picture. A caption of
        // two lines in a font 16 high takes 2 * 16 + 2 = 34.
        const int lines = std::max<qsizetype>(1, caption.count(QLatin1Char('\n')) + 1);
        const int textHeight = option.fontMetrics.height() * lines + 2;
        const QRect pictureArea = cell.adjusted(4, 4, -4, -textHeight - 2);
        const QPixmap picture = grid_->pictureFor(index.row());
        if (!picture.isNull()) {
            // Scaling to device pixels keeps the picture sharp on dense screens: at ratio 2, a 40
            // by 40 area gets an 80 by 80 pixmap, which is then drawn at 40 by 40.
            const QPixmap scaled = picture.scaled(pictureArea.size() * picture.devicePixelRatio(), Qt::KeepAspectRatio,
                                                  Qt::SmoothTransformation);
            const QSize shown = scaled.size() / picture.devicePixelRatio();
            // The + 1 makes up for QRect::center() rounding down. An area 40 wide from 0 has its
            // centre at 19, and 19 - 20 + 1 places a picture 40 wide at 0.
            const QPoint at(pictureArea.center().x() - shown.width() / 2 + 1, pictureArea.center().y() - shown.height() / 2 + 1);
            painter->drawPixmap(QRect(at, shown), scaled);
        }

        const QRect textArea(cell.left(), cell.bottom() - textHeight, cell.width(), textHeight);
        QFont font = option.font;
        font.setBold(true);
        painter->setFont(font);
        painter->setPen(selected ? option.palette.color(QPalette::HighlightedText).darker(400)
                                 : option.palette.color(QPalette::Text));
        painter->drawText(textArea, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap, caption);
        painter->restore();
    }

private:
    TileGrid *grid_;
};

TileGrid::TileGrid(QWidget *parent) : QWidget(parent), view_(new QListView(this))
{
    view_->setObjectName(QStringLiteral("tileView"));
    view_->setViewMode(QListView::IconMode);
    view_->setFlow(QListView::LeftToRight);
    view_->setWrapping(true);
    view_->setMovement(QListView::Static);
    view_->setResizeMode(QListView::Adjust);
    view_->setUniformItemSizes(true);
    view_->setSpacing(0);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    view_->setItemDelegate(new TileDelegate(this));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);

    connect(view_, &QListView::clicked, this, [this](const QModelIndex &index) { emit tileClicked(index.row()); });
    connect(view_, &QListView::doubleClicked, this, [this](const QModelIndex &index) { emit tileActivated(index.row()); });
    connect(view_, &QListView::customContextMenuRequested, this, &TileGrid::showMenu);
    // Keys go to the view and not to this widget, so eventFilter() has to watch the view to report
    // them.
    view_->installEventFilter(this);
    updateViewSize();
}

void TileGrid::setGeometryInTiles(int columns, int visibleRows, const QSize &tileSize)
{
    columns_ = columns;
    rows_ = visibleRows;
    tileSize_ = tileSize;
    updateViewSize();
}

void TileGrid::updateViewSize()
{
    view_->setGridSize(tileSize_);
    const int frame = 2 * view_->frameWidth();
    // Room for the scroll bar is kept so the column count never changes.
    const int scrollBar = view_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Five columns of 100 with a frame of 2 in total and a scroll bar of 16 give a width of 500 +
    // 2 + 16 + 2 = 520. The height needs no such reserve because the horizontal scroll bar is off.
    view_->setFixedSize(columns_ * tileSize_.width() + frame + scrollBar + 2, rows_ * tileSize_.height() + frame);
    setFixedSize(view_->size());
}

void TileGrid::setModel(QAbstractItemModel *model, const QList<int> &captionColumns, int stateColumn)
{
    model_ = model;
    // The list must not be empty, because the first caption column also serves as the view's
    // column and in every index built for selection.
    captionColumns_ = captionColumns.isEmpty() ? QList<int>{0} : captionColumns;
    stateColumn_ = stateColumn;
    view_->setModel(model);
    view_->setModelColumn(captionColumns_.first());
    // This has to follow the view's setModel(), which installs a new selection model; connecting
    // earlier would listen to the old one.
    connectModel();
    // Forgetting the previous row makes row 0 of the new model count as a change, even if row 0
    // was current before.
    lastRow_ = -1;
    if (count() > 0)
        setCurrentRow(0);
}

void TileGrid::connectModel()
{
    if (!model_)
        return;
    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
        const int row = current.isValid() ? current.row() : -1;
        // When setCurrentRow() moves the cursor, this handler runs first and updates lastRow_, so
        // the check there finds nothing left to announce.
        if (row != lastRow_) {
            lastRow_ = row;
            emit currentRowChanged(row);
        }
    });
    // A reload resets the model: keep a current tile whenever there is one.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        // -2 equals neither a row nor the "no row" value -1, so the selection that follows is
        // announced even if the row number stays the same. The data behind that number may have
        // changed.
        lastRow_ = -2;
        setCurrentRow(count() > 0 ? 0 : -1);
    });
    // Rows filled in after a reset: the first one becomes current.
    connect(model_, &QAbstractItemModel::rowsInserted, this, [this] {
        if (currentRow() < 0)
            setCurrentRow(0);
    });
    connect(model_, &QAbstractItemModel::rowsRemoved, this, [this] {
        if (currentRow() < 0)
            setCurrentRow(count() > 0 ? 0 : -1);
    });
}

void TileGrid::setStatePicture(const QString &state, const QPixmap &picture)
{
    pictures_.insert(state, picture);
    // The pictures are not part of the model, so no model signal would repaint the tiles.
    view_->viewport()->update();
}

void TileGrid::setDefaultPicture(const QPixmap &picture)
{
    defaultPicture_ = picture;
    view_->viewport()->update();
}

QPixmap TileGrid::pictureFor(int row) const
{
    if (!model_ || stateColumn_ < 0)
        return defaultPicture_;
    const QString state = model_->index(row, stateColumn_).data().toString();
    // A state without a picture of its own falls back to the default one.
    return pictures_.value(state, defaultPicture_);
}

QString TileGrid::captionFor(int row) const
{
    if (!model_)
        return {};
    QStringList parts;
    // Each caption column gives one line, and an empty value still takes up its line, so the
    // tiles' captions stay aligned.
    for (int column : captionColumns_)
        parts << model_->index(row, column).data().toString();
    return parts.join(QLatin1Char('\n'));
}

int TileGrid::count() const { return model_ ? model_->rowCount() : 0; }

int TileGrid::currentRow() const
{
    const QModelIndex current = view_->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TileGrid::setCurrentRow(int row)
{
    if (!model_)
        return;
    if (row < 0 || row >= count()) {
        view_->setCurrentIndex(QModelIndex());
        // Clearing the view's index may already have announced -1 through the selection handler;
        // this covers the case where it did not.
        if (lastRow_ != -1) {
            lastRow_ = -1;
            emit currentRowChanged(-1);
        }
        return;
    }
    const QModelIndex index = model_->index(row, captionColumns_.first());
    view_->setCurrentIndex(index);
    view_->scrollTo(index);
    if (lastRow_ != row) {
        lastRow_ = row;
        emit currentRowChanged(row);
    }
}

QRect TileGrid::tileRect(int row) const
{
    if (!model_ || row < 0 || row >= count())
        return {};
    const QRect r = view_->visualRect(model_->index(row, captionColumns_.first()));
    // visualRect() answers in viewport coordinates, while callers get the rectangle relative to
    // this widget.
    return QRect(view_->viewport()->mapTo(this, r.topLeft()), r.size());
}

void TileGrid::showMenu(const QPoint &pos)
{
    const QModelIndex index = view_->indexAt(pos);
    // A right click makes its tile current before the menu opens, so menu actions can rely on
    // currentRow(). A click beside the tiles leaves the current one alone, and the menu still
    // opens.
    if (index.isValid())
        setCurrentRow(index.row());
    if (menu_)
        menu_->popup(view_->viewport()->mapToGlobal(pos));
}

bool TileGrid::eventFilter(QObject *watched, QEvent *event)
{
    // The view has moved its cursor by the time the key comes up; a held
    // key reports once, when it is let go.
    if (watched == view_ && event->type() == QEvent::KeyRelease && !static_cast<QKeyEvent *>(event)->isAutoRepeat())
        emit keyReleased(currentRow());
    // The key release is only observed, and the event goes on to the view as usual.
    return QWidget::eventFilter(watched, event);
}
