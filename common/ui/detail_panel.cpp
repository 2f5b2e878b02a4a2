#include "common/ui/detail_panel.h"

#include "common/ui/tile_grid.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

DetailPanel::DetailPanel(QWidget *parent) : QWidget(parent), grid_(new QGridLayout(this))
{
    grid_->setVerticalSpacing(1);
    grid_->setHorizontalSpacing(6);
    grid_->setContentsMargins(0, 0, 0, 0);
}

QLineEdit *DetailPanel::addField(const QString &label, int column, const QString &objectName)
{
    auto *edit = new QLineEdit(this);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::ClickFocus);
    edit->setFixedHeight(edit->fontMetrics().height() + 4);
    if (!objectName.isEmpty())
        edit->setObjectName(objectName);
    edit->installEventFilter(this);
    const int n = int(fields_.size());
    const int row = n / pairsPerRow_;
    const int pair = n % pairsPerRow_;
    auto *caption = new QLabel(label, this);
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid_->addWidget(caption, row, pair * 2);
    grid_->addWidget(edit, row, pair * 2 + 1);
    grid_->setColumnStretch(pair * 2 + 1, 1);
    fields_.append({column, edit});
    return edit;
}

void DetailPanel::bind(TileGrid *grid)
{
    tiles_ = grid;
    connect(grid, &TileGrid::currentRowChanged, this, &DetailPanel::showRow);
    showRow(grid->currentRow());
}

void DetailPanel::showRow(int row)
{
    const QAbstractItemModel *model = tiles_ ? tiles_->model() : nullptr;
    for (const Field &f : fields_) {
        const bool valid = model && row >= 0 && row < model->rowCount();
        f.edit->setText(valid ? model->index(row, f.column).data().toString() : QString());
        f.edit->setCursorPosition(0);
    }
}

QString DetailPanel::fieldText(int field) const
{
    return field >= 0 && field < fields_.size() ? fields_[field].edit->text() : QString();
}

QLineEdit *DetailPanel::fieldEdit(int field) const
{
    return field >= 0 && field < fields_.size() ? fields_[field].edit : nullptr;
}

bool DetailPanel::eventFilter(QObject *watched, QEvent *event)
{
    const bool doubleClick = event->type() == QEvent::MouseButtonDblClick;
    const bool click = event->type() == QEvent::MouseButtonRelease
                       && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
    if (doubleClick || click) {
        for (int i = 0; i < fields_.size(); ++i) {
            if (fields_[i].edit != watched)
                continue;
            if (doubleClick)
                emit fieldActivated(i);
            else
                emit fieldClicked(i);
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
