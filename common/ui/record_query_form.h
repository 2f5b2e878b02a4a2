#pragma once

#include "common/db/date_range_marks.h"
#include "common/db/table.h"
#include "common/ui/grid_print.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class Clock;
class DbSession;
class MessageService;
class QBoxLayout;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QTimeEdit;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableView;
class RecordRowsModel;

// The print settings every record-query form shares, under `title`.
GridPrint::Options RecordQueryPrint(const QString &title);
// The print settings of the reports with the print time on the left of
// the page header and the page of pages on its right, in colour.
GridPrint::Options TimedReportPrint(const QString &title);

// One way of querying a record-query form, chosen by its radio button; its
// controls stand in a condition group. A kind with days marks the rows
// (the description's day settings); any other kind lists the rows that
// meet its conditions, unmarked. Every value is bound.
struct RecordQueryKind {
    // Day pickers (the form's, so at most one kind has them), between two labels.
    struct Days {
        QString label{};
        QString after{};
    };
    // An edit, emptied at every show: rows whose column equals the text.
    struct Text {
        QString column;
        QString label;
    };
    // A whole-number box, `first` at every show: rows whose column equals it.
    struct Number {
        QString column = QStringLiteral("业务单编号");
        QString label;
        int first = 10000;
    };
    // A drop-down refilled at every show with what `names` reads (the
    // operation that lists them), its text reset to `resetText`: rows
    // whose column equals the text. With resetMeansAny the reset text
    // heads the list and stands for any value; otherwise it is only shown
    // and matched like any other text.
    struct Pick {
        QString column;
        QString label;
        std::function<QStringList(DbSession &)> names;
        QString resetText;
        bool resetMeansAny = false;
    };
    // A drop-down that is shown but not usable; is not used in the query
    // (put its condition in `also`).
    struct Shown {
        QString label;
        QStringList items;
        QString text;
    };

    QString caption;                   // the radio button
    QString groupTitle = QStringLiteral("查询条件");
    // No group: choosing it lists every row; the query button then does nothing.
    bool showAll = false;
    std::optional<Pick> pick{};
    std::optional<Days> days{};
    std::optional<Text> text{};
    std::optional<Number> number{};
    std::optional<Shown> shown{};
    Filter also{};                     // AND-ed to the kind's conditions

    static RecordQueryKind all(const QString &caption);
    static RecordQueryKind dayRange(const QString &caption, const QString &label = {}, const QString &after = {});
    static RecordQueryKind exactText(const QString &caption, const QString &column, const QString &label);
    static RecordQueryKind orderNumber(const QString &caption, const QString &label, int first = 10000);
    static RecordQueryKind pickList(const QString &caption, const Pick &pick);
};

// The lower grid of a master and detail form: rows of `table` whose key
// columns equal those of the row selected above (by the texts the upper
// grid shows, so keys are text or whole-number columns).
struct RecordQueryDetail {
    QString table;
    QStringList columns;
    // Upper grid column (shown) → lower table column.
    std::vector<std::pair<QString, QString>> keys;
    std::vector<SortKey> sort{};
    Filter extra{};
};

// What one record-query form lists and how it marks: a later query form is
// one of these, not a copy of the form.
struct RecordQueryDescription {
    QString objectName;          // e.g. "Form36"
    QString caption;
    QString table;
    QString dateColumn;          // empty, without kinds: no day pickers and no query button
    QStringList columns;         // grid columns, left to right
    GridPrint::Options print;    // RecordQueryPrint(the print title), adjusted where a form says so
    QString dateLabel = QStringLiteral("请输入查询日期：    ");
    QString printCaption = QStringLiteral("  打印列表");  // empty: no print button
    QString backCaption = QStringLiteral("  返回主界面");
    // Non-empty: the form's contents stand on the one page of a tab control
    // with this title.
    QString pageCaption{};
    // Non-empty: the query controls and the upper grid stand in a group box
    // of this title, the lower grid under it.
    QString panelTitle{};
    // Rows the form lists at all: applied on show and AND-ed to every query.
    Filter extra{};
    std::vector<SortKey> sort{};
    // The "from" picker starts this many days before today.
    int fromDaysBeforeToday = 0;

    // A stored date-time column, or a day text with its time of day in
    // timeColumn, is compared as a point in time: from the "from" day plus
    // fromSeconds to the "to" day plus toSeconds (86400 = the midnight that
    // ends it).
    bool dateTimeColumn = false;
    QString timeColumn{};
    int fromSeconds = 0;
    int toSeconds = 86399;

    // Day and time queries: two time pickers beside the day pickers, set at
    // every show to fromSeconds and toSeconds (which must then be < 86400);
    // the bounds take their times.
    bool timePickers = false;

    // Ways to query, chosen by radio buttons (the first chosen at every
    // show); empty: the day range above is the only query.
    std::vector<RecordQueryKind> kinds{};
    QString kindsTitle = QStringLiteral("查询类别");
    enum class KindGroups {
        Inline,             // each radio button followed by its controls on the query bar
        ShownWhileChosen,   // the chosen kind's group shown, the others hidden
        EnabledWhileChosen, // every group shown, only the chosen kind's usable
    };
    KindGroups kindGroups = KindGroups::ShownWhileChosen;

