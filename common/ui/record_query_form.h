#pragma once

#include "common/db/date_range_marks.h"
#include "common/db/table.h"
#include "common/ui/grid_print.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <vector>

class Clock;
class DbSession;
class MessageService;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableView;
class RecordRowsModel;

// The print settings every record-query form shares, under `title`.
GridPrint::Options RecordQueryPrint(const QString &title);

// What one record-query form lists and how it marks: a later query form is
// one of these, not a copy of the form.
struct RecordQueryDescription {
    QString objectName;          // e.g. "Form36"
    QString caption;
    QString table;
    QString dateColumn;
    QStringList columns;         // grid columns, left to right
    GridPrint::Options print;    // RecordQueryPrint(the print title), adjusted where a form says so
    QString dateLabel = QStringLiteral("请输入查询日期：    ");
    QString printCaption = QStringLiteral("  打印列表");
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

    // A second way to query, by 业务单编号, listing that order's rows
    // whatever their marks. Choice: two radio buttons (the date kind chosen
    // at each show) pick what the query button does. SecondButton: a number
    // box with its own "   查  询" button beside the date query.
    enum class OrderQuery { None, Choice, SecondButton };
    OrderQuery orderQuery = OrderQuery::None;
    QString dateKindCaption{};    // Choice: e.g. "按续费日期查询"
    QString orderKindCaption{};   // Choice: e.g. "按业务单号查询"
    QString orderLabel{};         // the number box's label
    int firstOrderNumber = 10000; // the number box at each show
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
    // The order-number query's controls; null where the description has none
    // (the radio buttons only with OrderQuery::Choice, the second button only
    // with OrderQuery::SecondButton).
    QRadioButton *dateKindRadio() const { return dateKind_; }
    QRadioButton *orderKindRadio() const { return orderKind_; }
    QSpinBox *orderNumberBox() const { return orderNumber_; }
    QPushButton *orderQueryButton() const { return orderQuery_; }

    // Every row of the table that the form lists (extra condition), in its order.
    void listAll();
    // What the query button does: the date query, unless a form with more
    // query kinds runs the chosen one.
    virtual void runQuery();
    // The rows of the picked days.
    void runDateQuery();
    // The same, only rows that also meet `also` (a condition the person
    // picks, such as one name); the others are unmarked.
    void runDateQuery(const Filter &also);
    // The form's rows that also meet `filter`, unmarked (e.g. one order's rows).
    void listWhere(const Filter &filter);
    // The rows of the order in the number box, unmarked.
    void runOrderQuery();
    // What "打印列表" prints: the rows the grid shows.
    GridPrint gridPrint() const;
    // A form that writes its print header first overrides this.
    virtual void printPreview();

protected:
    // Lists the table anew and resets the pickers; a form with more controls
    // resets them after calling this.
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    DateRangeQuery query(const Filter &also = {}) const;
    void showRows(Table rows);

    DbSession &session_;
    MessageService &messages_;
    const Clock &clock_;
    RecordQueryDescription description_;
    QDateEdit *from_;
    QDateEdit *to_;
    QTableView *grid_;
    RecordRowsModel *model_;
    QHBoxLayout *bar_;
    QRadioButton *dateKind_ = nullptr;
    QRadioButton *orderKind_ = nullptr;
    QSpinBox *orderNumber_ = nullptr;
    QPushButton *orderQuery_ = nullptr;
    QString pdfFolder_;
};
