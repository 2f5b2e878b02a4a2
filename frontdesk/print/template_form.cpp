/*
 * Draws filled template pages onto paper, a preview or a PDF. texts_ holds the current text of
 * each text item per report; print() checks a whole job first, then gives the printer a callback
 * that resets texts_, loads one page's slots and renders it. Because the form is reused from page
 * to page, what it holds after printing is the last painted page. Failures travel as a message
 * string, empty for success, which PrintTemplatePages turns into a bool and a message to the user.
 */
#include "frontdesk/print/template_form.h"

#include "common/message_service.h"
#include "common/ui/chinese_look.h"
#include "common/ui/grid_print.h"
#include "frontdesk/print/template_printer.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>

using namespace PrintTemplates;

namespace {

constexpr double kMmPerInch = 25.4;

} // namespace

TQRLabelForm::TQRLabelForm()
{
    // Fills texts_ for the reports at once; render() uses texts_.at(), which throws for a report
    // without an entry.
    recreate();
}

void TQRLabelForm::recreate()
{
    // Dropping the old texts matters when a page with two rooms follows one with five: rows three
    // to five would otherwise still show.
    texts_.clear();
    for (TemplateReport report : allReports()) {
        auto &texts = texts_[report];
        for (const Item &item : layout(report).items)
            if (item.kind == ItemKind::Text)
                texts.insert(item.name, item.text);
    }
}

bool TQRLabelForm::setSlot(TemplateReport report, const QString &name, const QString &text)
{
    // Fixed captions are items too, but not writable, so a caller cannot overwrite them by name.
    const Item *item = findItem(report, name);
    if (!item || !item->writable)
        return false;
    texts_[report][name] = text;
    return true;
}

QString TQRLabelForm::slot(TemplateReport report, const QString &name) const
{
    const auto it = texts_.find(report);
    return it == texts_.end() ? QString() : it->second.value(name);
}

QFont TQRLabelForm::font(Face face, qreal pointSize, bool bold)
{
    QFont f = ChineseFont(face == Face::Song ? ChineseFace::Serif : ChineseFace::Sans, pointSize);
    f.setBold(bold);
    return f;
}

void TQRLabelForm::render(TemplateReport report, QPainter &painter, const QRectF &paper) const
{
    // Device units per layout unit. A paper rectangle twice as wide as the layout gives 2, and
    // positions, line widths and fonts follow it.
    const double scale = paper.width() / (kPaperWidthMm / kMmPerInch * kUnitsPerInch);
    // Points are resolved at the device's resolution; a sheet drawn smaller
    // or larger than the device's own scale takes its fonts along.
    const double deviceDpi = painter.device() ? painter.device()->logicalDpiY() : kUnitsPerInch;
    // Comes to 1 when a layout inch is drawn as one device inch, and to 0.5 for a sheet drawn at
    // half that size.
    const double fontScale = scale * kUnitsPerInch / deviceDpi;
    const double rightEdge = paper.right() - kMarginMm / kMmPerInch * kUnitsPerInch * scale;
    const auto at = [&](double x, double y) { return paper.topLeft() + QPointF(x * scale, y * scale); };
    const auto &texts = texts_.at(report);
    const Layout &l = layout(report);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Texts first, each on white; the rules go over them so a tall line of
    // text never hides a rule.
    constexpr int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextIncludeTrailingSpaces;
    for (const Item &item : l.items) {
        if (item.kind != ItemKind::Text)
            continue;
        const QString text = texts.value(item.name);
        // An unfilled slot is skipped altogether, so it paints no white patch.
        if (text.isEmpty())
            continue;
        const QFont f = font(item.face, item.pointSize * fontScale, item.bold);
        painter.setFont(f);
        const QPointF origin = at(item.x, item.y);
        // Sized to its text, growing to the right; wrapped at the margin.
        const QRectF room(origin, QSizeF(std::max(1.0, rightEdge - origin.x()), paper.height()));
        // Measured with the same font, device and flags as drawText below; if they differed, the
        // white patch and the line breaks would not fit the text.
        const QRectF box = QFontMetricsF(f, painter.device()).boundingRect(room, flags, text);
        painter.fillRect(box, Qt::white);
        painter.setPen(Qt::black);
        painter.drawText(box, flags, text);
    }
    for (const Item &item : l.items) {
        if (item.kind == ItemKind::Text)
            continue;
        QPen pen(Qt::black, item.pen * scale, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        const QRectF box(at(item.x, item.y), QSizeF(item.width * scale, item.height * scale));
        switch (item.kind) {
        case ItemKind::HorizontalLine:
            // A rule runs through the middle of its item's box, so the box's height does not
            // change its thickness; the pen alone does.
            painter.drawLine(QLineF(box.left(), box.center().y(), box.right(), box.center().y()));
            break;
        case ItemKind::VerticalLine:
            painter.drawLine(QLineF(box.center().x(), box.top(), box.center().x(), box.bottom()));
            break;
        case ItemKind::Box:
            painter.drawRect(box);
            break;
        case ItemKind::Text:
            break;
        }
    }
    painter.restore();
}

QString TQRLabelForm::print(const TemplatePrint &pages, TemplatePrinter &printer, const QString &orderNumber,
                            QWidget *previewParent)
{
    // Nothing to print counts as success, since the empty string means no failure.
    if (pages.empty())
        return {};
    // A filler that names a slot the report lacks would lose that value.
    for (const TemplatePage &page : pages)
        for (auto it = page.slotTexts.cbegin(); it != page.slotTexts.cend(); ++it) {
            // Checked for the whole job before the printer starts, so a bad name cannot stop it
            // halfway. The callback below ignores setSlot's result because of this check.
            const Item *item = findItem(page.report, it.key());
            if (!item || !item->writable)
                return QStringLiteral("打印失败：%1 没有 %2").arg(layout(page.report).name, it.key());
        }

    TemplatePrinter::Job job;
    job.title = layout(pages.front().report).title;
    job.orderNumber = orderNumber;
    job.pages = int(pages.size());
    // Holds `this` and `pages` by reference, so the job must not be painted after this function
    // has returned.
    job.paint = [this, &pages](int index, QPainter &painter, const QRectF &paper) {
        const TemplatePage &page = pages[size_t(index)];
        // Starting from the blank layout makes a page independent of the one painted before it, so
        // pages may be painted in any order or more than once.
        recreate();
        for (auto it = page.slotTexts.cbegin(); it != page.slotTexts.cend(); ++it)
            setSlot(page.report, it.key(), it.value());
        render(page.report, painter, paper);
    };
    return previewParent ? printer.preview(job, previewParent) : printer.print(job);
}

QString TQRLabelForm::print(const TemplatePage &page, TemplatePrinter &printer, const QString &orderNumber,
                            QWidget *previewParent)
{
    return print(TemplatePrint{page}, printer, orderNumber, previewParent);
}

bool PrintTemplatePages(const TemplatePrint &pages, const Clock &clock, const QString &pdfFolder,
                        const QString &orderNumber, MessageService &messages)
{
    TemplatePrinter printer(clock, pdfFolder.isEmpty() ? TemplatePrinter::defaultPdfFolder() : pdfFolder);
    TQRLabelForm templates;
    // The printer and the form are local and live until after the notice, which still needs
    // lastPdf().
    const QString failure = templates.print(pages, printer, orderNumber);
    if (!failure.isEmpty()) {
        messages.information(failure);
        return false;
    }
    // The person expected paper.
    if (!printer.lastPdf().isEmpty())
        messages.notice(PrintedToPdfNotice(printer.lastPdf()));
    return true;
}
