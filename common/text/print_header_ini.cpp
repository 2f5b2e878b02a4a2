#include "common/text/print_header_ini.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

namespace {

// Room for ".ini" and a save file's suffix within a 255-byte file name.
constexpr int kMaxNameBytes = 200;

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
    const int close = t.lastIndexOf(QLatin1Char(']'));
    if (close < 1)
        return false;
    *name = t.mid(1, close - 1);
    return true;
}

bool keyLine(const QString &line, QString *key, QString *value)
{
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

QStringList readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // fromUtf8 drops a byte-order mark.
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (QString &line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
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
    if (breaks(value) || breaks(title) || breaks(key)) {
        fail(error, QStringLiteral("an ini title, key or value is one line"));
        return false;
    }
    const QString path = filePath(title);
    // A link placed in the folder would carry the write elsewhere.
    if (QFileInfo(path).isSymLink()) {
        fail(error, path + QStringLiteral(" is a link"));
        return false;
    }
    if (!QDir().mkpath(folder_)) {
        fail(error, QStringLiteral("cannot create ") + folder_);
        return false;
    }

    QStringList lines = readLines(path);
    const QString entry = key + QLatin1Char('=') + storedValue(value);
    int sectionAt = -1;
    int insertAt = -1;
    bool written = false;
    for (int i = 0; i < lines.size() && !written; ++i) {
        QString name, k, v;
        if (sectionName(lines[i], &name)) {
            if (sectionAt >= 0)
                break;
            if (sameSection(name, title))
                sectionAt = insertAt = i + 1;
        } else if (sectionAt >= 0 && keyLine(lines[i], &k, &v)) {
            if (sameKey(k, key)) {
                lines[i] = entry;
                written = true;
            }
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

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        fail(error, file.errorString());
        return false;
    }
    file.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    if (!file.commit()) {
        fail(error, file.errorString());
        return false;
    }
    return true;
}
