#!/bin/bash
# Times the program's file jobs beside other programs doing the same work on the same files, whole process
# against whole process: our side is build/bench/tessaro_job, which starts, decodes, works, encodes and exits
# as the peers do. Each round runs every side, ours first in odd rounds and last in even ones, and prints the
# load average before and after; the table gives the medians over the rounds of the wall time, the processor time
# (user + system, all threads and processes) and the peak resident memory, measured by /usr/bin/time for every
# process on every side. A peer made of several processes at once (a pipe) counts the sum of their peaks; one made
# of commands run one after another counts the largest.
#
# Every row checks the outputs of the first round against each other before it times anything more: the pixel
# statistics of both sides' files (read by oiiotool --stats, the same reader for both) or the statistics the read
# jobs print must agree within the tolerance the row states. A peer whose output disagrees is named under the
# table with what differed and is not timed further; a row without an agreeing peer has no line in the table.
# Where a row offers several peers for the same work, the table shows the fastest of those that agree.
#
# Inputs, each made once (untimed) when a row first needs it: the synthetic 8192 x 4096 panorama as float ZIP
# EXR, Radiance HDR and PFM, a 4096 x 2048 one as EXR; a real panorama, blender-data's forest.exr scaled to
# 8192 x 4096 by oiiotool as float ZIP EXR, with a Radiance HDR written by oiiotool and a PFM written by vips
# (whose header holds a comment line) from it; the synthetic EXR written again by oiiotool as half floats with ZIP,
# PIZ, DWAA and DWAB compression, as float PIZ, and its top 8192 x 1024 rows as float ZIP in one tile; the same
# written by oiiotool as deflated 16-bit and float TIFF. The half ZIP
# read is also timed beside a plain inflate of the file's chunks (tessaro_job inflate: libdeflate alone, no pixels
# placed, nothing summed), the floor under any read of that file.
#
# Peers (Debian packages): oiiotool (openimageio-tools), vips (libvips-tools), pfsin, pfstmo_drago03 and
# pfsoutimgmagick (pfstools, pfstmo), nona (hugin-tools); the real panorama comes from blender-data. A peer that
# is not installed, or an input that cannot be made, leaves its row out with a line saying so.
#
# Usage: bench/compare-peers.sh [--build DIR] [--runs N] [--cores LIST] [--realtime] [--only TEXT] [--without TEXT]
#   --build DIR   the build folder holding bench/tessaro_job (default: build)
#   --runs N      rounds per row; the medians are printed (default 5)
#   --cores LIST  run every process of every side on these cores only (taskset -c LIST), e.g. 0,1
#   --realtime    run every process of every side in the real-time class (chrt -f 1, as root): on a machine that
#                 other work keeps busy, the kernel shares the cores out by session, so that the threads of one
#                 process get about the time one thread would; with --cores, the sides then have those cores.
#                 A program whose threads wait by spinning loses by it (oiiotool's reads take 3 to 4 times as long)
#   --only TEXT   only the rows whose name contains TEXT
#   --without TEXT  leave out the peers whose label contains TEXT (e.g. "now=1", a slow one that is never fastest)
set -u

build=build
runs=5
cores=
realtime=
only=
without=
while [ $# -gt 0 ]; do
    case $1 in
        --build) build=${2:?}; shift 2 ;;
        --runs) runs=${2:?}; shift 2 ;;
        --cores) cores=${2:?}; shift 2 ;;
        --realtime) realtime=1; shift ;;
        --only) only=${2:?}; shift 2 ;;
        --without) without=${2:?}; shift 2 ;;
        *) sed -n '/^# Usage/,/^set -u/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2; exit 2 ;;
    esac
done
case $runs in '' | *[!0-9]* | 0) echo "--runs takes a whole number above 0" >&2; exit 2 ;; esac

job=$build/bench/tessaro_job
[ -x "$job" ] || { echo "$job is missing: build first (cmake --build $build)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is missing (Debian package time)" >&2; exit 1; }
pin=()
if [ -n "$realtime" ]; then
    chrt -f 1 true 2> /dev/null || { echo "chrt cannot run a process in the real-time class here" >&2; exit 1; }
    pin=(chrt -f 1)
fi
if [ -n "$cores" ]; then
    taskset -c "$cores" true 2> /dev/null || { echo "taskset cannot pin to cores $cores" >&2; exit 1; }
    pin+=(taskset -c "$cores")
