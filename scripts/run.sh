#!/usr/bin/env bash
# Builds the programs (optimised, in build-release) and starts the launcher in
# ./workdir (or $HOTEL_WORKDIR), one click from the front desk, or the program
# named (frontdesk, members, staffrights, dbsetup, clientsetup) directly. The first run prepares the
# working directory on the embedded database; it takes the administrator's
# initial password from HOTEL_ADMIN_PASSWORD or asks for it. A working
# directory prepared by hotel-workdir for a PostgreSQL server is brought up to
# date with the server password its user's secret store holds.
set -euo pipefail
caller=$PWD
cd "$(dirname "$0")/.."
top=$PWD

program=${1:-launcher}
case $program in
  frontdesk | members | staffrights | dbsetup | clientsetup) targets=$program ;;
  # Every program it starts, beside it.
  launcher) targets="launcher members staffrights dbsetup clientsetup" ;;
  *) echo "usage: scripts/run.sh [launcher|frontdesk|members|staffrights|dbsetup|clientsetup]" >&2; exit 2 ;;
esac

# Taken once and kept out of every process started below.
password=${HOTEL_ADMIN_PASSWORD:-}
unset HOTEL_ADMIN_PASSWORD

scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target $targets frontdesk hotel-workdir
build=$top/build-release
# The programs lie side by side, where the launcher starts them.
program_path=$build/bin/$program

workdir=${HOTEL_WORKDIR:-$top/workdir}
# A relative one is meant from where the command was given.
case $workdir in /*) ;; *) workdir=$caller/$workdir ;; esac
if [ ! -f "$workdir/sj.mdb" ]; then
  if [ -z "$password" ]; then
    IFS= read -r -s -p "Initial password for the administrator account admin: " password; echo
    IFS= read -r -s -p "Repeat it: " again; echo
    [ "$password" = "$again" ] || { echo "The two passwords differ." >&2; exit 1; }
  fi
  printf '%s\n' "$password" | "$build/setup/hotel-workdir" "$workdir"
else
  # Adds the tables a newer version brings; nothing held changes. On a
  # server the password comes from the secret store, never from here.
  "$build/setup/hotel-workdir" "$workdir" </dev/null
fi
unset password again

# The ID-card region list lies beside the settings, where the programs look.
cp -f "$build/bin/sfz.mdb" "$workdir/"

cd "$workdir"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$program_path"
fi

display=99
while [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ]; do
  display=$((display + 1))
done
cat <<MSG
No display was found, so $program runs on a virtual X server, display
:$display, which shows nothing on this screen (connect a VNC viewer or take
screenshots of that display to see it). Its data is in $workdir.
It runs until you close it there or press Ctrl+C here.
MSG
exec xvfb-run -n "$display" -s "-screen 0 1280x1024x24" "$program_path"
