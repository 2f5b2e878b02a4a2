#pragma once

#include "common/ui/record_query_form.h"

class QComboBox;
class QLineEdit;
struct FrontDeskContext;

// The guest file: the record-query shell over the guests, with the stays
// of the current guest below; guests found by exact name; and the category
// and habit marks of the current guest, which follow every move of the
// current row so that "确  定" writes what the person sees on the guest
// they see.
class TForm67 : public RecordQueryForm {
    Q_OBJECT
public:
    static RecordQueryDescription Description();

    TForm67(DbSession &session, FrontDeskContext &context, QWidget *parent = nullptr);
    ~TForm67() override;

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
    // Lists the guests of listedName_ (every guest when empty) and makes
    // the row of `selectId` (else the first) current.
    void listGuests(qint64 selectId = 0);
    void currentGuestChanged();

    DbSession &session_;
    FrontDeskContext &context_;
    QLineEdit *name_;
    QComboBox *category_;
    QLineEdit *habit_;
    // The name the list was last filtered to; empty: every guest.
    QString listedName_;
};
