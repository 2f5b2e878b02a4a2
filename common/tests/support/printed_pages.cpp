/*
 * Turns a printed grid into data that tests can check, by two routes. printBoth renders the grid
 * once to a PDF, whose bytes it keeps and whose pages it counts, and once to a TextRecorder as
 * large as the printer's page area. pdfPageTexts instead reads text back out of PDF bytes: it
 * splits them into numbered objects, goes from the page tree to each page's fonts and content, and
 * decodes the glyph codes. The helpers match patterns in the layout Qt writes and are no general
 * PDF parser. An object or entry that isn't found mostly ends as empty data, not as an error.
 */
#include "common/tests/support/printed_pages.h"

#include "common/ui/grid_print.h"

#include <QFile>
#include <QHash>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>

// When the PDF can't be opened the result keeps its defaults (0 pages, no texts) and `mediaBox` is
// left as it was.
Printed printBoth(const GridPrint &print, QString *mediaBox)
{
    // The directory is deleted with the PDF in it when this function returns, so the bytes have to
    // be read into `out.pdf` first.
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
    // The lookahead keeps the page tree's own "/Type /Pages" out of the count.
    for (auto it = QRegularExpression("/Type /Page(?!s)").globalMatch(text); it.hasNext(); it.next())
        ++out.pdfPages;
    if (mediaBox) {
        // Takes the first box only: "/MediaBox [0 0 595 842]" gives "0 0 595 842".
        const auto m = QRegularExpression(R"(/MediaBox \[([^\]]*)\])").match(text);
        *mediaBox = m.captured(1);
    }

    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    TextRecorder recorder(page.size().toSize());
    QPainter painter(&recorder);
    // The callback opens a new entry in the recorder's lists at each page break; without it the
    // texts of every page would run together in the first entry.
    print.render(painter, QRectF(QPointF(0, 0), page.size()), [&recorder] { recorder.newPage(); });
    painter.end();
    out.pages = recorder.pages;
    out.texts = recorder.texts;
    out.outlines = recorder.outlines;
    return out;
}

// First means first painted, not topmost. The result is a copy, so it outlives `texts`; nullopt
// when nothing matches.
std::optional<TextRecorder::Text> findText(const QList<TextRecorder::Text> &texts, const QString &fragment)
{
    for (const auto &t : texts)
        if (t.text.contains(fragment))
            return t;
    return std::nullopt;
}

