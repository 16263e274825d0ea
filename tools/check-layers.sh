#!/usr/bin/env bash
# Keeps the house's includes running downward: a file may include headers of its own room and of the rooms below
# it, never of a room above or of a sibling room on the same floor. Cores (the floor rooms, and any file named as a
# core in a window room) include no wx GUI header: they are tested without a display. A class's members are defined
# in the room of the header that declares the class: a member defined in a room above would make the class's room
# depend on that room at link time, which no include shows.
# Usage: tools/check-layers.sh [SRC_DIR]   (default: the project's src/). Prints every fault; exits 1 on any.
set -uo pipefail
src=${1:-"$(dirname "$0")/../src"}
cd "$src" || { echo "check-layers: no folder $src" >&2; exit 2; }

# Floors, lowest first. Rooms on one floor are siblings: none includes another.
floors=(
  "platform"
  "imaging"
  "document"
  "skin"
  "settings"
  "controls"
  "preview"
  "lights plates objexport browser geo makeset"
  "setdoc"
  "app"
)
core_rooms=" platform imaging document "
# In a window room, these name endings mark a core: plain rules and data with no window behind them.
core_name='(Rules|Math|State|Core|Geometry|Rows|Mesh|Scan)\.(h|cpp)$'
# wxBase headers a core may use (strings, files, paths, text conversion); anything else under wx/ is GUI.
wx_base='^wx/(string|filename|ffile|file|textfile|textbuf|dir|arrstr|utils|log|stdpaths|filefn|datetime|strconv|convauto|tokenzr|intl|defs|buffer|stopwatch|thread|wxcrt|crt|math|hashmap|init|stream|wfstream|mstream|sstream|txtstrm|uri|regex|platinfo)\.h$'

declare -A floor_of
for i in "${!floors[@]}"; do
  for room in ${floors[$i]}; do floor_of[$room]=$i; done
done

# The room of every class a header declares (forward declarations aside); a name declared in several rooms keeps
# them all.
declare -A rooms_of_class
while IFS=: read -r header _ text; do
  if [[ $text =~ ^[[:space:]]*(class|struct)[[:space:]]+([A-Za-z_][A-Za-z0-9_]*) ]]; then
    name=${BASH_REMATCH[2]}
    case " ${rooms_of_class[$name]:-} " in *" ${header%%/*} "*) ;; *) rooms_of_class[$name]+=" ${header%%/*}" ;; esac
  fi
done < <(find . -type f -name '*.h' | sed 's|^\./||' | LC_ALL=C sort | xargs -r grep -nE '^[[:space:]]*(class|struct)[[:space:]]+[A-Za-z_][^;]*$')

faults=0
while IFS= read -r file; do
  room=${file%%/*}
  [ "$room" = "$file" ] && continue  # the executable's own source stands above every room
  own=${floor_of[$room]:-}
  if [ -z "$own" ]; then
    echo "$file: room '$room' has no floor in tools/check-layers.sh"
    faults=1
    continue
  fi
  is_core=0
  case "$core_rooms" in *" $room "*) is_core=1 ;; esac
  [[ $file =~ $core_name ]] && is_core=1
  while IFS=: read -r line text; do
    if [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([a-z]+)/ ]]; then
      target=${BASH_REMATCH[1]}
      [ "$target" = "$room" ] && continue
      floor=${floor_of[$target]:-}
      if [ -z "$floor" ]; then
        echo "$file:$line: includes from unknown room '$target'"
        faults=1
      elif [ "$floor" -ge "$own" ]; then
        echo "$file:$line: includes a header of '$target', which is not below '$room': $text"
        faults=1
      fi
    elif [ $is_core = 1 ] && [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<(wx/[^>]+)\> ]]; then
      header=${BASH_REMATCH[1]}
      if ! [[ $header =~ $wx_base ]]; then
        echo "$file:$line: a core includes the wx GUI header <$header>"
        faults=1
      fi
    fi
  done < <(grep -n '#[[:space:]]*include' "$file")
  # Member definitions start at the left margin: "Type Class::Member(" or "Class::~Class(".
  [[ $file == *.cpp ]] || continue
  while IFS=: read -r line text; do
    [[ $text =~ ([A-Za-z_][A-Za-z0-9_]*)::~?[A-Za-z_][A-Za-z0-9_]*[[:space:]]*\( ]] || continue
    class=${BASH_REMATCH[1]}
    homes=${rooms_of_class[$class]:-}
    [ -z "$homes" ] && continue
    case " $homes " in *" $room "*) continue ;; esac
    echo "$file:$line: defines a member of '$class', whose class is declared in '${homes# }', not in '$room': $text"
    faults=1
  done < <(grep -nE '^[A-Za-z_].*::~?[A-Za-z_][A-Za-z0-9_]*[[:space:]]*\(' "$file")
done < <(find . -type f \( -name '*.h' -o -name '*.cpp' \) | sed 's|^\./||' | LC_ALL=C sort)

if [ $faults = 0 ]; then
  echo "Layers: every include runs downward, and every member is defined in its class's room."
fi
exit $faults
