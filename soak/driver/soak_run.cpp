/*
 * Runs a soak both as the driver and as each of its desks. RunSoak prepares the hotel, then starts
 * the same program once per desk, and each of those processes lands in RunSoakWorker, which draws
 * operations until a shared end time. The two sides talk through files and exit codes: a desk
 * prints tab-separated lines to its log, and the driver polls process states, restarts desks and
 * injects faults meanwhile. Once the desks are done, the logs are added up by TallyDeskLog, the
 * invariants are checked on a new connection, and SoakTallyFaults helps decide whether the run
 * failed.
 */
#include "soak/driver/soak_run.h"

#include "common/db/db_error.h"
#include "common/db/db_session.h"
#include "common/db/local_settings.h"
#include "common/db/server_connection.h"
#include "common/security/secret_store.h"
#include "soak/checker/invariant_checks.h"
#include "soak/driver/soak_mix.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <map>
#include <memory>
#include <ostream>
#include <random>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>
#include <vector>

namespace {

// Doubles as a worker's exit code and RunSoak's own return value. The driver reads it back from a
// desk's process to tell a failed connection, which it answers with a restart, from other bad
// ends.
constexpr int kCannotConnect = 3;
const QString kDeskApplicationName = QStringLiteral("hotel-soak-desk");
// The board refresh a desk does when it (re)starts: counted apart from the
// mix's board refreshes, which a restart would otherwise make look busy.
const QString kDeskStart = QStringLiteral("desk start");

// The driver, each desk and the final checks call this separately, so none of them shares a
// connection with another.
ServerConnection Connect(const QString &directory)
{
    const QDir dir(directory);
    const LocalSettings settings(dir.filePath(QString::fromLatin1(LocalSettings::kFileName)));
    return OpenServerConnection(settings, SecretStore(), dir.path());
}

// One line per operation: kind, end, message; tabs and line breaks of a
// driver's message become blanks.
QString Flat(QString text)
{
    return text.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

// These words are a contract: TallyDeskLog, SoakTallyFaults and the report in RunSoak look them up
// as plain text, so a changed word here must change there too.
const char *EndName(SoakStep::End end)
{
    switch (end) {
    case SoakStep::End::Done:
        return "done";
    case SoakStep::End::Failed:
        return "failed";
    case SoakStep::End::Unexpected:
        return "unexpected";
    case SoakStep::End::Nothing:
        return "nothing";
    }
    // Reached for a value outside the enum; it then counts as unexpected and fails the run instead
    // of passing unnoticed.
    return "unexpected";
}

// Writes the four fields that TallyDeskLog splits apart again. Message and cause go through Flat
// because a stray tab would add a field and a line break would cut the record in two.
void PrintStep(const SoakStep &step)
{
    const QByteArray line = (step.kind + QLatin1Char('\t') + QLatin1String(EndName(step.end)) + QLatin1Char('\t')
                             + Flat(step.message) + QLatin1Char('\t') + Flat(step.cause) + QLatin1Char('\n'))
                                .toUtf8();
    // One write per line, so a desk killed mid-operation leaves whole lines.
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    // Standard output goes to a file here and would be buffered in blocks; without the flush a
    // kill would also lose operations that had already finished.
    std::fflush(stdout);
}

// A desk's process and how it stands.
struct Desk {
    // Stays the same over restarts and names the desk's log files. It counts from 0, while printed
    // messages show index + 1.
    int index = 0;
    // Goes up by one at each restart and feeds WorkerSeed, so a restarted desk does not repeat the
    // operations of its previous run.
    int generation = 0;
    std::unique_ptr<QProcess> process;
    // Set when the driver itself sends the kill, so that the resulting crash exit is not held
    // against the desk.
    bool killed = false;
};

} // namespace

void TallyDeskLog(const QString &path, SoakTally &tally)
{
    QFile file(path);
    // A log that cannot be opened adds nothing to the tally and raises no error here.
    if (!file.open(QIODevice::ReadOnly))
        return;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine());
        if (!line.endsWith(QLatin1Char('\n')))
            break;   // the desk was killed while writing it
        const QStringList parts = line.chopped(1).split(QLatin1Char('\t'));
        // A line without exactly four fields is skipped before the count, so tally.lines equals
        // the sum over byKind.
        if (parts.size() != 4)
            continue;
        const QString &kind = parts.at(0);
        ++tally.lines;
        ++tally.byKind[kind][parts.at(1)];
        if (parts.at(1) == QLatin1String("failed"))
            ++tally.failures[kind + QStringLiteral(": ") + parts.at(2)];
        else if (parts.at(1) == QLatin1String("unexpected"))
            ++tally.unexpected[kind + QStringLiteral(": ") + parts.at(2)];
        // Read from the cause field, not from the message, so the wording a form shows does not
        // matter.
        if (parts.at(3) == QLatin1String("deadlock"))
            ++tally.deadlocks[kind];
    }
}

