#pragma once

#include "common/text/tick_mark.h"

#include <QColor>
#include <QStyledItemDelegate>

class QAbstractItemView;

// Paints a grid's rows white and light blue in turn (the first shown row
// white), and the selected cells light yellow with red text, instead of the
// platform's highlight. A cell with a background of its own keeps it unless
// selected.
class StripedRowsDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr QRgb kOddRow = 0xFFFFFF;
    static constexpr QRgb kEvenRow = 0xE1F0FF;
    static constexpr QRgb kSelectedRow = 0xFCF2D1;
    static constexpr QRgb kSelectedText = 0xFF0000;

    // The mark of a written-off row, drawn as a tick where ticks are on.
    static inline const QString &kTickText = kTickMark;
    static constexpr QRgb kTickColour = 0x008000;

    explicit StripedRowsDelegate(QAbstractItemView *view);

    // Cells holding exactly kTickText show a drawn tick instead of the text.
    void setTicks(bool on) { ticks_ = on; }
    bool ticks() const { return ticks_; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // A cell too narrow for its text shows the whole text as its tooltip
    // (unless the model gives one of its own).
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    // 1 for the first row the grid shows; rows hidden in the view do not count.
    int shownRowNumber(const QModelIndex &index) const;

    QAbstractItemView *view_;
    bool ticks_ = false;
};

// Every cell of `view` is painted by a StripedRowsDelegate owned by the view,
// and Tab leaves the grid for the next box.
void DrawStripedRows(QAbstractItemView *view);
