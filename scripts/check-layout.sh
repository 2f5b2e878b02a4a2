#!/usr/bin/env bash
# Checks that includes run down the house:
#   frontdesk/app → any other front-desk folder → frontdesk/desk, frontdesk/stay
#   → common/ui → common.
# desk and stay include nothing of the other front-desk folders; nothing but
# frontdesk/app (and bench, which times the whole program) includes
# frontdesk/app; common includes nothing of frontdesk, and outside common/ui
# and the tests (which drive the shared forms) nothing of common/ui and no
# widget header; the admin programs stand on common only, neither on the
# other; drivers include nothing of the suite. A folder's tests/ count as the folder. Prints every file and include
# that breaks a rule; fails when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

qt_headers=${QT_HEADERS:-/usr/include/x86_64-linux-gnu/qt6}
widget_headers=$(mktemp)
trap 'rm -f "$widget_headers"' EXIT
for module in QtWidgets QtPrintSupport QtCharts QtOpenGLWidgets; do
  [ -d "$qt_headers/$module" ] && ls "$qt_headers/$module"
done | sort -u >"$widget_headers"
if [ ! -s "$widget_headers" ]; then
  echo "check-layout: no widget headers found under $qt_headers (set QT_HEADERS)" >&2
  exit 2
fi

# The front-desk folder of a path, or nothing outside frontdesk/.
room_of() {
  case $1 in
    frontdesk/*/*) local rest=${1#frontdesk/}; echo "${rest%%/*}" ;;
  esac
}

broken=0
break_rule() {
  echo "$1: #include $2 — $3" >&2
  broken=1
}

while IFS= read -r file; do
  from_room=$(room_of "$file")
  while IFS= read -r included; do
    [ -n "$included" ] || continue
    quoted=${included#\"}
    quoted=${quoted%\"}
    case $included in
      \"*)
        to_room=$(room_of "$quoted")
        case $file in
          drivers/*)
            case $quoted in
              common/* | frontdesk/* | admin/* | setup/* | bench/*) break_rule "$file" "$included" "drivers include nothing of the suite" ;;
            esac
            continue ;;
          admin/*)
            case $quoted in
              frontdesk/* | setup/* | bench/*) break_rule "$file" "$included" "the admin programs stand on common only" ;;
              admin/*)
                [ "$(echo "$quoted" | cut -d/ -f2)" = "$(echo "$file" | cut -d/ -f2)" ] ||
                  break_rule "$file" "$included" "an admin program includes nothing of the other" ;;
            esac
            continue ;;
          common/*)
            case $quoted in
              frontdesk/* | admin/* | setup/* | bench/*) break_rule "$file" "$included" "common includes nothing of the programs" ;;
            esac
            case $file:$quoted in
              common/ui/*:* | common/tests/*:* | common/*/tests/*:*) ;;
              *:common/ui/*) break_rule "$file" "$included" "common outside ui/ includes nothing of common/ui" ;;
            esac
            continue ;;
        esac
        [ -n "$to_room" ] || continue
        if [ "$to_room" = app ]; then
          case $file in
            frontdesk/app/* | bench/*) ;;
            *) break_rule "$file" "$included" "only frontdesk/app includes frontdesk/app" ;;
          esac
        fi
        case $from_room in
          desk | stay)
            [ "$to_room" = "$from_room" ] || break_rule "$file" "$included" "frontdesk/$from_room includes no other front-desk folder" ;;
        esac
        ;;
      \<*)
        case $file in
          common/ui/* | common/tests/* | common/*/tests/*) ;;
          common/*)
            name=${included#<}
            name=${name%>}
            if grep -qxF "$name" "$widget_headers"; then
              break_rule "$file" "$included" "common outside ui/ includes no widget header"
            fi ;;
        esac
        ;;
    esac
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*\(["<][^">]*[">]\).*/\1/p' "$file")
done < <(git ls-files '*.cpp' '*.h')

if [ "$broken" -ne 0 ]; then
  echo "check-layout: includes that run up the house (see above)" >&2
  exit 1
fi
echo "check-layout: includes run down the house"