    // A number box with its own "   查  询" button beside the day query,
    // listing the rows of that 业务单编号 whatever their marks.
    bool secondOrderButton = false;
    QString orderLabel{};         // the number box's label
    int firstOrderNumber = 10000; // the number box at each show

    // A grid under the form's one, listing the rows of the selected row.
    std::optional<RecordQueryDetail> detail{};
    // "打印列表" prints the lower grid instead of the upper one.
    bool printDetail = false;
    // Columns of the printed grid summed under the last row (and under
    // each page's rows with print.pageTotals), by name.
    QStringList printSums{};

    // A number box and a button that select the first listed row of that
    // number; `notFound` is shown when none is listed.
    struct Locate {
        QString column = QStringLiteral("业务单编号");
        QString label;
        int first = 10000;
        QString notFound;
        QString caption = QStringLiteral("  定  位");
    };
    std::optional<Locate> locate{};
};

// The record-query shell: a striped grid over the form's table, a day range,
// "查询", "打印列表" and "返回主界面". Shown through OpenChildForm; each show
// lists the table anew.
class RecordQueryForm : public QWidget {
    Q_OBJECT
public:
    RecordQueryForm(DbSession &session, MessageService &messages, const Clock &clock,
                    const RecordQueryDescription &description, QWidget *parent = nullptr);
    ~RecordQueryForm() override;

    const RecordQueryDescription &description() const { return description_; }
    QDateEdit *fromPicker() const { return from_; }
    QDateEdit *toPicker() const { return to_; }
    QTableView *grid() const { return grid_; }
    RecordRowsModel *rows() const { return model_; }
    // For forms with more query kinds: their controls go after the buttons.
    QHBoxLayout *queryBar() const { return bar_; }
    // The number box of the second order button or, else, of the first
    // kind with one; null where there is none.
    QSpinBox *orderNumberBox() const { return orderNumber_; }
    QPushButton *orderQueryButton() const { return orderQuery_; }
    // The time pickers (timePickers), else null.
    QTimeEdit *fromTimePicker() const { return fromTime_; }
    QTimeEdit *toTimePicker() const { return toTime_; }

    // A kind's controls, by its place in the description (null where it has none).
    struct KindControls {
        QRadioButton *radio = nullptr;
        QGroupBox *group = nullptr;     // null with Inline and for show-all kinds
        QLineEdit *text = nullptr;
        QSpinBox *number = nullptr;
        QComboBox *pick = nullptr;
        QComboBox *shown = nullptr;
    };
    const KindControls &kind(int index) const { return kinds_.at(size_t(index)); }
    int chosenKind() const;

    // The lower grid (null without a detail).
    QTableView *detailGrid() const { return detailGrid_; }
    RecordRowsModel *detailRows() const { return detailModel_; }
    QSpinBox *locateBox() const { return locateBox_; }
    QPushButton *locateButton() const { return locateButton_; }
    // Selects the first listed row whose locate column holds the box's
    // number; says so when there is none.
    void locateRow();

    // Every row of the table that the form lists (extra condition), in its order.
    void listAll();
    // What the query button does: the chosen kind's query, or the date
    // query; a form with more query controls overrides it.
    virtual void runQuery();
    // The query of kind `index`, whichever is chosen.
    void runKind(int index);
    // The rows of the picked days.
    void runDateQuery();
    // The same, only rows that also meet `also` (a condition the person
    // picks, such as one name); the others are unmarked.
    void runDateQuery(const Filter &also);
    // The form's rows that also meet `filter`, unmarked (e.g. one order's rows).
    void listWhere(const Filter &filter);
    // The rows of the order in the number box, unmarked.
    void runOrderQuery();
    // What "打印列表" prints: the rows the grid shows (the lower grid's with
    // printDetail).
    GridPrint gridPrint() const;
    // A form that writes its print header first overrides this.
    virtual void printPreview();

protected:
    // Lists the table anew and resets the pickers; a form with more controls
    // resets them after calling this.
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // Lists these rows (read with the description's columns) and selects
    // the first; for a form whose own operation reads them.
    void showRows(Table rows);

private:
    DateRangeQuery query(const Filter &also = {}) const;
    void kindControls(const RecordQueryKind &kind, KindControls &controls, QWidget *parent);
    void addDays(QBoxLayout *layout, QWidget *parent);
    void resetKinds();
    void kindChosen(int index);
    void showKindGroup(int index);
    void refreshDetail();
    QDateTime firstBound() const;
    QDateTime lastBound() const;

    DbSession &session_;
    MessageService &messages_;
    const Clock &clock_;
    RecordQueryDescription description_;
    QDateEdit *from_ = nullptr;
    QDateEdit *to_ = nullptr;
    QTimeEdit *fromTime_ = nullptr;
    QTimeEdit *toTime_ = nullptr;
    QTableView *grid_;
    RecordRowsModel *model_;
    QHBoxLayout *bar_;
    std::vector<KindControls> kinds_;
    QSpinBox *orderNumber_ = nullptr;
    QTableView *detailGrid_ = nullptr;
    RecordRowsModel *detailModel_ = nullptr;
    QSpinBox *locateBox_ = nullptr;
    QPushButton *locateButton_ = nullptr;
    QPushButton *orderQuery_ = nullptr;
    QString pdfFolder_;
};
