#pragma once

#include <QHeaderView>
#include <QPointer>

class QAbstractItemModel;
class QTableView;

// Column titles that go onto a second line, rather than being cut, where
// their column is narrower than the title; a title that does not fit on two
// lines either ends in "…" and shows whole as its tooltip.
class WrappingHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit WrappingHeaderView(QWidget *parent = nullptr);

    // Widths the title of `logical` needs, margins included: on one line,
    // and on two lines split where the wider line is narrowest.
    int oneLineWidth(int logical) const;
    int twoLineWidth(int logical) const;
    // The title as drawn in the section's width: whole on one line or two
    // (joined by '\n'), or cut short with "…".
    QString shownTitle(int logical) const;
    bool showsWholeTitle(int logical) const;
    // The whole title where the section shows less of it; empty otherwise.
    QString titleToolTip(int logical) const;

    QSize sizeHint() const override;

protected:
    void initStyleOptionForIndex(QStyleOptionHeader *option, int logical) const override;
    bool viewportEvent(QEvent *event) override;

private:
    QString title(int logical) const;
    // What a section adds to its title's width (margins, sort mark).
    int padding(int logical) const;
    bool anyTitleWraps() const;
};

// Keeps the columns of `grid` as wide as their contents and titles, inside
// the grid's width: where everything fits, the widths are the contents'
// and the column `spare` takes what is left (-1: every column a share);
// where it
// does not, the widest columns give way first, down to their title on two
// lines and a few characters of their values (cut values end in "…" and
// show whole as tooltips, through the striped rows). Only where even that
// is too wide does the grid scroll sideways. Refits when the grid is
// resized or its rows change. Takes the grid's horizontal header over.
class FittedColumns : public QObject {
    Q_OBJECT
public:
    static FittedColumns *install(QTableView *grid, int spare = -1);
    // The fitter of `grid`, if one was installed.
    static FittedColumns *of(const QTableView *grid);

    // Sizes the columns now (it also happens on its own after changes).
    void fit();
    // The width column `logical` needs to show its values and title whole.
    int wholeWidth(int logical) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FittedColumns(QTableView *grid, int spare);
    void watchModel();
    void fitLater();

    QTableView *grid_;
    WrappingHeaderView *header_;
    int spare_;
    QPointer<QAbstractItemModel> model_;
    bool pending_ = false;
    bool fitting_ = false;
};

// The width `grid` needs to show column `logical` whole: its values and
// its title on one line (at least the section's present width).
int WholeColumnWidth(const QTableView *grid, int logical);
