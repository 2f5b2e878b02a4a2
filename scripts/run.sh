#!/usr/bin/env bash
# Builds the suite and starts the front desk in ./workdir on the embedded
# database. The first run prepares the working directory; it takes the
# administrator's initial password from HOTEL_ADMIN_PASSWORD or asks for it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh

workdir=${HOTEL_WORKDIR:-$PWD/workdir}
if [ ! -f "$workdir/sj.mdb" ]; then
  password=${HOTEL_ADMIN_PASSWORD:-}
  if [ -z "$password" ]; then
    read -r -s -p "Initial password for the administrator account admin: " password; echo
    read -r -s -p "Repeat it: " again; echo
    [ "$password" = "$again" ] || { echo "The two passwords differ." >&2; exit 1; }
  fi
  printf '%s\n' "$password" | build/setup/hotel-workdir "$workdir"
fi

# The ID-card region list lies beside the settings, where the programs look.
cp -f build/frontdesk/sfz.mdb "$workdir/"

cd "$workdir"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting under a virtual X server (xvfb-run)."
  exec xvfb-run -a "$OLDPWD/build/frontdesk/frontdesk"
fi
exec "$OLDPWD/build/frontdesk/frontdesk"
