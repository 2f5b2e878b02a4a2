#pragma once

#include "common/db/table.h"

#include <QWidget>

class DbSession;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;
class RecordRowsModel;
struct FrontDeskContext;

// The guest file: guests found by exact name above, the stays of the
// current guest below, and the category and habit marks of the current
// guest, which follow every move of the current row so that "确  定" writes
// what the person sees on the guest they see.
class TForm67 : public QWidget {
    Q_OBJECT
public:
    TForm67(DbSession &session, FrontDeskContext &context, QWidget *parent = nullptr);
    ~TForm67() override;

    QTableView *guestGrid() const { return guests_; }
    QTableView *stayGrid() const { return stays_; }
    RecordRowsModel *guestRows() const { return guestModel_; }
    RecordRowsModel *stayRows() const { return stayModel_; }
    QLineEdit *nameEdit() const { return name_; }
    QComboBox *categoryBox() const { return category_; }
    QLineEdit *habitEdit() const { return habit_; }

    // "   查  询": the guests of exactly the typed name, or every guest with
    // a message when there is none.
    void search();
    // "确  定": the boxes' marks onto the current guest; nothing without one.
    void mark();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void listAllGuests();
    // Shows `rows` above and makes the row of `selectId` (else the first) current.
    void showGuests(Table rows, qint64 selectId = 0);
    void currentGuestChanged();

    DbSession &session_;
    FrontDeskContext &context_;
    QTableView *guests_;
    QTableView *stays_;
    RecordRowsModel *guestModel_;
    RecordRowsModel *stayModel_;
    QLineEdit *name_;
    QComboBox *category_;
    QLineEdit *habit_;
    // The name the list was last filtered to; empty: every guest.
    QString listedName_;
};