fi

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
load() { cut -d' ' -f1-3 /proc/loadavg; }

# The cores a process may use: ours, vips and the OpenMP peers count them from the affinity; oiiotool counts the
# machine's, so it is told.
usable=$("${pin[@]}" nproc)
echo "machine: $(nproc --all) cores; ${cores:+pinned to cores $cores ($usable usable); }${realtime:+real-time class; }$runs" \
    "rounds per row"
echo "load average at the start: $(load)"

# Every process of a measured side runs through t: pinned when asked, and its times and peak appended to $acc.
acc=
t() { "${pin[@]}" /usr/bin/time -a -o "$acc" -f '%U %S %M' "$@"; }

# measure SIDE MODE COMMAND...: runs the command (a function whose processes go through t and whose files go to
# $out) once, with its standard output kept in $dir/stdout-SIDE, and appends "wall cpu peak" (seconds, seconds,
# MiB) to $dir/time-SIDE. MODE sum: the processes ran at once; max: one by one.
measure() {
    local side=$1 mode=$2
    shift 2
    acc=$dir/acc
    : > "$acc"
    local start end
    start=$(date +%s.%N)
    if ! "$@" > "$dir/stdout-$side" 2> "$dir/stderr"; then
        echo "  $side failed: $(tail -n 3 "$dir/stderr" | tr '\n' ' ')" >&2
        return 1
    fi
    end=$(date +%s.%N)
    awk -v wall="$(echo "$end - $start" | bc)" -v mode="$mode" '
        { cpu += $1 + $2; kib = $3; if (mode == "sum") peak += kib; else if (kib > peak) peak = kib }
        END { if (NR == 0) exit 1; printf "%.3f %.3f %.1f\n", wall, cpu, peak / 1024 }' "$acc" >> "$dir/time-$side"
}

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
column_median() { awk -v c="$2" '{ print $c }' "$1" | median; }

missing() {
    local program
    for program in "$@"; do
        command -v "$program" > /dev/null || { echo "$program"; return; }
    done
}

forest_source=/usr/share/blender/datafiles/studiolights/world/forest.exr

# make_input NAME: the input file $dir/NAME, made once and untimed.
make_input() {
    local file=$dir/$1
    [ -e "$file" ] && return 0
    case $1 in
        in-4096.*) "$job" input "$file" 4096 2048 > /dev/null ;;
        in.*) "$job" input "$file" > /dev/null ;;
        forest.exr)
            [ -r "$forest_source" ] || { echo "  $forest_source is missing (Debian package blender-data)" >&2; return 1; }
            [ -z "$(missing oiiotool)" ] || { echo "  oiiotool makes the real input and is not installed" >&2; return 1; }
            oiiotool "$forest_source" --ch R,G,B --resize 8192x4096 -d float --compression zip -o "$file" ;;
        forest.hdr) make_input forest.exr && oiiotool "$dir/forest.exr" -o "$file" ;;
        in-zip.exr | in-piz.exr | in-dwaa.exr | in-dwab.exr)
            [ -z "$(missing oiiotool)" ] || { echo "  oiiotool writes $1 and is not installed" >&2; return 1; }
            local compression=${1#in-}
            make_input in.exr && oiiotool "$dir/in.exr" -d half --compression "${compression%.exr}" -o "$file" ;;
        in-float-piz.exr)
            [ -z "$(missing oiiotool)" ] || { echo "  oiiotool writes $1 and is not installed" >&2; return 1; }
            make_input in.exr && oiiotool "$dir/in.exr" -d float --compression piz -o "$file" ;;
        in-tall-tile.exr)
            [ -z "$(missing oiiotool)" ] || { echo "  oiiotool writes $1 and is not installed" >&2; return 1; }
            make_input in.exr &&
                oiiotool "$dir/in.exr" --cut 8192x1024+0+0 -d float --compression zip --tile 8192 1024 -o "$file" ;;
        in-16.tif | in-float.tif)
            [ -z "$(missing oiiotool)" ] || { echo "  oiiotool writes $1 and is not installed" >&2; return 1; }
            local depth=${1#in-}
            make_input in.exr && oiiotool "$dir/in.exr" -d "$( [ "${depth%.tif}" = 16 ] && echo uint16 || echo float)" \
                --compression zip -o "$file" ;;
        forest.pfm)
            [ -z "$(missing vips)" ] || { echo "  vips writes the real PFM and is not installed" >&2; return 1; }
            make_input forest.exr && vips copy "$dir/forest.exr" "$file" ;;
        *) return 1 ;;
    esac
}

