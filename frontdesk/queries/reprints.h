#pragma once

#include "common/money/cash_ledger.h"
#include "frontdesk/print/template_page.h"

#include <QString>
#include <functional>

class DbSession;

// What the reprint log (bdyjlk) calls the two documents in 补打印类别.
enum class ReprintDocument { Bill, CheckInSheet };

namespace ReprintMessage {
inline const QString kBillNotFound = QStringLiteral("在已结算业务单库中无此业务单编号客人,请重新输入!");
inline const QString kSheetNotFound = QStringLiteral("在入住记录中无此业务单编号客人,请重新输入!");
// Followed by the order number; shown before the passes over the three sheets.
inline const QString kLoadSignedSheets =
    QStringLiteral("      此业务单为签单客户,请装入旅客入住时所打印的三联单后按OK按钮!                         "
                   "提示:该业务单编号为:");
inline const QString kLogFailed = QStringLiteral("补打印记录写入失败,本次补打印未能记录!");
} // namespace ReprintMessage

// "结账单" or "入住单".
QString ReprintKindName(ReprintDocument document);

// A reprint made ready before the person is asked: the order found, the
// guest the question names and the pages to print.
struct PreparedReprint {
    enum class Outcome {
        Ready,
        NotFound,   // no such order: the form's not-found message
        Refused,    // found, but it cannot be printed (no room lines, more rooms than a sheet has rows,
                    // a payment way without the document, a bill without its stored prepayment)
    };
    Outcome outcome = Outcome::Ready;
    QString message;   // what to show when not Ready
    ReprintDocument document = ReprintDocument::Bill;
    qint64 order = 0;
    QString guest;
    TemplatePrint pages;
    // The pages go over the three sheets of a signed-bill order's set,
    // which the person loads first.
    bool overSignedSheets = false;
};

// The stored bill row (ywdzk) and its settled room lines (tfzk), filled on
// the bill or the signed-bill passes. Throws DbError when reading fails.
PreparedReprint PrepareBillReprint(DbSession &session, qint64 order, const CashStamp &stamp);
// The order's check-in records (rzjl), the first by ID standing for the
// order, filled on the check-in sheet or the triple-sheet copies.
PreparedReprint PrepareCheckInSheetReprint(DbSession &session, qint64 order, const CashStamp &stamp);

// "是否确定补打印客人结账单?    业务单编号: … 客人姓名: …" and the sheet's twin.
QString ReprintQuestion(const PreparedReprint &reprint);

// Appends the log row in one unit of work. Throws DbError, having written
// nothing, when it fails.
void LogReprint(DbSession &session, ReprintDocument document, qint64 order, const QString &reason,
                const CashStamp &stamp);

// What a form does around the stored data: ask, tell, print.
struct ReprintSteps {
    std::function<bool(const QString &question)> confirm;   // true for Yes
    std::function<void(const QString &message)> tell;
    std::function<bool(const TemplatePrint &pages, qint64 order)> print;   // true when printed
    // What the log row is stamped with, asked for when it is written; unset,
    // the stamp the reprint started with.
    std::function<CashStamp()> stamp;
};

struct ReprintResult {
    enum class Outcome {
        NotFound,
        Refused,
        Declined,         // No: nothing printed or logged
        PrintFailed,      // the print step told why; nothing logged
        Logged,
        LogFailed,        // printed, but not recorded
    };
    Outcome outcome = Outcome::Logged;
    QString message;   // what is left to show; empty when nothing is
};

// One reprint: the order is found and filled, the person asked, the pages
// printed, then the log row written. A log that fails after printing is
// reported, not lost. Throws DbError when the stored rows cannot be read.
ReprintResult ReprintBill(DbSession &session, qint64 order, const QString &reason, const CashStamp &stamp,
                          const ReprintSteps &steps);
ReprintResult ReprintCheckInSheet(DbSession &session, qint64 order, const QString &reason, const CashStamp &stamp,
                                  const ReprintSteps &steps);
