#pragma once

#include "common/ui/grid_print.h"

#include <QWidget>
#include <vector>

class Clock;
class DbSession;
class MessageService;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;
struct BoardCalendarRow;

// The month's room usage calendar (fjsyb): one row per room, a column per
// day, with a month box, a show button and a print preview.
class OccupancyGridTab : public QWidget {
    Q_OBJECT
public:
    OccupancyGridTab(DbSession &session, MessageService &messages, const Clock &clock, QWidget *parent = nullptr);

    void setMonth(const QString &monthKey);
    QString month() const;
    // Reads the rows of the month in the box.
    void showMonth();
    // Shows rows already read for the month in the box (the board's
    // refresh reads them with everything else), changing only what differs.
    void showRows(const std::vector<BoardCalendarRow> &rows);

    QTableView *grid() const { return grid_; }
    QStandardItemModel *model() const { return model_; }
    // The report as printed now, stamped with the program clock's time.
    GridPrint gridPrint() const;
    void setPdfFolder(const QString &folder) { pdfFolder_ = folder; }

private:
    void printPreview();

    DbSession &session_;
    MessageService &messages_;
    const Clock &clock_;
    QLineEdit *monthBox_;
    QPushButton *showButton_;
    QPushButton *printButton_;
    QTableView *grid_;
    QStandardItemModel *model_;
    QString pdfFolder_;
};