# The statistics of an image file as oiiotool reads it, on one line: width, height, channels, then the minimum,
# maximum and mean of each of the first three channels (an alpha channel a peer adds is not compared). With a
# second word "disc", of the centred square inside the disc the picture's shorter side spans (what lies outside
# an angular map's disc is not part of the map).
file_stats() {
    local -a args=(--stats "$1")
    if [ "${2:-}" = disc ]; then
        local w h side
        read -r w h < <(oiiotool --info "$1" 2> /dev/null | sed -n 's/.*: *\([0-9]*\) x *\([0-9]*\),.*/\1 \2/p')
        [ -n "$w" ] || return 1
        side=$(awk -v w="$w" -v h="$h" 'BEGIN { s = (w < h ? w : h) / sqrt(2); printf "%d", s }')
        args=("$1" --cut "${side}x${side}+$(((w - side) / 2))+$(((h - side) / 2))" --printstats)
    fi
    oiiotool "${args[@]}" 2> /dev/null | awk '
        NR == 1 { sub(/^.*: */, ""); gsub(/[x,]/, " "); w = $1; h = $2; c = $3 }
        $1 == "Stats" && ($2 == "Min:" || $2 == "Max:" || $2 == "Avg:") {
            k = substr($2, 1, 3); for (i = 0; i < 3; ++i) v[k, i] = (i < c ? $(3 + i) : $(3 + c - 1)) }
        END { if (!w) exit 1; printf "%d %d %d", w, h, c
              for (i = 0; i < 3; ++i) printf " %s %s %s", v["Min", i], v["Max", i], v["Avg", i]; print "" }'
}

# agree_files SPEC NAME...: the files NAME in both sides' output folders have the same size and, for each entry
# STAT:REL:ABS of SPEC (comma-separated; STAT min, max or avg; SPEC "size" compares the size alone; an entry "disc"
# takes the statistics inside an angular map's disc), per channel |ours - peer| <= REL * max(|ours|, |peer|) + ABS.
# Says what it compared, or what differed (and fails).
agree_files() {
    local spec=$1 name ours peer
    shift
    for name in "$@"; do
        local region=
        [[ $spec == *disc* ]] && region=disc
        ours=$(file_stats "$dir/out-ours/$name" $region) || { echo "ours wrote no readable $name"; return 1; }
        peer=$(file_stats "$dir/out-$side_checked/$name" $region) || { echo "the peer wrote no readable $name"; return 1; }
        awk -v spec="$spec" -v name="$name" -v ours="$ours" -v peer="$peer" 'BEGIN {
            split(ours, a, " "); split(peer, b, " ")
            if (a[1] != b[1] || a[2] != b[2]) { printf "%s: %sx%s against %sx%s\n", name, a[1], a[2], b[1], b[2]; exit 1 }
            column["min"] = 0; column["max"] = 1; column["avg"] = 2
            n = split(spec, entries, ","); said = name ": " a[1] "x" a[2]; compared = 0
            for (e = 1; e <= n; ++e) {
                split(entries[e], f, ":")
                if (!(f[1] in column)) continue
                for (ch = 0; ch < 3; ++ch) {
                    i = 4 + 3 * ch + column[f[1]]; x = a[i] + 0; y = b[i] + 0
                    m = (x < 0 ? -x : x) > (y < 0 ? -y : y) ? (x < 0 ? -x : x) : (y < 0 ? -y : y)
                    d = x - y; if (d < 0) d = -d
                    if (d > f[2] * m + f[3]) { printf "%s: %s of channel %d is %s against %s\n", name, f[1], ch + 1, a[i], b[i]; exit 1 }
                }
                said = said ", " f[1] " " a[4 + column[f[1]]] "/" b[4 + column[f[1]]]; compared = 1
            }
            print said (compared ? " (first channel, ours/peer)" : "") }' || return 1
    done
}

