#pragma once

#include "common/money/cash_ledger.h"
#include "common/text/text_formats.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>

class Clock;
class DbSession;
class LocalSettings;
class MessageService;

// Shown by every step that needs the server when it cannot be reached.
inline const QString kNotConnected = QStringLiteral("未连接到服务器数据库，请检查本机的数据库连接设置。");

// The four status captions of a program's main window: business date and time,
// operator and role. Forms stamp their records from them.
class StatusCaptions : public QObject {
    Q_OBJECT
public:
    QString date() const { return date_; }
    QString time() const { return time_; }
    QString operatorCaption() const { return operator_; }
    QString role() const { return role_; }
    // The operator as records store it.
    QString operatorStamp() const { return TextFormats::operatorStamp(operator_); }
    // What a posting or log row is stamped with: the captions as shown now.
    CashStamp stamp() const { return {date_, time_, operator_}; }

    void setDate(const QString &text);
    void setTime(const QString &text);
    void setOperatorCaption(const QString &text);
    void setRole(const QString &text);

signals:
    void changed();

private:
    QString date_;
    QString time_;
    QString operator_ = QStringLiteral("操作员");
    QString role_ = QStringLiteral("权限");
};

// The business "now": the date caption and the time caption read as one
// date-time. The clock stands in only while the captions hold none (before
// the first login).
QDateTime BusinessNow(const StatusCaptions &captions, const Clock &clock);

// What every program's forms share: connections, clock, messages and the
// status captions. The session is null while the server cannot be reached;
// steps that need it ask ConnectedServer.
struct ProgramContext {
    DbSession *server = nullptr;
    LocalSettings *localSettings = nullptr;
    const Clock *clock = nullptr;
    MessageService *messages = nullptr;
    StatusCaptions *captions = nullptr;
    // Set by the program: tries the connection again, filling in server and
    // localSettings, or shows why it failed.
    std::function<void()> reconnect;
};

// The server session for a step that needs it. Without one (the server was
// down when the program started), the connection is tried again, so the
// program works as soon as the server does; null, after the person was told
// why, when it still fails.
DbSession *ConnectedServer(ProgramContext &context);
