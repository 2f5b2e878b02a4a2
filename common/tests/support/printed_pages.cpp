#include "common/tests/support/printed_pages.h"

#include "common/ui/grid_print.h"

#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

Printed printBoth(const GridPrint &print, QString *mediaBox)
{
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("grid.pdf")));
    print.render(printer);

    Printed out;
    QFile pdf(printer.outputFileName());
    if (!pdf.open(QIODevice::ReadOnly))
        return out;
    out.pdf = pdf.readAll();
    const QString text = QString::fromLatin1(out.pdf);
    for (auto it = QRegularExpression("/Type /Page(?!s)").globalMatch(text); it.hasNext(); it.next())
        ++out.pdfPages;
    if (mediaBox) {
        const auto m = QRegularExpression(R"(/MediaBox \[([^\]]*)\])").match(text);
        *mediaBox = m.captured(1);
    }

    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    TextRecorder recorder(page.size().toSize());
    QPainter painter(&recorder);
    print.render(painter, QRectF(QPointF(0, 0), page.size()), [&recorder] { recorder.newPage(); });
    painter.end();
    out.pages = recorder.pages;
    out.texts = recorder.texts;
    out.outlines = recorder.outlines;
    return out;
}

std::optional<TextRecorder::Text> findText(const QList<TextRecorder::Text> &texts, const QString &fragment)
{
    for (const auto &t : texts)
        if (t.text.contains(fragment))
            return t;
    return std::nullopt;
}