# The mean of the first three channels a read job printed: ours "mean level M"; oiiotool's "Stats Avg:" line;
# vips stats' matrix (kept as stats.mat in the side's folder: band rows 2 to 4, mean in column 5); vips avg's one
# number.
printed_mean() {
    local side=$1
    if [ -s "$dir/out-$side/stats.mat" ]; then
        awk 'NR >= 3 && NR <= 5 { s += $5; ++n } END { if (n == 3) printf "%.9g\n", s / 3; else exit 1 }' \
            "$dir/out-$side/stats.mat"
    else
        awk '/mean level/ { sub(/.*mean level /, ""); sub(/,.*/, ""); print; found = 1; exit }
             $1 == "Stats" && $2 == "Avg:" { printf "%.9g\n", ($3 + $4 + $5) / 3; found = 1; exit }
             NF == 1 && $1 ~ /^[-+0-9.eE]+$/ { print $1; found = 1; exit }
             END { if (!found) exit 1 }' "$dir/stdout-$side"
    fi
}

# agree_means REL [SCALE]: the read jobs' means of the first three channels agree within REL of the larger, the
# peer's divided by SCALE (65535 where the peers give 16-bit integers as they are and ours as 0..1).
agree_means() {
    local ours peer
    ours=$(printed_mean ours) || { echo "ours printed no mean"; return 1; }
    peer=$(printed_mean "$side_checked") || { echo "the peer printed no mean"; return 1; }
    peer=$(awk -v y="$peer" -v s="${2:-1}" 'BEGIN { printf "%.9g\n", y / s }')
    awk -v x="$ours" -v y="$peer" -v rel="$1" 'BEGIN {
        d = x - y; if (d < 0) d = -d; m = (x > y ? x : y); if (m < 0) m = -m
        if (d > rel * m) { printf "mean %s against %s\n", x, y; exit 1 }
        printf "mean %s/%s (ours/peer)\n", x, y }'
}

