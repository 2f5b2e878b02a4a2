#pragma once

#include "soak/driver/soak_hotel.h"

#include <QString>
#include <iosfwd>
#include <map>

// One soak: `hotel.workstations` desks, each a process of its own running
// the mix on its own connection until `seconds` have passed, while (with
// `faults`) the driver ends their server connections and kills them; then
// the invariant checks.
struct SoakOptions {
    QString directory;        // holds the sj.mdb that names the database
    SoakHotel hotel;
    int seconds = 30;
    quint64 seed = 0;
    bool faults = false;
    QStringList kinds;        // the mix's kinds to run; all when empty
};

// Runs the soak from this program (`program`, re-run with a worker's
// arguments for each desk) and prints what happened to `out`. Returns 0
// when every operation ended with a message a desk shows and no invariant
// is broken, 1 otherwise (naming the seed that replays it), 3 when the
// database cannot be reached.
int RunSoak(const QString &program, const SoakOptions &options, std::ostream &out);

// What the desks' logs say, added up.
struct SoakTally {
    std::map<QString, std::map<QString, int>> byKind;   // kind → end ("done", "failed", …) → count
    std::map<QString, int> failures;                    // "kind: message" → count
    std::map<QString, int> unexpected;                  // "kind: message" → count
    std::map<QString, int> deadlocks;                   // kind → failures a deadlock ended
    int lines = 0;
};

// Adds one desk's log (one line per operation: kind, end, message, cause,
// tab-separated) to `tally`; a last line cut off by a kill is left out.
void TallyDeskLog(const QString &path, SoakTally &tally);

// Why the desks' operations fail the run, one text each; empty when they
// pass: an operation ended with a message no desk shows, none done, a kind
// tried but never done, or, with `serverFaults`, no server connection
// ended.
QStringList SoakTallyFaults(const SoakTally &tally, bool serverFaults, int endedConnections);

// One desk: `generation` counts its restarts, each on a seed of its own.
// Prints one line per operation to standard output. Returns 0 at the end
// of its time, 3 when it cannot connect.
int RunSoakWorker(const SoakOptions &options, int index, int generation, qint64 untilMs);

// The seed of a desk's run, drawn from the soak's.
quint64 WorkerSeed(quint64 seed, int index, int generation);
