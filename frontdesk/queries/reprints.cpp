/*
 * Carries a reprint from an order number to its log row. A Prepare function checks that the order
 * exists and has a template filler build the pages; the shared reprint() then either returns the
 * reason there is nothing to print, or asks, prints and logs, in that order. Dialogues and
 * printing come in through the ReprintSteps callbacks, of which `confirm`, `tell` and `print` are
 * called without a check and only `stamp` may be left unset.
 */
#include "frontdesk/queries/reprints.h"

#include "common/db/db_error.h"
#include "common/db/table.h"
#include "common/db/unit_of_work.h"
#include "common/text/text_formats.h"
#include "frontdesk/print/template_fillers.h"

namespace {

const QString kOrder = QStringLiteral("业务单编号");

TemplateFillers::PrintStamp printStamp(const CashStamp &stamp)
{
    // The pages get the operator caption as it is, whereas LogReprint passes it through
    // operatorStamp first.
    return {stamp.operatorCaption, stamp.date, stamp.time};
}

bool hasOrderRows(DbSession &session, const QString &table, qint64 order)
{
    return !TemplateFillers::openOrderRows(session, table, order, {}, {kOrder}).isEmpty();
}

// The pages and their guest, or the filler's reason why there are none to
// print. A failed read is not a reason: it reaches the form as a failure.
void fill(PreparedReprint &reprint, const std::function<TemplateFillers::Reprint()> &filler)
{
    // The filler's result is complete before anything is assigned, so a refusal leaves the pages
    // and the guest empty.
    try {
        TemplateFillers::Reprint filled = filler();
        reprint.pages = std::move(filled.pages);
        reprint.guest = filled.guest;
    } catch (const TemplateFillers::Refused &e) {
        reprint.outcome = PreparedReprint::Outcome::Refused;
        reprint.message = e.text();
        return;
    }
    // The first page alone decides. The test for an empty list must come first, since front() on
    // an empty container is undefined.
    reprint.overSignedSheets =
        !reprint.pages.empty() && reprint.pages.front().report == TemplateReport::SignedBill;
}

ReprintResult reprint(DbSession &session, const PreparedReprint &prepared, const QString &reason,
                      const CashStamp &stamp, const ReprintSteps &steps)
{
    using Outcome = ReprintResult::Outcome;
    // Both failed outcomes end here, before the question, so nobody is asked to confirm a reprint
    // that has no pages.
    switch (prepared.outcome) {
    case PreparedReprint::Outcome::NotFound:
        return {Outcome::NotFound, prepared.message};
    case PreparedReprint::Outcome::Refused:
        return {Outcome::Refused, prepared.message};
    case PreparedReprint::Outcome::Ready:
        break;
    }
    if (!steps.confirm(ReprintQuestion(prepared)))
        return {Outcome::Declined, {}};
    // Between the Yes and the printing, so that the sheets can be loaded before the first page
    // goes out.
    if (prepared.overSignedSheets)
        steps.tell(ReprintMessage::kLoadSignedSheets + QString::number(prepared.order));
    // Returning here keeps a print that reported failure out of the log.
    if (!steps.print(prepared.pages, prepared.order))
        return {Outcome::PrintFailed, {}};
    // Only the log write is guarded. The pages are already printed by now, so a DbError becomes a
    // LogFailed result rather than an exception that would read as a reprint that never took
    // place.
    try {
        // The captions as they are now: the person may have waited at the
        // question.
        LogReprint(session, prepared.document, prepared.order, reason, steps.stamp ? steps.stamp() : stamp);
    } catch (const DbError &error) {
        return {Outcome::LogFailed, FailureMessage(error, ReprintMessage::kLogFailed)};
    }
    return {Outcome::Logged, {}};
}

} // namespace

QString ReprintKindName(ReprintDocument document)
{
    return document == ReprintDocument::Bill ? QStringLiteral("结账单") : QStringLiteral("入住单");
}

PreparedReprint PrepareBillReprint(DbSession &session, qint64 order, const CashStamp &stamp)
{
    PreparedReprint r;
    r.document = ReprintDocument::Bill;
    r.order = order;
    // Checked before filling, so an unknown number gets its own message instead of a filler's
    // refusal. The outcome otherwise stays Ready unless fill() changes it.
    if (!hasOrderRows(session, QStringLiteral("ywdzk"), order)) {
        r.outcome = PreparedReprint::Outcome::NotFound;
        r.message = ReprintMessage::kBillNotFound;
        return r;
    }
    fill(r, [&] { return TemplateFillers::billReprint(session, order, printStamp(stamp)); });
    return r;
}

PreparedReprint PrepareCheckInSheetReprint(DbSession &session, qint64 order, const CashStamp &stamp)
{
    PreparedReprint r;
    r.document = ReprintDocument::CheckInSheet;
    r.order = order;
    // The lookup uses rzjl, not ywdzk, so a number that has no bill can still have a check-in
    // sheet.
    if (!hasOrderRows(session, QStringLiteral("rzjl"), order)) {
        r.outcome = PreparedReprint::Outcome::NotFound;
        r.message = ReprintMessage::kSheetNotFound;
        return r;
    }
    fill(r, [&] { return TemplateFillers::checkInSheetReprint(session, order, printStamp(stamp)); });
    return r;
}

QString ReprintQuestion(const PreparedReprint &reprint)
{
    // One arg() call with three values replaces all the places in a single pass, so a guest name
    // that happens to contain "%1" is left alone; chained calls could substitute into it.
    return QStringLiteral("是否确定补打印客人%1?    业务单编号: %2  客人姓名: %3")
        .arg(ReprintKindName(reprint.document), QString::number(reprint.order), reprint.guest);
}

void LogReprint(DbSession &session, ReprintDocument document, qint64 order, const QString &reason,
                const CashStamp &stamp)
{
    // An exception from any step below leaves before commit(), so no partly filled row is
    // committed.
    UnitOfWork work(session);
    Table log(session, QStringLiteral("bdyjlk"));
    log.openForAppend({QStringLiteral("补打印业务单号")});
    log.append();
    log.set(QStringLiteral("补打印日期"), stamp.date);
    log.set(QStringLiteral("补打印时间"), stamp.time);
    log.set(QStringLiteral("补打印类别"), ReprintKindName(document));
    log.set(QStringLiteral("补打印操作员"), TextFormats::operatorStamp(stamp.operatorCaption));
    log.set(QStringLiteral("补打印业务单号"), QString::number(order));
    log.set(QStringLiteral("补打印原因"), reason);
    log.post();
    work.commit();
}

ReprintResult ReprintBill(DbSession &session, qint64 order, const QString &reason, const CashStamp &stamp,
                          const ReprintSteps &steps)
{
    // The preparation runs before reprint() is entered, so a failed read reaches the caller as an
    // exception and no step has been called.
    return reprint(session, PrepareBillReprint(session, order, stamp), reason, stamp, steps);
}

ReprintResult ReprintCheckInSheet(DbSession &session, qint64 order, const QString &reason, const CashStamp &stamp,
                                  const ReprintSteps &steps)
{
    return reprint(session, PrepareCheckInSheetReprint(session, order, stamp), reason, stamp, steps);
}
