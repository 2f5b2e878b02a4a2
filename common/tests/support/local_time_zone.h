#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <ctime>

// Runs a scope under another local time zone and restores the one before.
class LocalTimeZone {
public:
    explicit LocalTimeZone(const char *zone) : hadZone_(qEnvironmentVariableIsSet("TZ")), previous_(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~LocalTimeZone()
    {
        if (hadZone_)
            qputenv("TZ", previous_);
        else
            qunsetenv("TZ");
        tzset();
    }
    LocalTimeZone(const LocalTimeZone &) = delete;
    LocalTimeZone &operator=(const LocalTimeZone &) = delete;

private:
    bool hadZone_;
    QByteArray previous_;
};
