#pragma once

#include <QString>
#include <optional>

// The local ID-card region list sfz.mdb (table sfz: BM code, DQ name),
// opened read-only beside the program.
class RegionLookup {
public:
    static inline const QString kDefaultFile = QStringLiteral("sfz.mdb");

    explicit RegionLookup(const QString &file = kDefaultFile);
    ~RegionLookup();
    RegionLookup(const RegionLookup &) = delete;
    RegionLookup &operator=(const RegionLookup &) = delete;

    // False when the file could not be opened; errorText() says why.
    bool isAvailable() const { return available_; }
    QString errorText() const { return error_; }

    // The region of an ID number being typed: only for a resident ID card
    // and only when exactly the six code characters are typed.
    std::optional<QString> regionFor(const QString &idType, const QString &typedNumber) const;

private:
    QString connectionName_;
    bool available_ = false;
    QString error_;
};
