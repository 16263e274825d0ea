#!/usr/bin/env bash
# A collection holding a set whose change of several files was cut off by a kill: the start-up browser finishes it
# and tells so in a box. Under a window manager the box must stand over the browser and have the keyboard, so that
# the Return a user presses to acknowledge it reaches the box, not the browser (whose Return closes it).
# Usage: recovered-note-check.sh PATH/TO/tessaro
set -u
program=${1:?usage: recovered-note-check.sh PATH/TO/tessaro}
. "$(dirname "$0")/../support/fresh-editor.sh"
trap stop_editor EXIT

start_fresh_editor "$program"
# The first start's collection, with a set whose description was still waiting to be renamed into place when its
# writer (a process that no longer runs, on this machine and since this boot) was killed: its record proves the
# temporary by its size and digest, and is sealed with the user's secret, as the writer's own record is.
set_folder="$work/home/.local/share/tessaro/Collection/cut"
mkdir -p "$set_folder"
printf '[Header]\nName = "cut"\n' > "$set_folder/.tessaro-999999-Aaaaaa"
machine=$(tr -d '[:space:]' < /etc/machine-id 2>/dev/null)
[ -n "$machine" ] || machine="host-$(hostname | tr -d '[:space:]')"
boot=$(tr -d '[:space:]' < /proc/sys/kernel/random/boot_id)
state="$work/home/.local/state/tessaro"
mkdir -p -m 700 "$work/home/.local/state" "$state"
[ -f "$state/record-key" ] || (umask 077 && head -c 32 /dev/urandom > "$state/record-key")
python3 - "$state/record-key" "$set_folder/.tessaro-999999-Aaaaaa" "$machine" "$boot" \
    > "$set_folder/.tessaro-999999-Bbbbbb.commit" <<'PYTHON'
import ctypes, hashlib, hmac, sys
key, temporary, machine, boot = sys.argv[1:]
data = open(temporary, "rb").read()
xxh3 = ctypes.CDLL("libxxhash.so.0").XXH3_64bits
xxh3.restype, xxh3.argtypes = ctypes.c_uint64, [ctypes.c_char_p, ctypes.c_size_t]
text = ("tessaro commit 3\nwriter %s %s 999999 1\nforward\nfile absent cut.vxl .tessaro-999999-Aaaaaa %d %016x\n"
        % (machine, boot, len(data), xxh3(data, len(data))))
seal = hmac.new(open(key, "rb").read(), text.encode(), hashlib.sha512).digest()[:32].hex()
sys.stdout.write(text + "proof " + seal + "\n")
PYTHON

press_in "Tessaro Config" key Return || exit 1
wait_for_window "Browse" >/dev/null || { echo "The browser did not show." >&2; exit 1; }
# The box over the browser carries the program's name, as the main window would, which is not shown yet.
box=$(wait_for_window "Tessaro") || { echo "No box told of the finished change." >&2; exit 1; }
[ -f "$set_folder/cut.vxl" ] || { echo "The cut-off change was not finished." >&2; exit 1; }
# The key goes where the window manager put the keyboard, which must be the box.
wait_for_keyboard "$box" || { echo "The box over the browser never had the keyboard." >&2; exit 1; }
xdotool key Return
for _ in $(seq 1 300); do
    xdotool search --onlyvisible --name '^Tessaro$' 2>/dev/null | grep -qx "$box" || break
    sleep 0.1
done
check_ran_clean || exit 1
if ! xdotool search --onlyvisible --name '^Browse$' >/dev/null 2>&1; then
    echo "The Return meant for the box closed the browser: the box stood beneath it." >&2
    exit 1
fi
if xdotool search --onlyvisible --name '^Tessaro$' >/dev/null 2>&1; then
    echo "The box is still shown after Return: it did not have the keyboard." >&2
    exit 1
fi
echo "The box stood over the browser and took the Return; the browser stays."
