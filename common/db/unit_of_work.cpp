#include "common/db/unit_of_work.h"

#include "common/db/db_error.h"
#include "common/db/db_session.h"

UnitOfWork::UnitOfWork(DbSession &session, Access access)
    : session_(session), outer_(session.transactionDepth() == 0)
{
    if (outer_) {
        session_.beginOuter(access == Access::ReadOnlySnapshot);
        return;
    }
    // A write joined to a snapshot would fail on the server, or on SQLite
    // take its lock half-way through.
    if (access == Access::ReadWrite && session_.readOnly())
        throw DbError(QStringLiteral("只读事务中不能写入"));
    session_.enterNested();
}

UnitOfWork::~UnitOfWork()
{
    if (done_)
        return;
    if (outer_) {
        session_.rollbackOuter();
    } else {
        session_.markFailed();
        session_.leaveNested();
    }
}

void UnitOfWork::commit()
{
    if (done_)
        return;
    done_ = true;
    if (!outer_) {
        session_.leaveNested();
        return;
    }
    if (session_.failed()) {
        session_.rollbackOuter();
        throw DbError(QStringLiteral("事务中的一步未完成，已全部撤销"));
    }
    try {
        session_.commitOuter();
    } catch (...) {
        session_.rollbackOuter();
        throw;
    }
}

void UnitOfWork::readOneSnapshot()
{
    // SQLite's unit already holds the database's only write lock.
    if (outer_ && session_.engine() == DbEngine::Postgres)
        session_.exec(QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ"));
}
