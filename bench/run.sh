#!/usr/bin/env bash
# Builds the benchmark (Release, its own build folder), starts a throwaway
# PostgreSQL cluster and runs both engines in one go.
#   bench/run.sh [build-dir] [-- hotel_bench arguments]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-bench}"
[[ $# -gt 0 ]] && shift
[[ "${1:-}" == "--" ]] && shift
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHOTEL_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target hotel_bench
source "$root/scripts/pg_cluster.sh"
pg_cluster_start
trap pg_cluster_stop EXIT
QT_QPA_PLATFORM=offscreen "$build/bench/hotel_bench" sqlite postgres "$@"
