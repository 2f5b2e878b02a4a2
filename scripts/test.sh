#!/usr/bin/env bash
# Builds and runs every test: once on the embedded database, then the
# database tests again on a throwaway PostgreSQL cluster started here.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh

# A fresh machine has only what deps.sh installs: fail here, naming the
# package, rather than on the next machine's configure.
scripts/deps-closure-check.sh . build
# Includes run down the house.
scripts/check-layout.sh
# What a new user gets from the run command, without a display.
scripts/check-run-command.sh

export QT_QPA_PLATFORM=offscreen
# The hotels' own zone, not UTC: business times are wall-clock values, and a
# stray conversion to local time shows up here as an eight-hour shift.
export TZ=Asia/Shanghai
echo "== all tests, embedded database =="
ctest --preset default

echo "== database tests, PostgreSQL =="
source scripts/pg_cluster.sh
trap pg_cluster_stop EXIT
pg_cluster_start
HOTEL_TEST_DB=postgres ctest --preset default -L db
