#pragma once

#include <QHash>
#include <QString>
#include <vector>

// The five one-page documents of the front desk's template form.
enum class TemplateReport {
    CheckInSheet = 1,    // QuickRep1
    Bill = 2,            // QuickRep2
    TripleSheet = 3,  // QuickRep3
    SignedBill = 4,      // QuickRep4, printed over the triple sheet
    AddRoomSheet = 5,    // QuickRep5, printed over the triple sheet
};

// One printed page: a report of a freshly made template with these slots
// written (slot name such as "QRLabel16" → text). Slots not named print
// their design text.
struct TemplatePage {
    TemplateReport report;
    // Not named "slots": Qt defines that word away as a keyword macro.
    QHash<QString, QString> slotTexts;
};

// What one printing action sends to the printer, in order (the three
// copies or passes of a triple set are three pages).
using TemplatePrint = std::vector<TemplatePage>;
