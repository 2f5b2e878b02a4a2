/*
 * Creates or replaces the server database's contents, and finds or repairs stay records in it.
 * Both initialisers check the password before touching a table and commit as their last step, so
 * an exception leaves before the commit. ReplaceWithInitialDatabase only clears the way and leaves
 * the building to InitialiseServerDatabase. StaysLeftOpen only reads, while FillStayLinks corrects
 * rows with SQL updates under one commit.
 */
#include "setup/database_setup.h"

#include "common/db/db_error.h"
#include "common/security/operator_password.h"
#include "common/security/operator_roles.h"
#include "common/db/schema.h"
#include "common/db/server_connection.h"
#include "common/db/table.h"
#include "common/db/unit_of_work.h"
#include "common/text/text_formats.h"

#include <QSqlQuery>

// The initialisers and the password dialog share this check, so the dialog cannot accept what an
// initialiser would refuse. A password of exactly kMaxPasswordLength characters passes.
void CheckInitialAdminPassword(const QString &password)
{
    if (password.isEmpty())
        throw DbError(QStringLiteral("系统管理员的初始密码不能为空"));
    // A longer one could never be typed into the login box.
    if (password.size() > kMaxPasswordLength)
        throw DbError(QStringLiteral("系统管理员的初始密码不能超过 %1 个字符").arg(kMaxPasswordLength));
}

// Also runs inside the unit of work of ReplaceWithInitialDatabase, so it must not rely on being
// the outermost one.
void InitialiseServerDatabase(DbSession &session, const QString &adminPassword)
{
    CheckInitialAdminPassword(adminPassword);
    UnitOfWork work(session);
    CreateServerSchema(session);
    // An older database may keep ledger rows without a balance; postings
    // cannot go on from them, so they are reported rather than carried on.
    ApplyRequiredColumns(session, QStringLiteral("dqxjk"));
    Table operators(session, QStringLiteral("czyglk"));
    operators.setFilter(Filter::equals(QStringLiteral("用户名"), QStringLiteral("admin")));
    operators.open();
    // An existing admin row is left alone, password and permissions included; adminPassword is
    // then checked but not stored.
    if (operators.isEmpty()) {
        operators.append();
        operators.set(QStringLiteral("用户名"), QStringLiteral("admin"));
        operators.set(QStringLiteral("姓名"), QStringLiteral("admin"));
        operators.set(QStringLiteral("密码"), HashOperatorPassword(adminPassword));
        operators.set(QStringLiteral("权限"), OperatorRoles::kSystemAdmin);
        // Dereferenced without a test, so kSystemAdmin must keep having default flags.
        const OperatorRoles::Flags flags = *OperatorRoles::DefaultFlags(OperatorRoles::kSystemAdmin);
        // Columns count from 1 and the array from 0: FlagColumn(1) takes flags[0], and the last
        // column takes flags[kFlagCount - 1].
        for (int i = 1; i <= OperatorRoles::kFlagCount; ++i)
            operators.set(OperatorRoles::FlagColumn(i), flags[i - 1]);
        operators.post();
    }
    work.commit();
}

void ReplaceWithInitialDatabase(DbSession &session, const QString &adminPassword)
{
    // Checked again further down, but here it stops a bad password before the first table is
    // dropped.
    CheckInitialAdminPassword(adminPassword);
    UnitOfWork work(session);
    if (HoldsForeignTables(session))
        throw DbError(QStringLiteral("数据库中已有其他系统的数据表，未初始化"));
    // Worked out before the loop, so it describes the database as found; a table that is not there
    // must not be dropped, as that would fail.
    const QStringList missing = MissingServerTables(ReachableTables(session));
    for (const TableDef &table : ServerTables()) {
        if (!missing.contains(table.name))
            session.exec(QStringLiteral("DROP TABLE %1").arg(SqlTable(table.name)));
    }
    InitialiseServerDatabase(session, adminPassword);
    work.commit();
}

