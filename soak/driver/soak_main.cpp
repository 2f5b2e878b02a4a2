// Many front desks at once on one database, with faults, then the books
// checked.
//
//   hotel-soak DIRECTORY [--workers N] [--seconds S] [--rooms R] [--seed X] [--faults] [--kinds KIND,...]
//
// DIRECTORY holds the sj.mdb that names the database (embedded or
// PostgreSQL; the password comes from the secret store as for every
// program). The soak adds its rooms, goods and operators beside what the
// database holds. Prints operations per kind, errors per message, faults
// and violations. --kinds runs only those kinds of the mix (as it names
// them, "check-in,check-out"), to find which one breaks a rule. Exit codes: 0 passed, 1 failed (rerun with the seed it
// prints), 2 wrong arguments, 3 the database cannot be reached.
// --worker I runs one desk; the soak starts its desks that way.
#include "soak/driver/soak_run.h"

#include <QCoreApplication>
#include <QDateTime>

#include <iostream>
#include <optional>

namespace {

constexpr int kUsage = 2;

int Usage()
{
    std::cerr << "usage: hotel-soak DIRECTORY [--workers N] [--seconds S] [--rooms R] [--seed X] [--faults] [--kinds KIND,...]\n";
    return kUsage;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    SoakOptions options;
    options.seed = quint64(QDateTime::currentMSecsSinceEpoch());
    std::optional<int> worker;
    int generation = 0;
    qint64 until = 0;
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args.at(i);
        const bool hasValue = i + 1 < args.size();
        bool ok = true;
        if (a == QLatin1String("--faults"))
            options.faults = true;
        else if (a == QLatin1String("--workers") && hasValue)
            options.hotel.workstations = args.at(++i).toInt(&ok);
        else if (a == QLatin1String("--seconds") && hasValue)
            options.seconds = args.at(++i).toInt(&ok);
        else if (a == QLatin1String("--rooms") && hasValue)
            options.hotel.rooms = args.at(++i).toInt(&ok);
        else if (a == QLatin1String("--seed") && hasValue)
            options.seed = args.at(++i).toULongLong(&ok);
        else if (a == QLatin1String("--kinds") && hasValue)
            options.kinds = args.at(++i).split(QLatin1Char(','), Qt::SkipEmptyParts);
        else if (a == QLatin1String("--worker") && hasValue)
            worker = args.at(++i).toInt(&ok);
        else if (a == QLatin1String("--generation") && hasValue)
            generation = args.at(++i).toInt(&ok);
        else if (a == QLatin1String("--until") && hasValue)
            until = args.at(++i).toLongLong(&ok);
        else if (!a.startsWith(QLatin1Char('-')) && options.directory.isEmpty())
            options.directory = a;
        else
            return Usage();
        if (!ok)
            return Usage();
    }
    if (options.directory.isEmpty() || options.hotel.workstations < 1 || options.hotel.workstations > 50
        || options.seconds < 1 || options.hotel.rooms < 8 || options.hotel.rooms > 99)
        return Usage();
    if (worker)
        return RunSoakWorker(options, *worker, generation, until);
    const int code = RunSoak(app.applicationFilePath(), options, std::cout);
    std::cout.flush();
    return code;
}
