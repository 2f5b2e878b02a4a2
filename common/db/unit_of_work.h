#pragma once

class DbSession;

// One transaction: rolls back in its destructor unless committed. A unit of
// work opened inside another joins it; if the inner one is abandoned the
// outer one can no longer commit.
class UnitOfWork {
public:
    // ReadOnlySnapshot: every read sees the database as it was at the unit's
    // first statement, and no write lock is taken, so other workstations
    // commit meanwhile (REPEATABLE READ READ ONLY on PostgreSQL, a deferred
    // read transaction on SQLite). Inside another unit it joins that one.
    enum class Access { ReadWrite, ReadOnlySnapshot };

    explicit UnitOfWork(DbSession &session, Access access = Access::ReadWrite);
    ~UnitOfWork();
    UnitOfWork(const UnitOfWork &) = delete;
    UnitOfWork &operator=(const UnitOfWork &) = delete;

    void commit();
    // Called before the unit's first statement: all its reads see the
    // database as it was at that first statement, so figures read in two
    // statements agree. An inner unit keeps what its outer one sees.
    void readOneSnapshot();

private:
    DbSession &session_;
    bool outer_;
    bool done_ = false;
};