summary=()
wrong=()
# row NAME INPUT IMAGE_MIB CHECK OURS PEER...
# IMAGE_MIB: one full float image of the job's input, the allowance of the memory rule. CHECK: a command (with its
# words) that compares the outputs of ours and of the peer $side_checked, says what it found and fails when they
# disagree; it may write a note to $dir/note, which joins the peer's name in the table. Each PEER is MODE|LABEL|PROGRAMS|FUNCTION.
row() {
    local name=$1 input=$2 image=$3 check=$4 ours=$5
    shift 5
    [[ -z $only || $name == *"$only"* ]] || return 0
    echo
    echo "$name"
    local spec mode label programs fn absent
    local -a modes=() labels=() fns=()
    for spec in "$@"; do
        IFS='|' read -r mode label programs fn <<< "$spec"
        if [[ -n $without && $label == *"$without"* ]]; then
            echo "  peer $label left out, as asked"
            continue
        fi
        # shellcheck disable=SC2086  # the program list is words
        absent=$(missing $programs)
        if [ -n "$absent" ]; then
            echo "  peer $label left out: $absent is not installed"
        else
            modes+=("$mode"); labels+=("$label"); fns+=("$fn")
        fi
    done
    if [ ${#fns[@]} -eq 0 ]; then
        summary+=("| $name | | no peer installed | | | |")
        return 0
    fi
    if ! make_input "$input"; then
        echo "  left out: the input $input could not be made"
        summary+=("| $name | the input could not be made | | | | |")
        return 0
    fi
    local -a live=() notes=()
    local k
    for k in "${!fns[@]}"; do live+=(1); notes+=(""); rm -f "$dir/time-p$k"; done
    rm -f "$dir/time-ours"
    local round side order found
    for round in $(seq "$runs"); do
        order=ours
        for k in "${!fns[@]}"; do [ "${live[$k]}" = 1 ] && order="$order p$k"; done
        [ $((round % 2)) -eq 0 ] && order=$(echo "$order" | tr ' ' '\n' | tac | tr '\n' ' ')
        local before after
        before=$(load)
        for side in $order; do
            out=$dir/out-$side
            rm -rf "$out" && mkdir "$out"
            if [ "$side" = ours ]; then
                measure ours max "$ours" || { summary+=("| $name | failed | | | | |"); return 0; }
            else
                k=${side#p}
                measure "$side" "${modes[$k]}" "${fns[$k]}" || { live[k]=0; echo "  ${labels[$k]} failed"; }
            fi
        done
        after=$(load)
        if [ "$round" = 1 ]; then
            for k in "${!fns[@]}"; do
                [ "${live[$k]}" = 1 ] || continue
                side_checked=p$k
                rm -f "$dir/note"
                # shellcheck disable=SC2086  # the check is a command with its words
                found=$($check)
                local agreed=$?
                found=${found//$'\n'/; }
                if [ $agreed = 0 ]; then
                    echo "  outputs agree with ${labels[$k]}: $found"
                    notes[k]=$(cat "$dir/note" 2> /dev/null)
                else
                    echo "  outputs DISAGREE with ${labels[$k]}: $found"
                    wrong+=("$name: ${labels[$k]} left out, its output disagrees with ours: $found")
                    live[k]=0
                fi
            done
        fi
        local alive=0
        for k in "${!fns[@]}"; do [ "${live[$k]}" = 1 ] && alive=1; done
        if [ $alive = 0 ]; then
            echo "  no peer's output agrees: the row is left out of the table"
            rm -rf "$dir"/out-*
            return 0
        fi
        local line="  round $round: load $before -> $after;"
        for side in $order; do
            if [ "$side" = ours ]; then
                line="$line ours"
            else
                k=${side#p}
                [ "${live[$k]}" = 1 ] || continue
                line="$line ${labels[$k]}"
            fi
            line="$line $(tail -n 1 "$dir/time-$side" | cut -d' ' -f1) s;"
        done
        echo "$line"
        rm -rf "$dir"/out-*
    done
    # The fastest peer whose output agreed.
    local best='' bestWall='' w others=''
    for k in "${!fns[@]}"; do
        [ "${live[$k]}" = 1 ] || continue
        w=$(column_median "$dir/time-p$k" 1)
        others="$others${others:+, }${labels[$k]} $w s"
        if [ -z "$best" ] || awk -v a="$w" -v b="$bestWall" 'BEGIN { exit !(a < b) }'; then best=$k; bestWall=$w; fi
    done
    if [ -z "$best" ]; then
        echo "  no peer's output agrees: the row is left out of the table"
        return 0
    fi
    label=${labels[$best]}${notes[$best]:+; ${notes[$best]}}
    [ ${#fns[@]} -gt 1 ] && label="$label (fastest of: $others)"
    local c p pw pc pp
    w=$(column_median "$dir/time-ours" 1); c=$(column_median "$dir/time-ours" 2); p=$(column_median "$dir/time-ours" 3)
    pw=$(column_median "$dir/time-p$best" 1); pc=$(column_median "$dir/time-p$best" 2); pp=$(column_median "$dir/time-p$best" 3)
    line=$(awk -v w="$w" -v c="$c" -v p="$p" -v pw="$pw" -v pc="$pc" -v pp="$pp" -v image="$image" \
               -v name="$name" -v label="$label" 'BEGIN {
        limit = 1.5 * pp + image
        printf "| %s | %.2f s, CPU %.2f s, %.0f MiB | %s | %.2f s, CPU %.2f s, %.0f MiB | %.2f / %.2f / %.2f | %s (%.0f <= %.0f MiB) |",
               name, w, c, p, label, pw, pc, pp, w / pw, c / pc, p / pp, p <= limit ? "holds" : "FAILS", p, limit }')
    echo "  median: ${line}"
    summary+=("$line")
}

full=384  # MiB of one 8192 x 4096 float RGB image
quarter=96

# Reading with the pixel statistics, writing nothing: ours opens the file as the editor opens an environment or
# reflection map (the mean, lowest and highest level, the preview and the thumbnail; a PFM or Radiance file is read
# a row at a time and an EXR file a strip of rows at a time, the other formats are decoded whole); oiiotool --stats and vips stats compute each channel's
# minimum, maximum, mean and deviation. oiiotool takes --stats only before its input (placed after it, it computes
# nothing); it is offered twice, reading the whole file at once (-i:now=1) and through its image cache, whose
# waiting threads spin. Checked: the means of the first three channels agree within 1e-4 of the larger.
ours_read() { t "$job" read "$dir/$input_file"; }
oiio_read_now() { t oiiotool --threads "$usable" --stats -i:now=1 "$dir/$input_file"; }
oiio_read_cache() { t oiiotool --threads "$usable" --stats "$dir/$input_file"; }
vips_read_stats() { t vips stats "$dir/$input_file" "$out/stats.mat"; }
vips_read_avg() { t vips avg "$dir/$input_file"; }
read_peers=("max|oiiotool --stats -i:now=1|oiiotool|oiio_read_now" "max|oiiotool --stats|oiiotool|oiio_read_cache"
            "max|vips stats|vips|vips_read_stats")
input_file=in.exr
row "8K float ZIP EXR read" in.exr $full "agree_means 1e-4" ours_read "${read_peers[@]}"
input_file=forest.exr
row "8K real float ZIP EXR read (forest.exr scaled)" forest.exr $full "agree_means 1e-4" ours_read "${read_peers[@]}"
# The other compressions the editor's maps come in, and a tile as tall as a strip of 1024 rows, which every
# reading thread needs at once.
for input_file in in-zip.exr in-piz.exr in-dwaa.exr in-dwab.exr; do
    kind=${input_file#in-}
    kind=${kind%.exr}
    row "8K half ${kind^^} EXR read" $input_file $full "agree_means 1e-4" ours_read "${read_peers[@]}"
done
# The floor of the half ZIP read: nothing is compared, as it makes no pixels.
floor_inflate() { t "$job" inflate "$dir/$input_file"; }
no_output() { echo "a floor, which makes no pixels: nothing compared"; }
input_file=in-zip.exr
row "8K half ZIP EXR read beside a plain inflate of its chunks" $input_file $full no_output ours_read \
    "max|tessaro_job inflate (libdeflate alone)|true|floor_inflate"
input_file=in-float-piz.exr
row "8K float PIZ EXR read" $input_file $full "agree_means 1e-4" ours_read "${read_peers[@]}"
input_file=in-tall-tile.exr
row "8192 x 1024 float ZIP EXR in one tile read" $input_file $((full / 4)) "agree_means 1e-4" ours_read \
    "${read_peers[@]}"
# TIFF panoramas as stitchers write them, deflated in strips: 16-bit (read as 0..1) and float.
for input_file in in-16.tif in-float.tif; do
    kind=${input_file#in-}
    kind=${kind%.tif}
    scale=1
    [ "$kind" = 16 ] && kind=16-bit && scale=65535
    row "8K $kind TIFF read" $input_file $full "agree_means 1e-4 $scale" ours_read "${read_peers[@]}"
done
# vips avg decodes and averages all channels.
input_file=in.pfm
row "8K PFM read" in.pfm $full "agree_means 1e-4" ours_read "max|vips avg|vips|vips_read_avg"
input_file=forest.pfm
row "8K PFM written by vips read" forest.pfm $full "agree_means 1e-4" ours_read "max|vips avg|vips|vips_read_avg"

# Saves, the decode included on both sides; the peak is what these rows are about. HDR and PFM are saved from
# the PFM. vips reads a PFM as sRGB and its Radiance writer would turn that into linear light, so it is told the
# pixels are linear already (--interpretation scrgb). vips writes no EXR: that row's peer is oiiotool, from the
# EXR to the program's own EXR layout, half floats with PIZ compression. Checked: each channel's minimum, maximum
# and mean, within 1% for Radiance's 8-bit mantissas, 0.2% for half floats, exactly for PFM.
ours_save_hdr() { t "$job" convert "$dir/$input_file" "$out/out.hdr"; }
peer_save_hdr() { t vips copy "$dir/$input_file" "$out/out.hdr" --interpretation scrgb; }
input_file=in.pfm
row "8K PFM to HDR save" in.pfm $full "agree_files min:0.01:1e-3,max:0.01:0,avg:0.01:1e-4 out.hdr" ours_save_hdr \
    "max|vips copy --interpretation scrgb|vips|peer_save_hdr"
input_file=forest.pfm
row "8K PFM written by vips to HDR save" forest.pfm $full \
    "agree_files min:0.01:1e-3,max:0.01:0,avg:0.01:1e-4 out.hdr" ours_save_hdr \
    "max|vips copy --interpretation scrgb|vips|peer_save_hdr"
ours_save_exr() { t "$job" convert "$dir/$input_file" "$out/out.exr"; }
peer_save_exr() {
    t oiiotool --threads "$usable" -i:now=1 "$dir/$input_file" -d half --compression piz -o "$out/out.exr"
}
for input_file in in.exr forest.exr; do
    row "8K $( [ $input_file = forest.exr ] && echo "real ")float ZIP EXR to EXR (half, PIZ) save" $input_file $full \
        "agree_files min:0.002:1e-4,max:0.002:1e-4,avg:0.002:1e-4 out.exr" ours_save_exr \
        "max|oiiotool -i:now=1 -o|oiiotool|peer_save_exr"
done
ours_save_pfm() { t "$job" convert "$dir/in.pfm" "$out/out.pfm"; }
peer_save_pfm() { t vips copy "$dir/in.pfm" "$out/out.pfm"; }
row "8K PFM to PFM save" in.pfm $full "agree_files min:1e-6:0,max:1e-6:0,avg:1e-6:0 out.pfm" ours_save_pfm \
    "max|vips copy|vips|peer_save_pfm"

# Our blur of radius 8 is a raised-cosine kernel, 1 + cos(pi t / 8) for taps t = -7..7; its standard deviation,
# sqrt(sum w t^2 / sum w), is 2.892 pixels (8 * sqrt(1/3 - 2/pi^2) in the continuous limit). vips gets that sigma,
# float arithmetic, and a minimum amplitude of 0.05, at which its Gaussian mask is 15 taps wide as ours is.
# Checked: each channel's mean within 1%; the maxima within 25%, as the two kernels' shapes differ.
ours_blur() { t "$job" blur "$dir/in.hdr" "$out/blurred.hdr" 8; }
peer_blur() { t vips gaussblur "$dir/in.hdr" "$out/blurred.hdr" 2.892 --min-ampl 0.05 --precision float; }
row "8K HDR blur radius 8, HDR out" in.hdr $full "agree_files avg:0.01:1e-4,max:0.25:0 blurred.hdr" ours_blur \
    "max|vips gaussblur sigma 2.892|vips|peer_blur"

# Drago's operator (bias 0.85 on both sides) to a JPEG of quality 75, gamma-corrected on both sides: ours with
# gamma 2.2, the peer with pfsoutimgmagick's sRGB curve, which its manual offers in place of pfsgamma -g 2.2.
# Checked: each channel's mean within 10%: the two implementations of Drago's operator differ (ours follows the
# image library's), by 3 levels of 255 on the synthetic panorama and 8 on the real one, the sRGB curve accounting
# for less than 1 of them.
ours_drago() { t "$job" drago "$dir/$input_file" "$out/drago.jpg"; }
peer_drago() {
    t pfsin "$dir/$input_file" | t pfstmo_drago03 | t pfsoutimgmagick --srgb --quality 75 "$out/drago.jpg"
    [ "${PIPESTATUS[*]}" = "0 0 0" ]
}
for input_file in in.exr forest.exr; do
    row "8K $( [ $input_file = forest.exr ] && echo "real ")float ZIP EXR Drago, JPEG out" $input_file $full \
        "agree_files avg:0.1:0 drago.jpg" ours_drago \
        "sum|pfsin, pfstmo_drago03, pfsoutimgmagick (a pipe)|pfsin pfstmo_drago03 pfsoutimgmagick|peer_drago"
done

# A 2048 x 2048 angular map of a 4096 x 2048 panorama, nearest-neighbour sampling on both sides (ours samples the
# panorama box-scaled to 2048 x 2048, as set creation makes maps; nona's m line i6 is its nearest neighbour),
# from RGB to half-float PIZ EXR. nona always adds an alpha channel to what it writes (hugin 2022 has no option
# to leave it out): its file has four channels to our three, and only the first three are compared. Checked,
# inside the disc (the corners outside it are no part of the map, and the two fill them differently): each
# channel's maximum and mean within 2%. nona 2022 writes this EXR with every value above 1 cut to 1 (the sun's
# 60000 becomes 1; neither -r hdr, the p line's R1 nor a linear response changed that), so the check leaves the
# row out.
cat > "$dir/angular.pto" << PTO
p f3 w2048 h2048 v360 E0 R0 n"EXR"
m i6
i w4096 h2048 f4 v360 r0 p0 y0 n"$dir/in-4096.exr"
PTO
ours_angular() { t "$job" angular "$dir/in-4096.exr" "$out/angular.exr" 2048; }
peer_angular() { t nona -m EXR -o "$out/angular" "$dir/angular.pto"; }
row "4K float ZIP EXR to 2048x2048 angular, EXR out" in-4096.exr $quarter "agree_files disc,max:0.02:0,avg:0.02:1e-4 angular.exr" \
    ours_angular "max|nona|nona|peer_angular"

# A new set from an 8K HDR with the default settings: a 128 x 128 icon, the full-size background tone-mapped
# to 8 bits and a 600 x 300 preview of it (JPEG, quality 75), a 360 x 180 environment blurred at radius 30 and a
# half-size reflection (Radiance HDR), and the set file. The vips pipeline makes the same five files at the same
# sizes and formats: the source decoded once to floats (vips keeps a Radiance image in its packed form otherwise,
# and its halving then averages the packed bytes: the reflection came out 3 to 5% too dark), its sRGB form for
# the three pictures, a box halving for the reflection, and the environment's blur at the sigma of our radius-30 kernel (10.845; minimum amplitude 0.025
# gives its 59 taps). Its eight commands hand the images on through vips' own files, which ours never writes:
# their size is said beside the peer. Checked: every picture's size, and each channel's mean of the two maps
# within 2% (the pictures' tone curves differ: ours is the filmic curve the settings name, the peer's sRGB).
ours_newset() { t "$job" newset "$dir/$input_file" "$out"; }
peer_newset() {
    local set=$out/${input_file%.*}
    local base=${input_file%.*}
    mkdir "$set" &&
        t vips rad2float "$dir/$input_file" "$out/source.v" &&
        t vips scRGB2sRGB "$out/source.v" "$out/background.v" &&
        t vips jpegsave "$out/background.v" "$set/${base}_Bg.jpg" --Q 75 &&
        t vips resize "$out/background.v" "$set/${base}_Prev.jpg[Q=75]" 0.0732421875 &&
        t vips extract_area "$out/background.v" "$set/${base}_Thumb.jpg[Q=75]" 64 64 128 128 &&
        t vips resize "$out/source.v" "$out/environment.v" 0.0439453125 &&
        t vips gaussblur "$out/environment.v" "$set/${base}_Env.hdr" 10.845 --min-ampl 0.025 --precision float &&
        t vips shrink "$out/source.v" "$set/${base}_Ref.hdr" 2 2 &&
        printf '%s\r\n' '[Header]' "ICOfile = \"${base}_Thumb.jpg\"" "Name = \"$base\"" \
            "PREVIEWfile = \"${base}_Prev.jpg\"" '[Background]' "BGfile = \"${base}_Bg.jpg\"" 'BGheight = 4096' \
            '[Enviroment]' "EVfile = \"${base}_Env.hdr\"" 'EVheight = 180' 'EVgamma  = 2.200000' '[Reflection]' \
            "REFfile = \"${base}_Ref.hdr\"" 'REFheight = 2048' 'REFgamma  = 2.200000' '' > "$set/$base.vxl"
}
check_newset() {
    local base=${input_file%.*}
    agree_files size "$base/${base}_Thumb.jpg" "$base/${base}_Bg.jpg" "$base/${base}_Prev.jpg" &&
        agree_files avg:0.02:1e-4 "$base/${base}_Env.hdr" "$base/${base}_Ref.hdr" || return 1
    echo "writes $(du -cm "$dir/out-$side_checked"/*.v | tail -n 1 | cut -f1) MiB of intermediate files" > "$dir/note"
}
for input_file in in.hdr forest.hdr; do
    row "new set from an 8K $( [ $input_file = forest.hdr ] && echo "real ")HDR" $input_file $full check_newset \
        ours_newset "max|vips, 8 commands|vips|peer_newset"
done

echo
echo "load average at the end: $(load)"
echo
echo "machine: $(nproc --all) cores${cores:+, pinned to cores $cores}${realtime:+, real-time class}; medians of $runs rounds; ratio = ours / peer"
echo "| job (8192 x 4096 unless said) | ours: wall, CPU, peak | peer | peer: wall, CPU, peak | ratio wall / CPU / peak | memory: ours <= 1.5 x peer + one float input |"
echo "|---|---|---|---|---|---|"
printf '%s\n' "${summary[@]}"
if [ ${#wrong[@]} -gt 0 ]; then
    echo
    echo "Left out, their outputs disagree with ours:"
    printf -- '- %s\n' "${wrong[@]}"
fi
