#pragma once

#include "common/db/db_error.h"
#include "common/db/db_session.h"
#include "common/db/table.h"

#include <functional>
#include <string>

// The DbError text a step ends with, or an empty text when it succeeds.
inline std::string DbErrorText(const std::function<void()> &step)
{
    try {
        step();
    } catch (const DbError &e) {
        return e.what();
    }
    return {};
}

// One login-log row: the smallest write a test can count.
inline void AppendLoginRow(DbSession &session, const QString &name)
{
    Table t(session, "dljl");
    t.open();
    t.append();
    t.set("登录名", name);
    t.post();
}

inline int CountLoginRows(DbSession &session)
{
    return session.scalar("SELECT COUNT(*) FROM dljl").toInt();
}
