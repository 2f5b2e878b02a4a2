#!/usr/bin/env bash
# Runs scripts/run.sh as a new user without a display would, with a stand-in
# for xvfb-run that records how it was started, and checks what the command
# did: the programs built optimised in build-release and nothing else, the
# launcher started with the programs it starts beside it, a working directory
# prepared, the message saying where it runs, and the administrator password
# in no started process's environment or output.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/bin"
cat > "$tmp/bin/xvfb-run" <<'STUB'
#!/bin/sh
env > "$RUN_CHECK_DIR/env"
printf '%s\n' "$@" > "$RUN_CHECK_DIR/args"
STUB
chmod +x "$tmp/bin/xvfb-run"

password=' run check pw '
out=$(env -u DISPLAY -u WAYLAND_DISPLAY PATH="$tmp/bin:$PATH" RUN_CHECK_DIR="$tmp" \
      HOTEL_WORKDIR="$tmp/workdir" HOTEL_ADMIN_PASSWORD="$password" scripts/run.sh 2>&1)

fail() { echo "run command check: $*" >&2; exit 1; }
[ -f "$tmp/args" ] || fail "the launcher was not started under the virtual X server"
grep -qx "$top/build-release/bin/launcher" "$tmp/args" || fail "it did not start build-release/bin/launcher"
for p in frontdesk members staffrights dbsetup clientsetup; do
  [ -x "build-release/bin/$p" ] || fail "$p, which the launcher starts, is not beside it"
done
! grep -q '^HOTEL_ADMIN_PASSWORD=' "$tmp/env" || fail "the administrator password reached the started processes"
! grep -qF "$password" <<<"$out" || fail "the administrator password was printed"
grep -q 'virtual X server, display' <<<"$out" || fail "no message saying where the launcher runs"
grep -q 'Ctrl+C' <<<"$out" || fail "no message saying how to stop it"
grep -qx 'CMAKE_BUILD_TYPE:STRING=Release' build-release/CMakeCache.txt || fail "build-release is not an optimised build"
[ -z "$(find build-release -name '*_tests' -type f -print -quit)" ] || fail "test programs were built"
for f in sj.mdb hotel.db sfz.mdb; do
  [ -f "$tmp/workdir/$f" ] || fail "the working directory lacks $f"
done
[ "$(stat -c %a "$tmp/workdir/hotel.db")" = 600 ] || fail "the embedded database is readable by others"
echo "run command: optimised programs only, the launcher started beside them, working directory prepared, password kept out of the started processes"
