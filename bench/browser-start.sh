#!/bin/bash
# Times the editor started on the browser over a large collection, whole process, as a person sees it: from the
# start of the program under Xvfb to the first rows painted in the browser's grid (their alternating row colours
# read off the screen). The bench row "browser opens on 100,000 sets" leaves out the editor's own start, the
# window and the first paint; this one does not.
#
# The collection is made once (untimed) in the work folder: one sub-folder per set holding its ".vxl" file and
# the pictures a set names (icon, background, environment, reflection, preview), all hard links to a few copies
# of one small JPEG so that the collection stays small on disk. The program is copied beside its own settings file (the
# browser at start, the collection folder) so that nothing of the user's settings is read or written.
#
# Usage: bench/browser-start.sh [--build DIR] [--sets N] [--runs N] [--cores LIST] [--work DIR]
#   --build DIR   the build folder holding tessaro (default: build)
#   --sets N      sets in the collection (default 100000)
#   --runs N      starts timed; each one's figures are printed, then the median (default 3)
#   --cores LIST  run the program on these cores only (taskset -c LIST), e.g. 2,3
#   --work DIR    where the collection and the program's copy go (default: /tmp/tessaro-browser-start)
set -u
. "$(dirname "$0")/start-support.sh"

build=build
sets=100000
runs=3
cores=
work=/tmp/tessaro-browser-start
while [ $# -gt 0 ]; do
    case $1 in
        --build) build=${2:?}; shift 2 ;;
        --sets) sets=${2:?}; shift 2 ;;
        --runs) runs=${2:?}; shift 2 ;;
        --cores) cores=${2:?}; shift 2 ;;
        --work) work=${2:?}; shift 2 ;;
        *) echo "unknown option: $1" >&2; exit 2 ;;
    esac
done
require_program_and_tools Xvfb xwininfo import python3

collection="$work/collection-$sets"
if [ ! -f "$collection/.complete" ]; then
    echo "making $sets sets in $collection ..." >&2
    mkdir -p "$collection"
    convert -size 128x128 gradient:red-blue "$work/icon.jpg" || exit 1
    python3 - "$collection" "$sets" "$work/icon.jpg" <<'EOF' || exit 1
import os, shutil, sys
root, count, icon = sys.argv[1], int(sys.argv[2]), sys.argv[3]
# A file takes some 65,000 links at most: each block of sets links to a copy of its own.
block = 10000
words = ["Alpine", "meadow", "harbour", "dusk", "forest", "clearing", "studio", "loft", "desert", "noon"]
for i in range(count):
    folder = os.path.join(root, "set%06d" % i)
    os.makedirs(folder, exist_ok=True)
    source = os.path.join(root, ".icon-%d.jpg" % (i // block))
    if i % block == 0 and not os.path.exists(source):
        shutil.copyfile(icon, source)
    for picture in ("icon.jpg", "bg.jpg", "env.jpg", "ref.jpg", "preview.jpg"):
        target = os.path.join(folder, picture)
        if not os.path.exists(target):
            os.link(source, target)
    name = "%s %s %06d" % (words[i % 10], words[(i // 10) % 10], i)
    with open(os.path.join(folder, "set%06d.vxl" % i), "w", newline="\r\n") as f:
        f.write('[Header]\nICOfile = "icon.jpg"\nName = "%s"\nAuthor = "bench"\n'
                'Comment = "a set of the start-up collection"\nLocation = "somewhere"\n'
                'GEOlat = 45.5\nGEOlong = 7.25\nPREVIEWfile = "preview.jpg"\n'
                '[Background]\nBGfile = "bg.jpg"\nBGmap = 1\n[Environment]\nEVfile = "env.jpg"\nEVmap = 1\n'
                '[Reflection]\nREFfile = "ref.jpg"\nREFmap = 1\n' % name)
EOF
    touch "$collection/.complete"
fi

program="$work/program"
copy_program "$build" "$program" "VexaDir = $collection\nBstart = 1\n"

# The first row's and the second row's colours (the grid starts 40 pixels below the dialog's top).
row_colours() {
    import -window "$1" -crop 1x1+300+75 -format '%[hex:p{0,0}]' info: 2>/dev/null
    printf ' '
    import -window "$1" -crop 1x1+300+145 -format '%[hex:p{0,0}]' info: 2>/dev/null
}

times=()
for run in $(seq 1 "$runs"); do
    display=:$((90 + run))
    start_display $display
    load=$(cut -d' ' -f1 /proc/loadavg)
    start=$(date +%s.%N)
    start_program "$program/tessaro"
    painted=
    while kill -0 $pid 2>/dev/null; do
        window=$(DISPLAY=$display xwininfo -root -tree 2>/dev/null | awk '/"Browse"/ {print $1; exit}')
        if [ -n "$window" ]; then
            colours=$(DISPLAY=$display row_colours "$window")
            set -- $colours
            # Two different row colours, neither black: the rows are painted.
            if [ $# -eq 2 ] && [ "$1" != "$2" ] && [ "$1" != 000000 ] && [ "$2" != 000000 ]; then
                painted=$(date +%s.%N)
                break
            fi
        fi
        sleep 0.05
    done
    cpu=$(cpu_seconds $pid)
    stop_program_and_display
    if [ -z "$painted" ]; then
        echo "run $run: the program ended before painting rows" >&2
        continue
    fi
    seconds=$(echo "$painted - $start" | bc)
    times+=("$seconds")
    printf 'run %d: first rows painted after %.2f s, %s s of CPU, load %s before\n' "$run" "$seconds" "$cpu" "$load"
done
[ ${#times[@]} -gt 0 ] || exit 1
median=$(median "${times[@]}")
printf 'median of %d: %.2f s (%s sets, cores %s)\n' "${#times[@]}" "$median" "$sets" "${cores:-all}"
