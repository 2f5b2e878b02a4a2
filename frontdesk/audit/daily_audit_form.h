#pragma once

#include "common/ui/grid_print.h"

#include <QWidget>

class Clock;
class DbSession;
class MessageService;
class QDateEdit;
class QTableView;
class RecordRowsModel;

// The business audit form: the revenue rows of one picked date (yesterday on
// each show), the audit of that date, and their print. The audit itself is
// RunDailyAudit; this form only runs it and shows what it wrote.
class TForm61 : public QWidget {
    Q_OBJECT
public:
    TForm61(DbSession &session, MessageService &messages, const Clock &clock, QWidget *parent = nullptr);
    ~TForm61() override;

    QDateEdit *datePicker() const { return picker_; }
    QTableView *grid() const { return grid_; }
    RecordRowsModel *rows() const { return rows_; }

    // The revenue rows of the picked date, by room then order number.
    void showPickedDate();
    // " 审  核 ": audits the picked date (no message when it succeeds) and
    // lists its rows again, also after a failure.
    void audit();
    // What "打  印" prints: the rows the grid shows, the money columns summed.
    GridPrint gridPrint() const;
    void printPreview();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    DbSession &session_;
    MessageService &messages_;
    const Clock &clock_;
    QDateEdit *picker_;
    QTableView *grid_;
    RecordRowsModel *rows_;
    QString pdfFolder_;
};
