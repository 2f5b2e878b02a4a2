#pragma once

#include <QString>

// The print-header files: one UTF-8 ini file per report title in a folder
// ("ini" under the program's directory), section = the title. Written by hand
// rather than through QSettings, which percent-encodes Chinese section names
// so that a person editing the file could not read them.
class PrintHeaderIni {
public:
    static inline const QString kHeaderCenter = QStringLiteral("HeaderCenter");

    explicit PrintHeaderIni(const QString &folder);
    // "ini" beside the running program.
    static QString programFolder();

    // The file a title's settings live in: always directly inside the folder,
    // whatever separators or dots the title holds.
    QString filePath(const QString &title) const;

    // Empty when the file, the section or the key is missing.
    QString value(const QString &title, const QString &key) const;
    // Keeps the file's other sections, keys and comments. False with a reason
    // in `error` when the folder or file cannot be written or the value holds
    // a line break.
    bool setValue(const QString &title, const QString &key, const QString &value, QString *error = nullptr) const;

    QString headerCenter(const QString &title) const { return value(title, kHeaderCenter); }
    bool setHeaderCenter(const QString &title, const QString &text, QString *error = nullptr) const
    {
        return setValue(title, kHeaderCenter, text, error);
    }

private:
    QString folder_;
};