// Walks the history rows carrying the open mark and looks up each one's in-house row with a query
// of its own; rows without a match are returned.
std::vector<StayLeftOpen> StaysLeftOpen(DbSession &session)
{
    const QString order = QStringLiteral("业务单编号");
    const QString room = QStringLiteral("所开房间号");
    const QString startDate = QStringLiteral("开房日期");
    const QString startTime = QStringLiteral("开房时间");
    Table history(session, QStringLiteral("rzjl"));
    history.setColumns({order, room, startDate, startTime});
    history.setFilter(Filter::equals(QStringLiteral("退房时间"), *TextFormats::parseDateTime(TextFormats::kOpenStayMark)));
    history.setSort({{QStringLiteral("ID"), true}});
    history.open();
    std::vector<StayLeftOpen> left;
    for (bool more = history.first(); more; more = history.next()) {
        // The in-house row of this very stay: the order may hold the room
        // again, a later stay with a start of its own.
        Table inHouse(session, QStringLiteral("krrzk"));
        // One column is enough, as only the presence of a row counts. Suppose order 7 held room
        // 301 twice and the first stay was left open: the in-house row of the second has another
        // start, does not match, and the first is reported.
        inHouse.setColumns({order});
        inHouse.setFilter(Filter::equals(order, history.integer(order))
                              .andEquals(room, history.text(room))
                              .andEquals(startDate, history.text(startDate))
                              .andEquals(startTime, history.text(startTime)));
        inHouse.open();
        if (inHouse.isEmpty())
            left.push_back({history.id(), history.integer(order), history.text(room), history.text(startDate),
                            history.text(startTime)});
    }
    return left;
}

// Works in two steps, settled goods first and then the two line tables, and adds up the rows each
// update changed.
int FillStayLinks(DbSession &session)
{
    UnitOfWork work(session);
    const QString order = QStringLiteral("业务单编号");
    // Gives table.column. The subqueries compare columns of the same name, such as 业务单编号, in the
    // inner and the updated table, so a bare name would be ambiguous or mean the inner one.
    const auto col = [](const QString &table, const QString &column) {
        return SqlTable(table) + QLatin1Char('.') + SqlColumn(table, column);
    };
    const QString goods = QStringLiteral("spxfzk");
    const QString settled = QStringLiteral("tfzk");
    const QString lineId = QStringLiteral("结算房间ID");
    const QString settledOfRoom = QStringLiteral("FROM %1 WHERE %2 = %3 AND %4 = %5")
                                      .arg(SqlTable(settled), col(settled, order), col(goods, order),
                                           col(settled, QStringLiteral("房间号")), col(goods, QStringLiteral("消费房间号")));
    // The count decides: with one settled line for the order and room, MIN is simply that line's
    // ID. With none or two the condition fails and the link stays NULL, since there is no single
    // answer.
    int filled = session
                     .exec(QStringLiteral("UPDATE %1 SET %2 = (SELECT MIN(%3) %4) WHERE %2 IS NULL "
                                          "AND (SELECT COUNT(*) %4) = 1")
                               .arg(SqlTable(goods), SqlColumn(goods, lineId), col(settled, QStringLiteral("ID")),
                                    settledOfRoom))
                     .numRowsAffected();

    const QString inHouse = QStringLiteral("krrzk");
    const QString startDate = QStringLiteral("开房日期");
    const QString startTime = QStringLiteral("开房时间");
    for (const QString &lines : {QStringLiteral("shlsk"), QStringLiteral("splsk")}) {
        const QString stayOfRoom = QStringLiteral("FROM %1 WHERE %2 = %3 AND %4 = %5")
                                       .arg(SqlTable(inHouse), col(inHouse, order), col(lines, order),
                                            col(inHouse, QStringLiteral("所开房间号")),
                                            col(lines, QStringLiteral("房间号")));
        // EXISTS skips lines whose stay is no longer in house, which would otherwise get NULL as
        // their start. NOT EXISTS skips lines that already agree, so a second run changes and
        // counts nothing here. A line with a NULL start equals no stay and is filled as well.
        // Takes for granted at most one krrzk row per order and room.
        filled += session
                      .exec(QStringLiteral("UPDATE %1 SET %2 = (SELECT %3 %6), %4 = (SELECT %5 %6) "
                                           "WHERE EXISTS (SELECT 1 %6) "
                                           "AND NOT EXISTS (SELECT 1 %6 AND %3 = %7 AND %5 = %8)")
                                .arg(SqlTable(lines), SqlColumn(lines, startDate), col(inHouse, startDate),
                                     SqlColumn(lines, startTime), col(inHouse, startTime), stayOfRoom,
                                     col(lines, startDate), col(lines, startTime)))
                      .numRowsAffected();
    }
    work.commit();
    return filled;
}
