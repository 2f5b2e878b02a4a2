#pragma once

#include "frontdesk/print/print_templates.h"
#include "frontdesk/print/template_page.h"

#include <QFont>
#include <QHash>
#include <QRectF>
#include <QString>
#include <map>

class Clock;
class MessageService;
class QPainter;
class QWidget;
class TemplatePrinter;

// The template form: the five reports with the texts of their items, drawn
// straight onto a printer. Never shown; the program keeps one and re-creates
// it whenever a printing form opens.
class TQRLabelForm {
public:
    TQRLabelForm();

    // Every text back to its design (blank slots, copy mark "一" "存" "根",
    // balance caption "退 款：").
    void recreate();
    // False, changing nothing, for a name that is not a writable text of the
    // report.
    bool setSlot(TemplateReport report, const QString &name, const QString &text);
    // The text an item of the report prints; a null text for no such item.
    QString slot(TemplateReport report, const QString &name) const;

    // Paints the report's one page; `paper` is the whole sheet in the
    // painter's coordinates, which the layout's 1/96 inch units are scaled to.
    void render(TemplateReport report, QPainter &painter, const QRectF &paper) const;

    // One printing action: each page starts from the design texts, takes its
    // slots and is printed. Returns an empty text or the message saying why
    // the action stopped; `orderNumber` names the PDF where there is no
    // printer. With `previewParent` the pages go to Qt's print preview.
    QString print(const TemplatePrint &pages, TemplatePrinter &printer, const QString &orderNumber = {},
                  QWidget *previewParent = nullptr);
    QString print(const TemplatePage &page, TemplatePrinter &printer, const QString &orderNumber = {},
                  QWidget *previewParent = nullptr);

    // The installed face for a design font: "宋体" → the CJK serif face,
    // Arial → the CJK sans face (its Latin letters stand in for Arial's, and
    // the labels mix both scripts), at `pointSize` points.
    static QFont font(PrintTemplates::Face face, qreal pointSize, bool bold);

private:
    std::map<TemplateReport, QHash<QString, QString>> texts_;
};

// Prints the pages with a fresh template form, to the printer or, without
// one, to a PDF in `pdfFolder` (the default folder when empty) named after
// the order, with a notice naming the file; shows why printing stopped, if
// it did. True when it did not.
bool PrintTemplatePages(const TemplatePrint &pages, const Clock &clock, const QString &pdfFolder,
                        const QString &orderNumber, MessageService &messages);
