#pragma once

#include <QString>
#include <optional>

// Secrets of this workstation's user (the server password), kept in a file
// only that user can read, outside the working directory.
// Location: $HOTEL_SECRETS_FILE, else $XDG_CONFIG_HOME/hotel-suite/secrets.json,
// else ~/.config/hotel-suite/secrets.json. A file that others may read or
// write, or that is not a JSON object, is a DbError naming its path.
class SecretStore {
public:
    SecretStore();
    explicit SecretStore(const QString &filePath);

    QString filePath() const { return path_; }
    std::optional<QString> get(const QString &key) const;
    void put(const QString &key, const QString &value);
    void remove(const QString &key);

    // The key under which a server login's password is kept; blanks around
    // the server name do not count.
    static QString serverPasswordKey(const QString &serverName, const QString &databaseName,
                                     const QString &loginUser);

private:
    QString path_;
};
