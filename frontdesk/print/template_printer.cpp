/*
 * Runs one print job, either straight away or through Qt's preview dialog. Both entries open a
 * high-resolution QPrinter, let preparePrinter choose between the default printer and a PDF and
 * set the paper, and then have paint draw the pages. Errors travel back as message texts, with an
 * empty text meaning success. lastPdf_ is state shared between jobs: each job clears it first,
 * sets it once a PDF path is chosen, and clears it again when direct printing fails or a preview
 * leaves no file.
 */
#include "frontdesk/print/template_printer.h"

#include "common/clock.h"
#include "common/ui/grid_print.h"
#include "frontdesk/print/print_templates.h"

#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

QString failed(const QString &reason)
{
    qWarning("TemplatePrinter: %s", qUtf8Printable(reason));
    return QStringLiteral("打印失败：") + reason;
}

} // namespace

TemplatePrinter::TemplatePrinter(const Clock &clock, const QString &pdfFolder)
    : clock_(clock), pdfFolder_(pdfFolder)
{
}

QString TemplatePrinter::defaultPdfFolder()
{
    return QDir::current().filePath(QStringLiteral("print"));
}

bool TemplatePrinter::printsToPdf() const
{
    return pdfOnly_ || QPrinterInfo::defaultPrinter().isNull();
}

bool TemplatePrinter::preparePage(QPrinter &printer)
{
    using namespace PrintTemplates;
    const QPageSize paper(QSizeF(kPaperWidthMm, kPaperHeightMm), QPageSize::Millimeter, QStringLiteral("Template"),
                          QPageSize::ExactMatch);
    const QPageLayout page(paper, QPageLayout::Portrait, QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                           QPageLayout::Millimeter);
    printer.setCopyCount(1);
    printer.setPageLayout(page);
    // A printer may raise the margins to what it can reach; positions are
    // measured from the sheet's corner, so only the sheet itself must hold.
    return printer.pageLayout().pageSize().isEquivalentTo(paper);
}

QRectF TemplatePrinter::paperRect(const QPrinter &printer)
{
    // A painter on a printer starts at the printable area, inside the margins.
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    // Shifts the sheet so that the printable area's corner is the origin. With the sheet at (0, 0)
    // and the printable area at (100, 100), the result starts at (-100, -100).
    return paper.translated(-page.topLeft());
}

QString TemplatePrinter::preparePrinter(QPrinter &printer, const Job &job)
{
    // Cleared before the first possible failure, so that a failed job never reports the PDF of the
    // job before it.
    lastPdf_.clear();
    printer.setDocName(job.title);
    if (printsToPdf()) {
        if (!QDir().mkpath(pdfFolder_))
            return failed(QStringLiteral("无法建立文件夹 ") + pdfFolder_);
        // Title "旅客入住登记单" and order "30001" give "旅客入住登记单-30001"; an empty order number adds no
        // hyphen.
        QString name = job.title;
        if (!job.orderNumber.isEmpty())
            name += QLatin1Char('-') + job.orderNumber;
        const QString path = NewPdfPath(pdfFolder_, name, clock_.now());
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        lastPdf_ = path;
    }
    // Comes after the output format is chosen, so that the paper is checked against the printer or
    // PDF output really used.
    if (!preparePage(printer))
        return failed(QStringLiteral("打印机不接受 %1 × %2 毫米的纸张")
                          .arg(PrintTemplates::kPaperWidthMm)
                          .arg(PrintTemplates::kPaperHeightMm));
    return {};
}

QString TemplatePrinter::paint(QPrinter &printer, const Job &job)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return failed(QStringLiteral("打印机 %1 无法开始打印").arg(printer.printerName()));
    const QRectF paper = paperRect(printer);
    for (int i = 0; i < job.pages; ++i) {
        // begin() has already opened the first page, so three pages need only two page breaks.
        if (i > 0 && !printer.newPage()) {
            painter.end();
            return failed(QStringLiteral("打印机 %1 无法换页").arg(printer.printerName()));
        }
        job.paint(i, painter, paper);
    }
    // Output can still fail while the job is being closed, so both the result of end() and the
    // printer's state count.
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        return failed(QStringLiteral("打印机 %1 出错").arg(printer.printerName()));
    return {};
}

QString TemplatePrinter::print(const Job &job)
{
    QPrinter printer(QPrinter::HighResolution);
    if (QString error = preparePrinter(printer, job); !error.isEmpty())
        return error;
    QString error = paint(printer, job);
    if (!error.isEmpty())
        lastPdf_.clear();
    return error;
}

QString TemplatePrinter::preview(const Job &job, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    if (QString error = preparePrinter(printer, job); !error.isEmpty())
        return error;
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(job.title);
    QString error;
    // The dialog asks for a painting whenever it refreshes the preview and again when the user
    // prints. Each run overwrites `error`, so the message returned is that of the last painting.
    // Capturing by reference works because exec() blocks until the dialog closes.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&job, &error](QPrinter *p) { error = paint(*p, job); });
    dialog.exec();
    // Closed without printing: nothing was written.
    if (!lastPdf_.isEmpty() && !QFileInfo::exists(lastPdf_))
        lastPdf_.clear();
    return error;
}
