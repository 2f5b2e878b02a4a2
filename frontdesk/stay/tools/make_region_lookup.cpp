// Builds the local ID-card region file (table sfz: BM, DQ) from the
// tab-separated code list kept in the repository.
//   make_region_lookup <regions.tsv> <sfz.mdb>
#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

#include <cstdio>

namespace {

// Returns the exit status, so a caller can print the message and set the status in one expression.
int fail(const QString &message)
{
    std::fprintf(stderr, "make_region_lookup: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return fail(QStringLiteral("usage: make_region_lookup <regions.tsv> <sfz.mdb>"));

    QFile source(args[1]);
    if (!source.open(QIODevice::ReadOnly | QIODevice::Text))
        return fail(QStringLiteral("cannot read %1").arg(args[1]));

    // Written beside the target and renamed, so a failed run leaves no
    // half-built file for the build to take as done.
    const QString target = args[2];
    const QString partial = target + QStringLiteral(".part");
    // A leftover from an earlier run would already hold the table, and CREATE TABLE would then
    // fail.
    QFile::remove(partial);
    int status = 0;
    {
        // The inner block ends the lives of db and query before removeDatabase() runs. Qt wants no
        // object to use a connection when its name is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("out"));
        db.setDatabaseName(partial);
        if (!db.open())
            return fail(db.lastError().text());
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("CREATE TABLE \"sfz\" (\"BM\" TEXT PRIMARY KEY, \"DQ\" TEXT NOT NULL)")) ||
            !db.transaction())
            return fail(query.lastError().text());
        // Prepared once and run for each line inside one transaction, so SQLite commits once and
        // not per row. BM is the primary key, so a repeated code fails its insert and stops the
        // run.
        query.prepare(QStringLiteral("INSERT INTO \"sfz\" (\"BM\", \"DQ\") VALUES (?, ?)"));
        QTextStream in(&source);
        int lineNumber = 0;
        while (!in.atEnd() && status == 0) {
            const QString line = in.readLine();
            // Counted before blank and # lines are skipped, so the number in a message matches the
            // line in an editor.
            ++lineNumber;
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            const QStringList fields = line.split(QLatin1Char('\t'));
            // A second tab on the line gives three fields and is refused, as is a line without a
            // tab.
            if (fields.size() != 2 || fields[0].size() != 6) {
                status = fail(QStringLiteral("%1:%2: expected a six-digit code, a tab and a name").arg(args[1]).arg(lineNumber));
                break;
            }
            // Values bind by position, so the code must come before the name, as in the INSERT.
            query.addBindValue(fields[0]);
            query.addBindValue(fields[1]);
            if (!query.exec())
                status = fail(QStringLiteral("%1:%2: %3").arg(args[1]).arg(lineNumber).arg(query.lastError().text()));
        }
        if (status == 0 && !db.commit())
            status = fail(db.lastError().text());
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("out"));
    if (status != 0) {
        QFile::remove(partial);
        return status;
    }
    // QFile::rename() does not overwrite, so the old target has to go first. This point is reached
    // only after a commit, so a bad source line leaves the previous target in place.
    QFile::remove(target);
    if (!QFile::rename(partial, target))
        return fail(QStringLiteral("cannot write %1").arg(target));
    return 0;
}
