#pragma once

#include "common/db/table.h"
#include "common/ui/grid_print.h"
#include "frontdesk/statistics/settlement_report.h"

#include <QString>
#include <QWidget>
#include <optional>

class DbSession;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QPushButton;
class QRadioButton;
class QTimeEdit;
class RecordGridView;
class RecordRowsModel;
struct FrontDeskContext;

// 入住结算报表: the settled room lines of one payment way whose check-out
// or check-in lies in a period, with their sums, printed as a report.
// Shown through OpenChildForm; each show lists every line anew.
class SettlementReportForm : public QWidget {
    Q_OBJECT
public:
    // One selection line: check-out (0) or check-in (1).
    struct Line {
        QRadioButton *radio = nullptr;
        QDateEdit *fromDay = nullptr;
        QTimeEdit *fromTime = nullptr;
        QDateEdit *toDay = nullptr;
        QTimeEdit *toTime = nullptr;
        QComboBox *way = nullptr;
    };

    SettlementReportForm(DbSession &session, FrontDeskContext &context, QWidget *parent = nullptr);
    ~SettlementReportForm() override;

    const Line &line(int index) const { return lines_[index]; }
    int checkedLine() const;
    RecordGridView *grid() const { return grid_; }
    RecordRowsModel *rows() const { return model_; }
    // The detail column the grid shows now.
    QString detailColumn() const;

    // "查询": the checked line's period and way.
    void runQuery();
    // The title the listed rows print under: that of the query that listed
    // them, whatever the lines hold now.
    QString printTitle() const { return printTitle_; }
    // What "打印报表" prints: the listed rows with their sums.
    GridPrint gridPrint() const;
    void printPreview();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void addLine(int index, const QString &caption, QGridLayout *layout);
    void wayChosen(int index);
    void wayEdited(int index);
    void showDetail(const QString &way);
    void showRows(Table rows, const QString &title);
    void reportUnreadable(const QList<qint64> &orders);

    DbSession &session_;
    FrontDeskContext &context_;
    Line lines_[2];
    RecordGridView *grid_;
    RecordRowsModel *model_ = nullptr;
    // The listed rows with every way's detail; the model shows one of them.
    std::optional<Table> listed_;
    QString detailWay_;
    QString printTitle_;
    QString pdfFolder_;
};
