#pragma once

#include <QString>
#include <stdexcept>

// A failed statement, connection or transaction. The text names the step
// and carries the driver's message; it never holds bound values.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};