namespace {

// The objects of a PDF by number, each from its "N 0 obj" line to the next.
QHash<int, QByteArray> pdfObjects(const QByteArray &pdf)
{
    // Only generation 0 is matched. The line break before the number is part of the match, so it
    // belongs to neither object.
    static const QRegularExpression header(QStringLiteral("(?:^|\n)(\\d+) 0 obj\n"));
    // Latin-1 keeps one character a byte, so offsets hold in both.
    const QString text = QString::fromLatin1(pdf);
    QHash<int, QByteArray> objects;
    int number = -1;
    qsizetype from = 0;
    for (auto it = header.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // An object ends where the next header starts, so it is stored one header late: object 5
        // goes in when "6 0 obj" is met. -1 means no header has been seen yet.
        if (number >= 0)
            objects.insert(number, pdf.mid(from, m.capturedStart() - from));
        number = m.captured(1).toInt();
        from = m.capturedEnd();
    }
    // No header follows the last object, so it takes the rest of the file, trailer included.
    if (number >= 0)
        objects.insert(number, pdf.mid(from));
    return objects;
}

// The object a dictionary entry "/Key N 0 R" points at, or -1.
int reference(const QByteArray &object, const QString &key)
{
    // "/Length 12 0 R" gives 12, while a direct "/Length 345" gives -1. No object has the number
    // -1, so looking it up yields an empty object and a chain of lookups can go on without checks.
    const QRegularExpression entry(QStringLiteral("/%1\\s+(\\d+) 0 R").arg(key));
    const QRegularExpressionMatch m = entry.match(QString::fromLatin1(object));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The data of a stream object, inflated where it is compressed.
QByteArray streamData(const QHash<int, QByteArray> &objects, const QByteArray &object)
{
    const qsizetype start = object.indexOf("stream\n");
    if (start < 0)
        return {};
    const QByteArray dictionary = object.left(start);
    qsizetype length = -1;
    // The length may stand in an object of its own, whose body reads like "345" and then "endobj";
    // only the first line counts. A length that can't be found becomes 0 and the data empty.
    const int lengthObject = reference(dictionary, QStringLiteral("Length"));
    if (lengthObject >= 0) {
        length = objects.value(lengthObject).trimmed().split('\n').value(0).toLongLong();
    } else {
        static const QRegularExpression direct(QStringLiteral("/Length\\s+(\\d+)"));
        length = direct.match(QString::fromLatin1(dictionary)).captured(1).toLongLong();
    }
    // The 7 skips "stream" and its line break. Cutting by length, not by searching for
    // "endstream", keeps binary data whole whatever bytes it holds.
    const QByteArray data = object.mid(start + 7, length);
    if (!dictionary.contains("/FlateDecode"))
        return data;
    // qUncompress wants the size ahead of the zlib data; it grows from a guess.
    QByteArray sized(4, '\0');
    // 1000 compressed bytes give a first guess of 9024. qUncompress reads these four bytes as
    // big-endian on every platform.
    qToBigEndian<quint32>(quint32(data.size() * 8 + 1024), sized.data());
    return qUncompress(sized + data);
}

// "<0041> <0042>" gives two arrays of two bytes each. An empty "<>" gives an empty array, so the
// strings after it keep their positions.
QList<QByteArray> hexStrings(const QByteArray &text)
{
    static const QRegularExpression hex(QStringLiteral("<([0-9A-Fa-f]*)>"));
    QList<QByteArray> found;
    for (auto it = hex.globalMatch(QString::fromLatin1(text)); it.hasNext();)
        found << QByteArray::fromHex(it.next().captured(1).toLatin1());
    return found;
}

// Big-endian: the bytes 4E 2D give 0x4E2D. The cast to quint8 matters where char is signed, since
// a byte from 0x80 up would otherwise set all the higher bits.
quint32 codeOf(const QByteArray &bytes)
{
    quint32 code = 0;
    for (char b : bytes)
        code = code << 8 | quint8(b);
    return code;
}

// Reads big-endian pairs, so a character beyond the 16-bit range arrives as its two surrogates. An
// odd byte at the end is dropped.
QString utf16(const QByteArray &bytes)
{
    QString text;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        text += QChar(char16_t(quint8(bytes[i]) << 8 | quint8(bytes[i + 1])));
    return text;
}

// A ToUnicode map: the characters of each two-byte code.
QHash<quint32, QString> toUnicode(const QByteArray &cmap)
{
    QHash<quint32, QString> map;
    // The sections span several lines, hence the dot option; the lazy match stops at the nearest
    // end word, so two sections aren't read as one.
    static const QRegularExpression chars(QStringLiteral("beginbfchar(.*?)endbfchar"),
                                          QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression ranges(QStringLiteral("beginbfrange(.*?)endbfrange"),
                                           QRegularExpression::DotMatchesEverythingOption);
    const QString text = QString::fromLatin1(cmap);
    for (auto it = chars.globalMatch(text); it.hasNext();) {
        const QList<QByteArray> pairs = hexStrings(it.next().captured(1).toLatin1());
        // Strings pair up as code and text: "<0003> <0041>" maps code 3 to "A".
        for (qsizetype i = 0; i + 1 < pairs.size(); i += 2)
            map.insert(codeOf(pairs[i]), utf16(pairs[i + 1]));
    }
    // "<first> <last> <target>" or "<first> <last> [<target> …]"
    static const QRegularExpression range(
        QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>\\s*(\\[[^\\]]*\\]|<[0-9A-Fa-f]+>)"));
    for (auto it = ranges.globalMatch(text); it.hasNext();) {
        const QString body = it.next().captured(1);
        for (auto r = range.globalMatch(body); r.hasNext();) {
            const QRegularExpressionMatch m = r.next();
            const quint32 first = m.captured(1).toUInt(nullptr, 16);
            const quint32 last = m.captured(2).toUInt(nullptr, 16);
            const QList<QByteArray> targets = hexStrings(m.captured(3).toLatin1());
            for (quint32 code = first; code <= last; ++code) {
                // In the list form each code has its own target, by its distance from `first`; a
                // list that is too short leaves the remaining codes with empty text.
                if (m.captured(3).startsWith(QLatin1Char('['))) {
                    map.insert(code, utf16(targets.value(qsizetype(code - first))));
                } else {
                    QByteArray target = targets.value(0);
                    // In the single form the target counts up with the code: "<0010> <0012>
                    // <4E00>" maps 0x10 to 4E00, 0x11 to 4E01 and 0x12 to 4E02. Only the last two
                    // bytes change, so any characters before them stay the same for the whole
                    // range.
                    const quint32 base = codeOf(target.right(2)) + (code - first);
                    target[target.size() - 2] = char(base >> 8);
                    target[target.size() - 1] = char(base);
                    map.insert(code, utf16(target));
                }
            }
        }
    }
    return map;
}

// The characters as the page shows them: Qt's maps give a glyph that an
// ideograph shares with a radical the radical's code, and the blank's glyph
// the tab's.
QString plain(const QString &text)
{
    QString out;
    for (QChar c : text) {
        if (c == QLatin1Char('\t'))
            out += QLatin1Char(' ');
        else if (c.unicode() >= 0x2F00 && c.unicode() <= 0x2FDF)
            out += QString(c).normalized(QString::NormalizationForm_KC);
        else
            out += c;
    }
    return out;
}

// The text runs of one page's content: the hex strings shown by Tj and TJ
// between BT and ET, decoded with the font set by Tf.
QString pageText(const QByteArray &content, const QHash<QString, QHash<quint32, QString>> &fonts)
{
    // Literal strings in parentheses are matched whole, so that words inside them aren't taken for
    // operators.
    static const QRegularExpression token(
        QStringLiteral("<[0-9A-Fa-f]*>|\\[|\\]|/[^\\s/\\[\\]<>()]+|\\((?:\\\\.|[^\\\\)])*\\)|[^\\s\\[\\]<>/()]+"));
    QStringList runs;
    QString run;
    QString font;
    // Operators other than Tf take names too, so a name becomes the font only once Tf follows it:
    // "/F7 12 Tf" selects F7.
    QString lastName;
    QList<QByteArray> shown;   // hex operands since the last operator
    bool inArray = false;
    for (auto it = token.globalMatch(QString::fromLatin1(content)); it.hasNext();) {
        const QString t = it.next().captured(0);
        if (t.startsWith(QLatin1Char('<'))) {
            shown << QByteArray::fromHex(t.mid(1, t.size() - 2).toLatin1());
        } else if (t.startsWith(QLatin1Char('/'))) {
            lastName = t.mid(1);
        } else if (t == QLatin1String("[")) {
            inArray = true;
        } else if (t == QLatin1String("]")) {
            // Operands come before their operator, so what is left here, being no number, string
            // or name, is the operator that uses them. In "[<00010002> -20 <0003>] TJ" the -20 is
            // skipped and TJ shows codes 1, 2 and 3.
            inArray = false;
        } else if (!inArray && !t.startsWith(QLatin1Char('(')) && !t.front().isDigit() && t.front() != QLatin1Char('-')
                   && t.front() != QLatin1Char('.')) {
            if (t == QLatin1String("Tf")) {
                font = lastName;
            } else if (t == QLatin1String("Tj") || t == QLatin1String("TJ")) {
                // A font or code without a mapping adds nothing to the run.
                const QHash<quint32, QString> map = fonts.value(font);
                for (const QByteArray &bytes : shown)
                    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
                        run += plain(map.value(codeOf(bytes.mid(i, 2))));
            } else if (t == QLatin1String("ET")) {
                runs << run;
                run.clear();
            }
            // Each operator uses up its operands, so hex strings given to another one never reach
            // a later Tj.
            shown.clear();
        }
    }
    return runs.join(QLatin1Char('\n'));
}

} // namespace

QStringList pdfPageTexts(const QByteArray &pdf)
{
    const QHash<int, QByteArray> objects = pdfObjects(pdf);
    QByteArray pageTree;
    // The hash has no fixed order, so page order comes from the tree's Kids list: "[3 0 R 9 0 R]"
    // makes object 3 the first page and object 9 the second.
    for (const QByteArray &object : objects)
        if (object.contains("/Type /Pages"))
            pageTree = object;
    static const QRegularExpression kids(QStringLiteral("/Kids\\s*\\[([^\\]]*)\\]"));
    static const QRegularExpression ref(QStringLiteral("(\\d+) 0 R"));
    static const QRegularExpression fontEntry(QStringLiteral("/(\\S+)\\s+(\\d+) 0 R"));
    static const QRegularExpression fontDictionary(QStringLiteral("/Font\\s*<<([^>]*)>>"));
    QStringList pages;
    const QString kidList = kids.match(QString::fromLatin1(pageTree)).captured(1);
    for (auto it = ref.globalMatch(kidList); it.hasNext();) {
        const QByteArray page = objects.value(it.next().captured(1).toInt());
        const QByteArray resources = objects.value(reference(page, QStringLiteral("Resources")));
        QHash<QString, QHash<quint32, QString>> fonts;
        const QString fontList = fontDictionary.match(QString::fromLatin1(resources)).captured(1);
        for (auto f = fontEntry.globalMatch(fontList); f.hasNext();) {
            const QRegularExpressionMatch m = f.next();
            const QByteArray font = objects.value(m.captured(2).toInt());
            const QByteArray cmap = objects.value(reference(font, QStringLiteral("ToUnicode")));
            // Keyed by the name without its slash, as pageText looks it up. A font without a
            // ToUnicode entry gets an empty map.
            fonts.insert(m.captured(1), toUnicode(streamData(objects, cmap)));
        }
        // A page without text still adds an empty string, so the index in the list stays the
        // page's index.
        pages << pageText(streamData(objects, objects.value(reference(page, QStringLiteral("Contents")))), fonts);
    }
    return pages;
}
