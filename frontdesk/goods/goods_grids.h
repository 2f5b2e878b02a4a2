#pragma once

#include <QStringList>

#include <functional>

class QLabel;
class QObject;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTableWidgetItem;
class QWidget;

// The record grids of the goods forms (the catalogues and the goods and
// damage lines): rows filled from the operations' lists, each row's ID kept
// in its first cell.

// A striped, read-only record grid with these column captions.
QTableWidget *NewLineGrid(const QString &objectName, const QStringList &columns, QWidget *parent);
QTableWidgetItem *TextCell(const QString &text);
// Numbers and amounts, right-aligned.
QTableWidgetItem *NumberCell(const QString &text);
// Sets the first cell of a row, carrying the row's ID.
void SetKeyCell(QTableWidget *grid, int row, const QString &text, qint64 id);
// The ID of a listed row; 0 for no row.
qint64 RowId(const QTableWidget *grid, int row);
// The current row, or the first where the grid has rows but no cursor (a
// step on "the current line" then takes the first, as a table would).
int CurrentOrFirstRow(const QTableWidget *grid);
// Calls `chosen` with the row a person picks in the list: clicked, or
// reached with the keys (a keyboard user chooses as much as a mouse user).
void OnRowChosen(QTableWidget *grid, QObject *receiver, std::function<void(int)> chosen);
// Makes the row with the ID current, else the first; none in an empty grid.
void MakeCurrent(QTableWidget *grid, qint64 id);
// Makes the row with the highest ID, the line added last, current.
void MakeNewestCurrent(QTableWidget *grid);
// The ID to make current once `row` is deleted: the row after it, else the
// one before; 0 when it was the only row.
qint64 IdAfterDeleting(const QTableWidget *grid, int row);

// What a line form is made of: the price list with its entry row
// ("数  量:", the price field, the add button) over the lines with the
// total, the delete and the confirm buttons.
struct LineFormParts {
    QString listCaption;
    QTableWidget *list = nullptr;
    QSpinBox *quantity = nullptr;
    QString priceCaption;
    QWidget *price = nullptr;
    QString priceUnit;       // after the price field; may be empty
    QPushButton *add = nullptr;
    QString linesCaption;
    QTableWidget *lines = nullptr;
    QLabel *total = nullptr;
    QPushButton *remove = nullptr;
    QPushButton *confirm = nullptr;
};
void LayOutLineForm(QWidget *form, const LineFormParts &parts);
