#pragma once

#include "common/db/db_error.h"
#include "common/db/table.h"
#include "common/money/amount.h"
#include "frontdesk/print/template_page.h"

#include <QString>

class DbSession;

// What each printing form sends to the printer, filled from the stored rows
// of one order after the form's commit. A payment kind other than 现金,
// 信用卡, 支票, 会员卡 and 签单 prints nothing (an empty print; a reprint
// refuses it). An order that cannot be printed (no such order, no rooms,
// more than seven rooms) throws Refused; a failed read or an unreadable
// amount throws DbError. The totals count every room, so none is dropped.
namespace TemplateFillers {

// The stored order cannot be printed as it stands. A DbError, so a form that
// shows every failure alike still does; a reprint tells it from a failed read.
class Refused : public DbError {
public:
    using DbError::DbError;
};

// The rows of `table` of one order (业务单编号) within `filter`, in table
// order; only `columns` when given.
Table openOrderRows(DbSession &session, const QString &table, qint64 order, Filter filter = {},
                    const QStringList &columns = {});

// The main window's captions at the time of printing.
struct PrintStamp {
    QString operatorCaption;   // its first 8 characters are printed
    QString dateCaption;
    QString timeCaption;
};

// Check-in confirmation: the check-in sheet, or three copies of the
// triple sheet for a signed-bill order.
TemplatePrint checkIn(DbSession &session, qint64 order, const PrintStamp &stamp);

// Add room: the check-in sheet of the whole order, or for a signed-bill
// order three passes of the added rooms over the triple sheet, in the
// rows after the `roomsBefore` check-in records the order had before.
TemplatePrint addRoom(DbSession &session, qint64 order, int roomsBefore, const PrintStamp &stamp);

// Prepayment top-up: the check-in sheet with the raised prepayment.
TemplatePrint topUp(DbSession &session, qint64 order, const PrintStamp &stamp);

// What the check-out form knows besides the stored rows.
struct CheckOutFigures {
    Amount prepaymentShown;   // P of the form
    Amount workListDue;       // D, the work list's total due
    bool settledOffCash = false;   // "客人未补款，挂账" or "客人未退款，呆账" applied
};

// Check-out of a whole order: the bill, or three signed-bill passes.
TemplatePrint checkOut(DbSession &session, qint64 order, const CheckOutFigures &figures, const PrintStamp &stamp);

// A reprint's pages and the guest they are printed for, read together so
// the question asked before printing names the guest on the pages.
struct Reprint {
    TemplatePrint pages;
    QString guest;
};

// Bill reprint, from the stored bill row and its settled room lines; the
// guest is the first line's by 打印位置. Besides the refusals above, a
// payment kind without a bill and a cash-kind bill without its stored
// 合计预收款 are refused.
Reprint billReprint(DbSession &session, qint64 order, const PrintStamp &stamp);

// Check-in sheet reprint, from the order's check-in records; the guest is
// the first record's in table order. A payment kind without a sheet is
// refused.
Reprint checkInSheetReprint(DbSession &session, qint64 order, const PrintStamp &stamp);

} // namespace TemplateFillers
