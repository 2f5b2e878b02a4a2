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

// The connection was lost at COMMIT: the server may have saved the
// transaction before the loss, or not. A caller that reports failures
// ("nothing was written, do it again") lets this one pass to its form,
// which says the outcome is unknown (see common/ui/committing_step.h).
class CommitOutcomeUnknown : public DbError {
public:
    // Followed by the driver's reason.
    static inline const QString kMessage =
        QStringLiteral("与服务器数据库的连接在提交时断开，无法确定本次操作是否已保存，请刷新核对后再操作。原因: ");
    explicit CommitOutcomeUnknown(const QString &reason) : DbError(kMessage + reason) {}
};
