/*
 * Looks up and changes single settings in small ini texts, reading the file afresh on each call.
 * filePath turns the title into a file name, readLines splits the content, and sectionName and
 * keyLine sort the lines for both value and setValue. storedValue adds the quotes that keyLine
 * takes off, so the two must change together. setValue edits the lines in memory and replaces the
 * file only at the end, so a refusal leaves the old content in place.
 */
#include "common/text/print_header_ini.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringList>

namespace {

// Room for ".ini" and a save file's suffix within a 255-byte file name.
constexpr int kMaxNameBytes = 200;

// Different titles can give one stem: "a/b" and "a:b" both become "a_b". The section name inside
// the file still tells their settings apart.
QString safeFileStem(const QString &title)
{
    QString stem;
    for (const QChar c : title.trimmed()) {
        const bool unsafe = c.unicode() < 0x20 || c == QLatin1Char('/') || c == QLatin1Char('\\')
            || QStringLiteral(":*?\"<>|").contains(c);
        stem += unsafe ? QLatin1Char('_') : c;
    }
    // A leading dot would hide the file; "." and ".." must not name a folder.
    while (stem.startsWith(QLatin1Char('.')))
        stem[0] = QLatin1Char('_');
    // Counts UTF-8 bytes, not characters: 100 Chinese characters of three bytes each are cut to
    // 66, or 198 bytes. A surrogate pair goes as a whole, since half of one is not valid text.
    while (stem.toUtf8().size() > kMaxNameBytes)
        stem.chop(stem.size() >= 2 && stem.at(stem.size() - 1).isLowSurrogate() ? 2 : 1);
    return stem.isEmpty() ? QStringLiteral("_") : stem;
}

// "[name]" gives name; anything else gives nothing.
bool sectionName(const QString &line, QString *name)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return false;
    // The last bracket closes the name, so "[a[1]]" gives "a[1]" and a title may itself hold
    // brackets.
    const int close = t.lastIndexOf(QLatin1Char(']'));
    if (close < 1)
        return false;
    *name = t.mid(1, close - 1);
    return true;
}

bool keyLine(const QString &line, QString *key, QString *value)
{
    // Splits at the first equals sign: "a=b=c" is key "a" with value "b=c".
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq < 0 || line.trimmed().startsWith(QLatin1Char(';')))
        return false;
    *key = line.left(eq).trimmed();
    QString v = line.mid(eq + 1).trimmed();
    // Quotes keep leading and trailing blanks of a value.
    if (v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"')))
        v = v.mid(1, v.size() - 2);
    *value = v;
    return true;
}

// Adds quotes where keyLine would otherwise trim outer blanks or strip a pair that belongs to the
// value. A value already in quotes is stored with two pairs, and reading takes one off.
QString storedValue(const QString &value)
{
    const bool padded = !value.isEmpty() && (value.front().isSpace() || value.back().isSpace());
    const bool quoted = value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"'));
    return padded || quoted ? QLatin1Char('"') + value + QLatin1Char('"') : value;
}

bool sameSection(const QString &a, const QString &b)
{
    return a.trimmed() == b.trimmed();
}

bool sameKey(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// `utf8` (when given) tells whether the file, if any, is UTF-8 text: one saved
// in another encoding by hand must not be rewritten from a garbled reading.
QStringList readLines(const QString &path, bool *utf8 = nullptr)
{
    // A file that does not exist yet counts as UTF-8 with no lines, which lets setValue create it.
    if (utf8)
        *utf8 = true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The decoder drops a byte-order mark.
    QStringDecoder decode(QStringDecoder::Utf8);
    const QString text = decode(file.readAll());
    if (utf8)
        *utf8 = !decode.hasError();
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    // The newline that ends the file leaves an empty last piece; if kept, it would add a blank
    // line at each rewrite.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
}

} // namespace

PrintHeaderIni::PrintHeaderIni(const QString &folder) : folder_(folder) {}

QString PrintHeaderIni::programFolder()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("ini"));
}

QString PrintHeaderIni::filePath(const QString &title) const
{
    return QDir(folder_).filePath(safeFileStem(title) + QStringLiteral(".ini"));
}

QString PrintHeaderIni::value(const QString &title, const QString &key) const
{
    bool inSection = false;
    for (const QString &line : readLines(filePath(title))) {
        QString name, k, v;
        if (sectionName(line, &name))
            inSection = sameSection(name, title);
        else if (inSection && keyLine(line, &k, &v) && sameKey(k, key))
            return v;
    }
    return {};
}

bool PrintHeaderIni::setValue(const QString &title, const QString &key, const QString &value, QString *error) const
{
    const auto breaks = [](const QString &t) { return t.contains(QLatin1Char('\n')) || t.contains(QLatin1Char('\r')); };
    // A line break would split the entry, and its rest would be read back as separate lines.
    if (breaks(value) || breaks(title) || breaks(key)) {
        fail(error, QStringLiteral("打印页眉的标题、键和值都只能是一行"));
        return false;
    }
    const QString path = filePath(title);
    // A link placed in the folder would carry the write elsewhere.
    if (QFileInfo(path).isSymLink()) {
        fail(error, QStringLiteral("%1 是一个链接，未写入").arg(path));
        return false;
    }
    if (!QDir().mkpath(folder_)) {
        fail(error, QStringLiteral("无法创建文件夹 %1").arg(folder_));
        return false;
    }

    bool utf8 = true;
    QStringList lines = readLines(path, &utf8);
    if (!utf8) {
        fail(error, QStringLiteral("%1 不是 UTF-8 文本，未改写").arg(path));
        return false;
    }
    const QString entry = key + QLatin1Char('=') + storedValue(value);
    int sectionAt = -1;
    int insertAt = -1;
    bool written = false;
    for (int i = 0; i < lines.size() && !written; ++i) {
        QString name, k, v;
        if (sectionName(lines[i], &name)) {
            // The next header ends the title's section, so only the first section of that name is
            // edited.
            if (sectionAt >= 0)
                break;
            if (sameSection(name, title))
                sectionAt = insertAt = i + 1;
        } else if (sectionAt >= 0 && keyLine(lines[i], &k, &v)) {
            if (sameKey(k, key)) {
                lines[i] = entry;
                written = true;
            }
            // A new entry goes after the last key line, above blank lines or comments that close
            // the section: with "[T]", "a=1" and an empty line it is inserted at index 2.
            insertAt = i + 1;
        }
    }
    if (!written) {
        if (sectionAt < 0) {
            if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
                lines << QString();
            lines << QLatin1Char('[') + title + QLatin1Char(']') << entry;
        } else {
            lines.insert(insertAt, entry);
        }
    }

    // QSaveFile writes to a temporary file that replaces the old one in commit, which also reports
    // an earlier failed write.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        fail(error, QStringLiteral("无法写入 %1：%2").arg(path, file.errorString()));
        return false;
    }
    file.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    if (!file.commit()) {
        fail(error, QStringLiteral("无法写入 %1：%2").arg(path, file.errorString()));
        return false;
    }
    return true;
}
