#include "common/ui/detail_panel.h"

#include "common/ui/tile_grid.h"

#include <QAbstractItemModel>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

DetailPanel::DetailPanel(QWidget *parent) : QWidget(parent), form_(new QFormLayout(this))
{
    form_->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form_->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form_->setVerticalSpacing(4);
}

QLineEdit *DetailPanel::addField(const QString &label, int column, const QString &objectName)
{
    auto *edit = new QLineEdit(this);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::ClickFocus);
    if (!objectName.isEmpty())
        edit->setObjectName(objectName);
    form_->addRow(label, edit);
    fields_.append({column, edit});
    return edit;
}

void DetailPanel::bind(TileGrid *grid)
{
    grid_ = grid;
    connect(grid, &TileGrid::currentRowChanged, this, &DetailPanel::showRow);
    showRow(grid->currentRow());
}

void DetailPanel::showRow(int row)
{
    const QAbstractItemModel *model = grid_ ? grid_->model() : nullptr;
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
