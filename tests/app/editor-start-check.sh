#!/usr/bin/env bash
# Starts the real editor executable as a user would, under an X server of its own (and, where the test says so, a
# window manager), and holds that it shows its first-start settings dialog, then the start-up browser, then its main
# window, and is still running a few seconds later with nothing logged: in a sanitizer build a report ends the
# process, and a critical fault of the toolkit (a window laid out below its least size) shows in its log. The
# in-process start-up tests cannot see faults that live only in the executable's own start (the application
# factory, static initialisers, the first showing of the main window, the first paint).
# Usage: editor-start-check.sh PATH/TO/tessaro
set -u
program=${1:?usage: editor-start-check.sh PATH/TO/tessaro}
. "$(dirname "$0")/../support/fresh-editor.sh"
trap stop_editor EXIT

start_fresh_editor "$program"
if ! through_first_start; then
    echo "The editor did not show its settings dialog, its browser and its main window in turn." >&2
    tail -n 40 "$work/err.log" >&2
    exit 1
fi
# Let the first paints and idle events run before judging.
sleep 3
check_ran_clean || exit 1
echo "The editor started, showed the settings dialog, the browser and its main window, and ran clean."
