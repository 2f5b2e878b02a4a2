// Checks that the books of a working directory's server database agree.
//
//   hotel-check DIRECTORY
//
// DIRECTORY holds the sj.mdb that names the database (embedded or
// PostgreSQL); the server password comes from the secret store, as for
// every program ($HOTEL_SECRETS_FILE, else the user's config folder).
// Prints one line per violation, "invariant: what, naming the rows", then a
// count. Exit codes: 0 no violation, 1 violations, 2 wrong arguments,
// 3 the database cannot be reached or read.
#include "common/db/db_error.h"
#include "common/db/local_settings.h"
#include "common/db/server_connection.h"
#include "common/security/secret_store.h"
#include "soak/checker/invariant_checks.h"

#include <QCoreApplication>
#include <QDir>

#include <iostream>

namespace {

enum ExitCode { kClean = 0, kViolations = 1, kUsage = 2, kCannotRead = 3 };

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2 || args.at(1).startsWith(QLatin1Char('-'))) {
        std::cerr << "usage: hotel-check DIRECTORY   (the working directory whose sj.mdb names the database)\n";
        return kUsage;
    }
    const QDir dir(args.at(1));
    Violations violations;
    try {
        const LocalSettings settings(dir.filePath(QString::fromLatin1(LocalSettings::kFileName)));
        const ServerConnection server = OpenServerConnection(settings, SecretStore(), dir.path());
        violations = CheckAllInvariants(*server.session);
    } catch (const DbError &error) {
        std::cerr << "cannot check the database: " << error.text().toStdString() << "\n";
        return kCannotRead;
    }
    for (const Violation &v : violations)
        std::cout << (v.invariant + QStringLiteral(": ") + v.text).toStdString() << "\n";
    if (violations.empty()) {
        std::cout << "no violations (" << InvariantChecks().size() << " checks)\n";
        return kClean;
    }
    std::cout << violations.size() << " violations\n";
    return kViolations;
}
