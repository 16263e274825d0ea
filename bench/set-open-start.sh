#!/bin/bash
# Times the editor started on a large set, whole process, as a person sees it: from the start of the program under
# Xvfb to the main window titled with the set's name (the title is set once the set is read and shown). The bench
# rows "open a set of ..." time the read into a window that already stands; this one adds the program's own start,
# its window and the first paint, and is the figure to tell users.
#
# The sets are made once (untimed) in the work folder: a million lights, a million plates (all naming one small
# JPEG), and a header whose comment is 10 MB. The program is copied beside a settings file of its own, so that
# nothing of the user's settings is read or written. An empty start (no set) is timed too, to the untitled window.
#
# Usage: bench/set-open-start.sh [--build DIR] [--runs N] [--cores LIST] [--work DIR]
#   --build DIR   the build folder holding tessaro (default: build)
#   --runs N      starts timed for each set; each one's figures are printed, then the median (default 3)
#   --cores LIST  run the program on these cores only (taskset -c LIST), e.g. 0,1
#   --work DIR    where the sets and the program's copy go (default: /tmp/tessaro-set-open-start)
set -u
. "$(dirname "$0")/start-support.sh"

build=build
runs=3
cores=
work=/tmp/tessaro-set-open-start
while [ $# -gt 0 ]; do
    case $1 in
        --build) build=${2:?}; shift 2 ;;
        --runs) runs=${2:?}; shift 2 ;;
        --cores) cores=${2:?}; shift 2 ;;
        --work) work=${2:?}; shift 2 ;;
        *) echo "unknown option: $1" >&2; exit 2 ;;
    esac
done
require_program_and_tools Xvfb xdotool convert python3 bc

sets="$work/sets"
if [ ! -f "$sets/.complete" ]; then
    echo "making the sets in $sets ..." >&2
    mkdir -p "$sets"
    convert -size 64x48 gradient:red-blue "$sets/plate.jpg" || exit 1
    python3 - "$sets" <<'EOF' || exit 1
import os, sys
root = sys.argv[1]
with open(os.path.join(root, "lights.vxl"), "w", newline="") as f:
    f.write('[Header]\r\nName = "A million lights"\r\n[Sun]\r\nSUNcolor = 255,240,200\r\nSUNu = 0.5\r\n')
    f.write("".join('[Light%d]\r\nLIGHTu = 0.%04d\r\n' % (i, i % 10000) for i in range(1, 1000000)))
with open(os.path.join(root, "plates.vxl"), "w", newline="") as f:
    f.write('[Header]\r\nName = "A million plates"\r\n')
    f.write("".join('[Plate%d]\r\nPLATEfile = "plate.jpg"\r\nPLATEhfov = 40\r\n' % (i + 1) for i in range(1000000)))
with open(os.path.join(root, "comment.vxl"), "w", newline="") as f:
    f.write('[Header]\r\nName = "A long comment"\r\nComment = "%s"\r\n' % ("c" * 10000000))
EOF
    touch "$sets/.complete"
fi

program="$work/program"
copy_program "$build" "$program" "VexaDir = $sets\nBstart = 0\n"

# One timed start: prints the seconds to a shown window whose whole title is $1, then the CPU seconds.
time_start() {
    local title=$1
    shift
    local display=:$((90 + RANDOM % 100)) xvfb pid start shown=
    start_display $display
    start=$(date +%s.%N)
    start_program "$program/tessaro" "$@"
    while kill -0 $pid 2>/dev/null; do
        if [ -n "$(DISPLAY=$display xdotool search --onlyvisible --name "^$title\$" 2>/dev/null)" ]; then
            shown=$(date +%s.%N)
            break
        fi
        sleep 0.02
    done
    local cpu
    cpu=$(cpu_seconds $pid)
    stop_program_and_display
    [ -n "$shown" ] || return 1
    echo "$(echo "$shown - $start" | bc) $cpu"
}

report() {
    local label=$1 title=$2
    shift 2
    local times=() run result
    for run in $(seq 1 "$runs"); do
        local load
        load=$(cut -d' ' -f1 /proc/loadavg)
        if ! result=$(time_start "$title" "$@"); then
            echo "$label, run $run: the program ended before its window showed the title" >&2
            continue
        fi
        printf '%s, run %d: %.2f s to the titled window, %s s of CPU, load %s before\n' \
            "$label" "$run" "${result%% *}" "${result##* }" "$load"
        times+=("${result%% *}")
    done
    [ ${#times[@]} -gt 0 ] || return 1
    local median
    median=$(median "${times[@]}")
    printf '%s: median of %d: %.2f s (cores %s)\n' "$label" "${#times[@]}" "$median" "${cores:-all}"
}

report "empty editor" "Tessaro"
report "1,000,000 lights" "Tessaro - A million lights" "$sets/lights.vxl"
report "1,000,000 plates" "Tessaro - A million plates" "$sets/plates.vxl"
report "10 MB comment" "Tessaro - A long comment" "$sets/comment.vxl"
