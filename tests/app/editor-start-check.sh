#!/usr/bin/env bash
# Starts the real editor executable as a user would, under an X server of its own, and holds that it shows its
# main window and its first-start settings dialog and is still running a few seconds later: in a sanitizer build a
# report ends the process, so a start that passes here ran clean. The in-process start-up tests cannot see faults
# that live only in the executable's own start (the application factory, static initialisers, the first paint).
# Usage: editor-start-check.sh PATH/TO/tessaro
set -u
program=${1:?usage: editor-start-check.sh PATH/TO/tessaro}
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")
work=$(mktemp -d) || exit 1
pid=
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; rm -rf "$work"' EXIT

# A fresh user: no settings anywhere, so the first start asks through the settings dialog.
mkdir -p "$work/home" "$work/program"
ln -s "$(dirname "$program")/img" "$work/program/img"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export TESSARO_PROGRAM_DIR="$work/program" GSETTINGS_BACKEND=memory

"$program" >"$work/out.log" 2>"$work/err.log" &
pid=$!

shown=0
for _ in $(seq 1 600); do
    if ! kill -0 "$pid" 2>/dev/null; then
        break
    fi
    tree=$(xwininfo -root -tree 2>/dev/null)
    if grep -q '"Tessaro"' <<<"$tree" && grep -q '"Tessaro Config"' <<<"$tree"; then
        shown=1
        break
    fi
    sleep 0.1
done

# Let the first paints and idle events run before judging.
[ "$shown" = 1 ] && sleep 3
alive=0
kill -0 "$pid" 2>/dev/null && alive=1
kill -TERM "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
pid=

report=$(grep -E 'runtime error|AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer' "$work/err.log" | head -n 5)
if [ "$shown" != 1 ] || [ "$alive" != 1 ] || [ -n "$report" ]; then
    echo "The editor did not start cleanly (window shown: $shown, still running: $alive)." >&2
    echo "--- its standard error:" >&2
    tail -n 40 "$work/err.log" >&2
    exit 1
fi
echo "The editor started, showed its main window and the settings dialog, and ran clean."
