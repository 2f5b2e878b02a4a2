/*
 * Lays out read-only label and value fields in a grid and fills them from one row of a tile grid's
 * model. addField builds the fields, bind connects a TileGrid, and from then on its
 * currentRowChanged drives showRow. Each field keeps its whole text beside the edit, so fitText
 * can cut it afresh when the edit's width changes. The event filter on each edit catches those
 * resizes and turns mouse events into signals carrying the field's index.
 */
#include "common/ui/detail_panel.h"

#include "common/ui/tile_grid.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {

// Widest text a line edit shows without scrolling, as QLineEdit lays it
// out: the style's contents rectangle less the text margins and two pixels
// each side, and one pixel for the cursor after the text.
int textRoom(const QLineEdit *edit)
{
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->contentsRect();
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken | QStyle::State_ReadOnly;
    const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    // For contents 100 pixels wide with no text margins this leaves 100 - 4 - 1 = 95.
    return contents.marginsRemoved(edit->textMargins()).width() - 2 * 2 - 1;
}

} // namespace

DetailPanel::DetailPanel(QWidget *parent) : QWidget(parent), grid_(new QGridLayout(this))
{
    grid_->setVerticalSpacing(1);
    grid_->setHorizontalSpacing(6);
    grid_->setContentsMargins(0, 0, 0, 0);
}

QLineEdit *DetailPanel::addField(const QString &label, int column, const QString &objectName, Span span)
{
    auto *edit = new QLineEdit(this);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::ClickFocus);
    // The Chinese faces have a tall line box; their glyphs fit in less.
    edit->setFixedHeight(edit->fontMetrics().height() + 2);
    if (!objectName.isEmpty())
        edit->setObjectName(objectName);
    edit->installEventFilter(this);

    // A whole-row field cannot share a row already begun, so it starts the next one.
    if (span == Span::Row && pair_ > 0) {
        ++row_;
        pair_ = 0;
    }
    auto *caption = new QLabel(label, this);
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid_->addWidget(caption, row_, pair_ * 2);
    // With two pairs per row the grid has four columns, and a whole-row value spans 2 * 2 - 1 = 3
    // of them, all but its label's.
    const int valueColumns = span == Span::Row ? pairsPerRow_ * 2 - 1 : 1;
    grid_->addWidget(edit, row_, pair_ * 2 + 1, 1, valueColumns);
    grid_->setColumnStretch(pair_ * 2 + 1, 1);
    if (span == Span::Row || ++pair_ == pairsPerRow_) {
        ++row_;
        pair_ = 0;
    }
    fields_.append({column, edit, {}});
    return edit;
}

void DetailPanel::bind(TileGrid *grid)
{
    tiles_ = grid;
    connect(grid, &TileGrid::currentRowChanged, this, &DetailPanel::showRow);
    // Shows the present row at once rather than waiting for the next change signal.
    showRow(grid->currentRow());
}

void DetailPanel::showRow(int row)
{
    const QAbstractItemModel *model = tiles_ ? tiles_->model() : nullptr;
    // Row -1, or one past the model's end, blanks the fields.
    const bool valid = model && row >= 0 && row < model->rowCount();
    for (Field &f : fields_) {
        f.text = valid ? model->index(row, f.column).data().toString() : QString();
        fitText(f);
    }
}

void DetailPanel::fitText(const Field &field)
{
    QLineEdit *edit = field.edit;
    const QString shown = edit->fontMetrics().elidedText(field.text, Qt::ElideRight, textRoom(edit));
    edit->setText(shown);
    edit->setToolTip(shown == field.text ? QString() : field.text);
    // setText leaves the cursor at the end; moving it back keeps the start of the text in view.
    edit->setCursorPosition(0);
}

QString DetailPanel::fieldText(int field) const
{
    return field >= 0 && field < fields_.size() ? fields_[field].text : QString();
}

QLineEdit *DetailPanel::fieldEdit(int field) const
{
    return field >= 0 && field < fields_.size() ? fields_[field].edit : nullptr;
}

// A left double-click arrives as release, double-click, release, so fieldClicked is emitted both
// before and after fieldActivated. The edit still receives these events itself.
bool DetailPanel::eventFilter(QObject *watched, QEvent *event)
{
    const bool doubleClick = event->type() == QEvent::MouseButtonDblClick;
    const bool click = event->type() == QEvent::MouseButtonRelease
                       && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
    const bool resized = event->type() == QEvent::Resize;
    if (doubleClick || click || resized) {
        for (int i = 0; i < fields_.size(); ++i) {
            if (fields_[i].edit != watched)
                continue;
            if (resized)
                fitText(fields_[i]);
            else if (doubleClick)
                emit fieldActivated(i);
            else
                emit fieldClicked(i);
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