// Works on the tally alone, apart from the two server fault arguments, so it can be tested without
// running a soak.
QStringList SoakTallyFaults(const SoakTally &tally, bool serverFaults, int endedConnections)
{
    QStringList faults;
    if (!tally.unexpected.empty())
        faults << QStringLiteral("operations ended with a message no desk shows");
    int done = 0;
    for (const auto &[kind, ends] : tally.byKind) {
        // Uses find because the tally is const; an end that was not logged counts as 0.
        const auto count = [&ends](const char *end) {
            const auto found = ends.find(QLatin1String(end));
            return found == ends.end() ? 0 : found->second;
        };
        // A desk's start is no operation of the mix.
        if (kind != kDeskStart)
            done += count("done");
        // A kind that only ever failed hides a fault behind its messages.
        if (count("done") == 0 && count("failed") + count("unexpected") > 0)
            faults << QStringLiteral("%1: tried, never done").arg(kind);
    }
    if (done == 0)
        faults << QStringLiteral("no operation done");
    if (serverFaults && endedConnections == 0)
        faults << QStringLiteral("no server connection ended");
    return faults;
}

// The same three inputs give the same seed, which is what makes a replay possible. The arithmetic
// wraps at 64 bits on purpose. For index 0 and generation 0 the start value is the seed plus one
// of each constant; a restart adds the second constant once more.
quint64 WorkerSeed(quint64 seed, int index, int generation)
{
    // splitmix64 over the three, so neighbouring desks draw unrelated mixes.
    quint64 z = seed + 0x9e3779b97f4a7c15ULL * quint64(index + 1) + 0xbf58476d1ce4e5b9ULL * quint64(generation + 1);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

int RunSoakWorker(const SoakOptions &options, int index, int generation, qint64 untilMs)
{
    // A desk outlives no soak: it goes when the soak that started it goes.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The driver may have died before the prctl call took effect, and then no signal would come. A
    // parent of process 1 shows that this has happened.
    if (getppid() == 1)
        return 0;
    std::unique_ptr<DbSession> session;
    try {
        // Moves just the session out of the temporary; the rest of the ServerConnection is gone
        // when this statement ends.
        session = std::move(Connect(options.directory).session);
    } catch (const DbError &error) {
        std::fprintf(stderr, "desk %d cannot connect: %s\n", index + 1, error.what());
        return kCannotConnect;
    }
    SoakWorkstation desk(*session, options.hotel, index, WorkerSeed(options.seed, index, generation), options.kinds);
    try {
        desk.recover();
        PrintStep({kDeskStart, SoakStep::End::Done, {}, {}});
    } catch (const std::exception &error) {
        // The empty form text makes the step show the error's own message. The desk carries on
        // with the mix after a failed start.
        PrintStep(FailedStep(kDeskStart, error, {}));
    }
    // The time is checked between operations, so one begun just before the end still runs to
    // completion and the desk finishes a little late.
    while (QDateTime::currentMSecsSinceEpoch() < untilMs)
        PrintStep(desk.runOne());
    return 0;
}

int RunSoak(const QString &program, const SoakOptions &options, std::ostream &out)
{
    // Killed with whatever started it (a test that timed out), so no soak
    // goes on writing into a database nobody watches.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // Kept apart from deskEnds: these processes did not start, so they have no exit code to judge.
    // A single one fails the run.
    int deskStartFailures = 0;
    ServerConnection server;
    try {
        server = Connect(options.directory);
        PrepareSoakHotel(*server.session, options.hotel);
    } catch (const DbError &error) {
        out << "cannot prepare the soak: " << error.what() << "\n";
        return kCannotConnect;
    }
    const bool postgres = server.session->engine() == DbEngine::Postgres;
    QTemporaryDir logs;
    // An absolute time, taken after the hotel is prepared, so preparation does not eat into the
    // run. Restarted desks get the same value and stop with the others.
    const qint64 untilMs = QDateTime::currentMSecsSinceEpoch() + qint64(options.seconds) * 1000;
    // Desks are numbered from 0, so index -1 gives the faults a seed input that no desk shares;
    // its index term is 0.
    std::mt19937_64 faultRandom(WorkerSeed(options.seed, -1, 0));
    auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(faultRandom); };

    std::vector<Desk> desks(size_t(options.hotel.workstations));
    int restarts = 0;
    int killedDesks = 0;
    int endedConnections = 0;
    std::map<QString, int> deskEnds;   // how desks ended other than at their time or by a kill
    // Serves first starts and restarts alike. A restart replaces the finished QProcess with a new
    // one, which also drops its "seen" property.
    auto start = [&](Desk &desk) {
        desk.process = std::make_unique<QProcess>();
        desk.process->setProgram(program);
        // Passes the soak's own seed; the worker derives its personal one from seed, index and
        // generation.
        QStringList arguments{options.directory, QStringLiteral("--worker"), QString::number(desk.index),
                              QStringLiteral("--generation"), QString::number(desk.generation),
                              QStringLiteral("--until"), QString::number(untilMs), QStringLiteral("--seed"),
                              QString::number(options.seed), QStringLiteral("--workers"),
                              QString::number(options.hotel.workstations), QStringLiteral("--rooms"),
                              QString::number(options.hotel.rooms)};
        if (!options.kinds.isEmpty())
            arguments << QStringLiteral("--kinds") << options.kinds.join(QLatin1Char(','));
        desk.process->setArguments(arguments);
        // Named on the server, so the faults end the desks' connections only.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGAPPNAME"), kDeskApplicationName);
        desk.process->setProcessEnvironment(env);
        // Append lets the successive runs of one desk share a log; the default mode would truncate
        // it at each restart and lose the earlier operations.
        desk.process->setStandardOutputFile(logs.filePath(QStringLiteral("desk%1.log").arg(desk.index)),
                                            QIODevice::Append);
        desk.process->setStandardErrorFile(logs.filePath(QStringLiteral("desk%1.err").arg(desk.index)),
                                           QIODevice::Append);
        desk.killed = false;
        desk.process->start();
        if (!desk.process->waitForStarted()) {
            out << "desk " << desk.index + 1 << " could not start: " << desk.process->errorString().toStdString() << "\n";
            ++deskStartFailures;
        }
    };
    for (size_t i = 0; i < desks.size(); ++i) {
        desks[i].index = int(i);
        start(desks[i]);
    }

    qint64 nextFault = QDateTime::currentMSecsSinceEpoch() + between(300, 1200);
    for (;;) {
        // There is no running event loop, and QProcess needs its events handled to notice that a
        // desk has ended.
        QCoreApplication::processEvents();
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        bool running = false;
        for (Desk &desk : desks) {
            if (desk.process->state() != QProcess::NotRunning) {
                running = true;
                continue;
            }
            // An ended process stays in the list while the loop keeps polling, so this mark makes
            // sure its end is counted once.
            if (!desk.process->property("seen").toBool()) {
                desk.process->setProperty("seen", true);
                const bool byUs = desk.killed;
                if (!byUs && !(desk.process->exitStatus() == QProcess::NormalExit && desk.process->exitCode() == 0))
                    ++deskEnds[desk.process->exitStatus() == QProcess::CrashExit
                                   ? QStringLiteral("crashed")
                                   : QStringLiteral("exit code %1").arg(desk.process->exitCode())];
                const bool cannotConnect =
                    desk.process->exitStatus() == QProcess::NormalExit && desk.process->exitCode() == kCannotConnect;
                // Desks that were killed or could not connect come back, unless less than a second
                // is left. One that crashed or exited otherwise stays down, and one that could not
                // connect is also counted in deskEnds.
                if ((byUs || cannotConnect) && now < untilMs - 1000) {
                    ++desk.generation;
                    ++restarts;
                    start(desk);
                    running = true;
                }
            }
        }
        // If the desks all end early, the loop still waits for the end time before it moves on to
        // the checks.
        if (!running && now >= untilMs)
            break;
        if (now > untilMs + 120000) {
            out << "desks still running two minutes after their time: killed\n";
            for (Desk &desk : desks)
                if (desk.process->state() != QProcess::NotRunning)
                    desk.process->kill();
            ++deskEnds[QStringLiteral("hung")];
            break;
        }
        if (options.faults && now >= nextFault && now < untilMs - 1000) {
            nextFault = now + between(300, 1200);
            // On the embedded database the first condition is false, so each fault there is a desk
            // kill; on PostgreSQL the two sorts are about equally likely.
            if (postgres && between(0, 1) == 0) {
                try {
                    QSqlQuery q = server.session->exec(
                        QStringLiteral("SELECT pid FROM pg_stat_activity WHERE datname = current_database() "
                                       "AND application_name = ? ORDER BY pid"),
                        {kDeskApplicationName});
                    std::vector<qint64> pids;
                    while (server.session->next(q))
                        pids.push_back(q.value(0).toLongLong());
                    if (!pids.empty()) {
                        const qint64 pid = pids.at(size_t(between(0, int(pids.size()) - 1)));
                        // Checked again in the same statement: a pid freed meanwhile
                        // may already be another session's.
                        if (server.session
                                ->scalar(QStringLiteral("SELECT COUNT(*) FILTER (WHERE pg_terminate_backend(pid)) "
                                                        "FROM pg_stat_activity WHERE pid = ? "
                                                        "AND application_name = ? AND datname = current_database()"),
                                         {pid, kDeskApplicationName})
                                .toInt() > 0)
                            ++endedConnections;
                    }
                } catch (const DbError &error) {
                    out << "fault: cannot end a connection: " << error.what() << "\n";
                }
            } else {
                Desk &desk = desks.at(size_t(between(0, int(desks.size()) - 1)));
                // A fault that draws a desk not running at the moment is dropped, and the next one
                // waits for its usual interval.
                if (desk.process->state() == QProcess::Running) {
                    desk.killed = true;
                    ::kill(pid_t(desk.process->processId()), SIGKILL);
                    ++killedDesks;
                }
            }
        }
        QThread::msleep(10);
    }

    SoakTally tally;
    for (const Desk &desk : desks)
        TallyDeskLog(logs.filePath(QStringLiteral("desk%1.log").arg(desk.index)), tally);

    Violations violations;
    QString checkError;
    try {
        ServerConnection checking = Connect(options.directory);
        violations = CheckAllInvariants(*checking.session);
    } catch (const DbError &error) {
        // Kept for the report, so the counts are still printed before the run fails for it.
        checkError = error.text();
    }

    out << "soak: " << options.hotel.workstations << " desks, " << options.seconds << " s, "
        << options.hotel.rooms << " rooms, seed " << options.seed << (options.faults ? ", faults" : ", no faults")
        << (postgres ? ", PostgreSQL" : ", embedded database") << "\n";
    out << "operations per kind (done / failed / nothing to do / unexpected):\n";
    int done = 0;
    const QStringList shownKinds = SoakWorkstation::kinds() << kDeskStart;
    for (const QString &kind : shownKinds) {
        // The index adds an empty entry for a kind the desks did not log. SoakTallyFaults runs
        // later and ignores such entries, as nothing in them failed.
        std::map<QString, int> ends = tally.byKind[kind];
        if (kind != kDeskStart)
            done += ends[QStringLiteral("done")];
        out << "  " << kind.toStdString() << ": " << ends[QStringLiteral("done")] << " / "
            << ends[QStringLiteral("failed")] << " / " << ends[QStringLiteral("nothing")] << " / "
            << ends[QStringLiteral("unexpected")] << "\n";
    }
    // Sums starts of any end, so that 100 log lines with 6 starts are reported as "of 94".
    int starts = 0;
    for (const auto &[end, count] : tally.byKind[kDeskStart])
        starts += count;
    out << "  all kinds of the mix: " << done << " done of " << tally.lines - starts << "\n";
    out << "errors per message:\n";
    for (const auto &[message, count] : tally.failures)
        out << "  " << count << " × " << message.toStdString() << "\n";
    out << "deadlocks per kind:" << (tally.deadlocks.empty() ? " none" : "") << "\n";
    for (const auto &[kind, count] : tally.deadlocks)
        out << "  " << kind.toStdString() << ": " << count << "\n";
    out << "faults: " << endedConnections << " server connections ended, " << killedDesks
        << " desks killed, " << restarts << " desks restarted\n";
    for (const auto &[how, count] : deskEnds)
        out << "desks that ended on their own (" << how.toStdString() << "): " << count << "\n";
    for (const Desk &desk : desks) {
        QFile err(logs.filePath(QStringLiteral("desk%1.err").arg(desk.index)));
        // Standard error is shown just when some desk ended on its own, and cut to 2000 bytes per
        // desk.
        if (err.open(QIODevice::ReadOnly) && err.size() > 0 && !deskEnds.empty())
            out << "desk " << desk.index + 1 << " said: " << err.readAll().left(2000).toStdString() << "\n";
    }
    for (const auto &[message, count] : tally.unexpected)
        out << "UNEXPECTED " << count << " × " << message.toStdString() << "\n";
    if (!checkError.isEmpty())
        out << "cannot check the books: " << checkError.toStdString() << "\n";
    for (const Violation &v : violations)
        out << "VIOLATION " << (v.invariant + QStringLiteral(": ") + v.text).toStdString() << "\n";
    out << "violations: " << violations.size() << "\n";

    // A desk that could not connect is a fault's work; one that crashed or
    // ended with another code is not.
    int badEnds = 0;
    // With one "crashed" and two "exit code 3" in deskEnds, badEnds becomes 1. A hung run counts
    // here as well.
    for (const auto &[how, count] : deskEnds)
        if (how != QStringLiteral("exit code %1").arg(kCannotConnect))
            badEnds += count;
    // A server connection must have ended just where the driver could end one: with faults on and
    // on PostgreSQL.
    const QStringList tallyFaults = SoakTallyFaults(tally, options.faults && postgres, endedConnections);
    for (const QString &fault : tallyFaults)
        out << "FAILED: " << fault.toStdString() << "\n";
    const bool failed = !tallyFaults.isEmpty() || !violations.empty() || !checkError.isEmpty() || badEnds > 0
                        || deskStartFailures > 0;
    if (failed) {
        // What each desk did, line by line, for whoever looks into it.
        logs.setAutoRemove(false);
        out << "desks' logs kept in " << logs.path().toStdString() << "\n";
        out << "SOAK FAILED; replay with --seed " << options.seed << "\n";
        return 1;
    }
    out << "soak passed\n";
    return 0;
}
