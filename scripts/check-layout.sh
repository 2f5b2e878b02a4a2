#!/usr/bin/env bash
# Checks that includes run down the house:
#   frontdesk/app → any other front-desk folder → frontdesk/desk, frontdesk/stay
#   → common/ui → common.
# desk and stay include nothing of the other front-desk folders; nothing but
# frontdesk/app (and bench, which times the whole program) includes
# frontdesk/app; common includes nothing of the programs, and outside
# common/ui and the tests (which drive the shared forms) nothing of common/ui
# and no widget header; the admin programs stand on common only, neither on
# the other; the launcher stands on common only; setup stands on common and
# itself (its own tests also on the front desk, to check a guest in), and its
# two tools (dbsetup, clientsetup) include nothing of each other; drivers
# include nothing outside drivers. A folder's tests/ count as the folder.
# Includes are followed however they are written: quoted or in angle
# brackets, from the top or relative to the file, Qt headers with or without
# their module folder.
# Also checks that the operations libraries (hotel_common and every *_ops)
# link no widget library.
# Prints every file and include or link that breaks a rule; fails when there
# is one.
set -euo pipefail
cd "$(dirname "$0")/.."

qt_headers=${QT_HEADERS:-/usr/include/x86_64-linux-gnu/qt6}
widget_modules='QtWidgets QtPrintSupport QtCharts QtOpenGLWidgets'
widget_headers=$(mktemp)
trap 'rm -f "$widget_headers"' EXIT
for module in $widget_modules; do
  [ -d "$qt_headers/$module" ] && ls "$qt_headers/$module"
done | sort -u >"$widget_headers"
if [ ! -s "$widget_headers" ]; then
  echo "check-layout: no widget headers found under $qt_headers (set QT_HEADERS)" >&2
  exit 2
fi

top_folders='common frontdesk admin setup bench drivers dining launcher soak'

