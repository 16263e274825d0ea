#!/usr/bin/env bash
# A new user's first set, by the keyboard alone, in a fresh editor: the first start's dialogs answered, Alt-N, the
# panorama's path typed into the file chooser, Return, the set's name typed with no click, Return. The set must be
# made under the typed name: the name field has the keyboard, its default selected, from the dialog's first opening
# in the run, which is the one that differed. The keys go through the X server into the real executable.
# Usage: new-set-keys-check.sh PATH/TO/tessaro
set -u
program=${1:?usage: new-set-keys-check.sh PATH/TO/tessaro}
command -v python3 >/dev/null || { echo "needs python3 (tools/setup.sh installs it)" >&2; exit 1; }
. "$(dirname "$0")/../support/fresh-editor.sh"
trap stop_editor EXIT

start_fresh_editor "$program"
# A small Radiance panorama whose own name ("forest") is what the set would wrongly be called.
mkdir -p "$work/pictures"
python3 - "$work/pictures/forest.hdr" <<'PY' || exit 1
import sys
width, height = 64, 32
with open(sys.argv[1], "wb") as f:
    f.write(b"#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y %d +X %d\n" % (height, width))
    f.write(b"".join(bytes([x * 4, y * 8, 128, 129]) for y in range(height) for x in range(width)))
PY
name=typed_name
through_first_start || { echo "The editor's first start did not reach its main window." >&2; exit 1; }
press_in "Tessaro" key alt+n || exit 1
# The file chooser opens its location field on the first typed character.
press_in "Choose an HDR panorama" type --delay 30 "$work/pictures/forest.hdr" || exit 1
sleep 0.5
xdotool key Return
press_in "HDR to Vexa" type --delay 30 "$name" || exit 1
sleep 0.3
xdotool key Return
made=
for _ in $(seq 1 300); do
    made=$(find "$work/home" -name '*.vxl' 2>/dev/null | head -n 1)
    [ -n "$made" ] && break
    sleep 0.1
done
sleep 1
check_ran_clean || exit 1
case $made in
    */$name/$name.vxl) echo "The set was made under the typed name: ${made#"$work/home/"}" ;;
    "") echo "No set was made." >&2; exit 1 ;;
    *) echo "The set was made as ${made#"$work/home/"}, not under the typed name \"$name\"." >&2; exit 1 ;;
esac
