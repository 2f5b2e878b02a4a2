#pragma once

#include "common/text/print_header_ini.h"
#include "common/ui/record_query_form.h"

struct FrontDeskContext;

// The write-off statistics: the cash-ledger rows that came from a write-off
// or from a change of a written-off amount, over a span of days, printed
// with the span in the page header.
class TForm47 : public RecordQueryForm {
    Q_OBJECT
public:
    // The report title; also names the print-header file and its section.
    static inline const QString kTitle = QStringLiteral("签单呆账挂账核销日统计表");

    // `iniFolder`: where the print-header file lives (tests give their own).
    static RecordQueryDescription Description(const QString &iniFolder = PrintHeaderIni::programFolder());
    // The six ledger kinds a query lists. Kept out of the description's
    // standing condition: on show the form lists the whole ledger.
    static Filter Kinds();
    // The page-header centre for a span: the spaced title, four blanks, then
    // both days joined by "----".
    static QString HeaderCentre(const QDate &from, const QDate &to);

    TForm47(DbSession &session, FrontDeskContext &context, QWidget *parent = nullptr,
            const QString &iniFolder = PrintHeaderIni::programFolder());

    // The picked days' write-off rows, in ledger order.
    void runQuery() override;
    // Writes the picked span into the print-header file (its folder created
    // when missing); false, with the reason shown, when it cannot.
    bool writeHeader();
    // The header first, so the print never shows an earlier span.
    void printPreview() override;

private:
    FrontDeskContext &context_;
};