# Sets room to the front-desk folder of a path, or empty outside frontdesk/.
room_of() {
  room=
  case $1 in
    frontdesk/*/*) room=${1#frontdesk/}; room=${room%%/*} ;;
  esac
}

# Sets target to the project path an include names, or empty for a system
# header. Runs in this shell: one process per include would take a minute.
project_path() {
  local file=$1 name=$2 dir=${1%/*}
  target=
  case $name in
    ./* | ../*) target=$(realpath -m --relative-to=. "$dir/$name"); return ;;
  esac
  for top in $top_folders; do
    case $name in "$top"/*) target=$name; return ;; esac
  done
  # A quoted name beside the file.
  if [ -e "$dir/$name" ]; then
    target=$(realpath -m --relative-to=. "$dir/$name")
  fi
}

broken=0
break_rule() {
  echo "$1: $2 — $3" >&2
  broken=1
}

check_project_include() {
  local file=$1 included=$2 target=$3 from_room to_room
  case $file in
    drivers/*)
      case $target in
        drivers/*) ;;
        *) break_rule "$file" "#include $included" "drivers include nothing outside drivers" ;;
      esac
      return ;;
    launcher/*)
      case $target in
        common/* | launcher/*) ;;
        *) break_rule "$file" "#include $included" "the launcher stands on common only" ;;
      esac
      return ;;
    setup/*)
      case $file:$target in
        *:common/* | *:setup/*) ;;
        # The two-workstation check checks a guest in through the front desk.
        setup/tests/*:frontdesk/*) ;;
        *) break_rule "$file" "#include $included" "setup stands on common and itself only" ;;
      esac
      case $file:$target in
        setup/dbsetup/*:setup/clientsetup/* | setup/clientsetup/*:setup/dbsetup/*)
          break_rule "$file" "#include $included" "a setup tool includes nothing of the other" ;;
      esac
      return ;;
    soak/*)
      # The front desk's operations, never its program or forms.
      case $target in
        common/ui/*) break_rule "$file" "#include $included" "soak stands on common and the front-desk operations" ;;
        common/* | soak/*) ;;
        frontdesk/app/*) break_rule "$file" "#include $included" "soak stands on common and the front-desk operations" ;;
        frontdesk/*)
          case ${target##*/} in
            *_form.h | *_form.cpp | *_page.h | *_page.cpp)
              break_rule "$file" "#include $included" "soak stands on common and the front-desk operations" ;;
          esac ;;
        *) break_rule "$file" "#include $included" "soak stands on common and the front-desk operations" ;;
      esac
      return ;;
    admin/*)
      case $target in
        frontdesk/* | setup/* | bench/* | dining/* | launcher/*)
          break_rule "$file" "#include $included" "the admin programs stand on common only" ;;
        admin/*)
          local from_program=${file#admin/} to_program=${target#admin/}
          [ "${to_program%%/*}" = "${from_program%%/*}" ] ||
            break_rule "$file" "#include $included" "an admin program includes nothing of the other" ;;
      esac
      return ;;
    common/*)
      case $target in
        common/*) ;;
        *) break_rule "$file" "#include $included" "common includes nothing of the programs" ;;
      esac
      case $file:$target in
        common/ui/*:* | common/tests/*:* | common/*/tests/*:*) ;;
        *:common/ui/*) break_rule "$file" "#include $included" "common outside ui/ includes nothing of common/ui" ;;
      esac
      return ;;
  esac
  room_of "$target"
  to_room=$room
  [ -n "$to_room" ] || return 0
  if [ "$to_room" = app ]; then
    case $file in
      frontdesk/app/* | bench/*) ;;
      *) break_rule "$file" "#include $included" "only frontdesk/app includes frontdesk/app" ;;
    esac
  fi
  room_of "$file"
  from_room=$room
  case $from_room in
    desk | stay)
      [ "$to_room" = "$from_room" ] ||
        break_rule "$file" "#include $included" "frontdesk/$from_room includes no other front-desk folder" ;;
  esac
}

check_system_include() {
  local file=$1 included=$2 name=$3
  case $file in
    common/ui/* | common/tests/* | common/*/tests/*) return ;;
    common/*) ;;
    *) return ;;
  esac
  for module in $widget_modules; do
    case $name in "$module"/*)
      break_rule "$file" "#include $included" "common outside ui/ includes no widget header"
      return ;;
    esac
  done
  if grep -qxF "$name" "$widget_headers"; then
    break_rule "$file" "#include $included" "common outside ui/ includes no widget header"
  fi
}

while IFS= read -r file; do
  [ -f "$file" ] || continue
  while IFS= read -r included; do
    [ -n "$included" ] || continue
    name=${included:1:${#included}-2}
    project_path "$file" "$name"
    if [ -n "$target" ]; then
      check_project_include "$file" "$included" "$target"
    elif [ "${included:0:1}" = "<" ]; then
      check_system_include "$file" "$included" "$name"
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*\(["<][^">]*[">]\).*/\1/p' "$file")
done < <(git ls-files --cached --others --exclude-standard '*.cpp' '*.h')

# The operations libraries and what they link, from every CMakeLists.txt:
# `target_link_libraries(<name> …)` up to its closing parenthesis.
while IFS=$'\t' read -r cmake_file target libraries; do
  case $target in
    hotel_common | *_ops) ;;
    *) continue ;;
  esac
  for library in $libraries; do
    case $library in
      Qt6::Widgets | Qt6::PrintSupport | Qt6::Charts | Qt6::OpenGLWidgets | hotel_common_ui | *_forms | *_ui)
        break_rule "$cmake_file" "target_link_libraries($target … $library)" "operations link no widget library" ;;
    esac
  done
done < <(git ls-files --cached --others --exclude-standard 'CMakeLists.txt' '*/CMakeLists.txt' |
  while IFS= read -r cmake_file; do
    [ -f "$cmake_file" ] || continue
    tr '\n' ' ' <"$cmake_file" |
      grep -o 'target_link_libraries([^)]*)' |
      sed 's/^target_link_libraries(\([^ ]*\) \(.*\))$/\1\t\2/' |
      sed "s|^|$cmake_file\t|" || true
  done)

if [ "$broken" -ne 0 ]; then
  echo "check-layout: includes that run up the house (see above)" >&2
  exit 1
fi
echo "check-layout: includes run down the house"
