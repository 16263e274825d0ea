#!/bin/bash
# Times the program's file jobs beside other programs doing the same work on the same files, whole process
# against whole process: our side is build/bench/tessaro_job, which starts, decodes, works, encodes and exits
# as the peers do. Each round runs both sides, ours first in odd rounds and the peer first in even ones, and
# prints the load average before and after the pair; the table gives the medians over the rounds of the wall
# time, the processor time (user + system, all threads and processes) and the peak resident memory, measured
# by /usr/bin/time for every process on both sides. A peer made of several processes at once (a pipe) counts
# the sum of their peaks; one made of commands run one after another counts the largest.
#
# Peers (Debian packages): oiiotool (openimageio-tools), vips (libvips-tools), pfsin, pfstmo_drago03 and
# pfsoutimgmagick (pfstools, pfstmo), nona (hugin-tools). A row whose peer is not installed is left out.
#
# Usage: bench/compare-peers.sh [--build DIR] [--runs N] [--cores LIST] [--only TEXT]
#   --build DIR   the build folder holding bench/tessaro_job (default: build)
#   --runs N      rounds per row; the medians are printed (default 5)
#   --cores LIST  run every process of both sides on these cores only (taskset -c LIST), e.g. 0,1
#   --only TEXT   only the rows whose name contains TEXT
set -u

build=build
runs=5
cores=
only=
while [ $# -gt 0 ]; do
    case $1 in
        --build) build=${2:?}; shift 2 ;;
        --runs) runs=${2:?}; shift 2 ;;
        --cores) cores=${2:?}; shift 2 ;;
        --only) only=${2:?}; shift 2 ;;
        *) sed -n '/^# Usage/,/^set -u/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2; exit 2 ;;
    esac
done
case $runs in '' | *[!0-9]* | 0) echo "--runs takes a whole number above 0" >&2; exit 2 ;; esac

job=$build/bench/tessaro_job
[ -x "$job" ] || { echo "$job is missing: build first (cmake --build $build)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is missing (Debian package time)" >&2; exit 1; }
pin=()
if [ -n "$cores" ]; then
    taskset -c "$cores" true 2> /dev/null || { echo "taskset cannot pin to cores $cores" >&2; exit 1; }
    pin=(taskset -c "$cores")
fi

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
out=$dir/out
load() { cut -d' ' -f1-3 /proc/loadavg; }

# The cores a process may use: ours, vips and the OpenMP peers count them from the affinity; oiiotool counts the
# machine's, so it is told.
usable=$("${pin[@]}" nproc)
echo "machine: $(nproc --all) cores; ${cores:+pinned to cores $cores ($usable usable); }$runs rounds per row"
echo "load average at the start: $(load)"

# Every process of a measured side runs through t: pinned when asked, and its times and peak appended to $acc.
acc=
t() { "${pin[@]}" /usr/bin/time -a -o "$acc" -f '%U %S %M' "$@"; }

# measure SIDE MODE COMMAND...: runs the command (a function whose processes go through t) once and appends
# "wall cpu peak" (seconds, seconds, MiB) to $dir/SIDE. MODE sum: the processes ran at once; max: one by one.
measure() {
    local side=$1 mode=$2
    shift 2
    acc=$dir/acc
    : > "$acc"
    local start end
    start=$(date +%s.%N)
    if ! "$@" > "$dir/stdout" 2> "$dir/stderr"; then
        echo "  $side failed: $(tail -n 3 "$dir/stderr" | tr '\n' ' ')" >&2
        return 1
    fi
    end=$(date +%s.%N)
    awk -v wall="$(echo "$end - $start" | bc)" -v mode="$mode" '
        { cpu += $1 + $2; kib = $3; if (mode == "sum") peak += kib; else if (kib > peak) peak = kib }
        END { if (NR == 0) exit 1; printf "%.3f %.3f %.1f\n", wall, cpu, peak / 1024 }' "$acc" >> "$dir/$side"
}

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
column_median() { awk -v c="$2" '{ print $c }' "$1" | median; }

missing() {
    local program
    for program in "$@"; do
        command -v "$program" > /dev/null || { echo "$program"; return; }
    done
}

# The input files, each made once and untimed when a row first needs it: the synthetic 8192 x 4096 panorama as
# in.exr (float ZIP), in.hdr and in.pfm, and a 4096 x 2048 one as in-4096.exr.
make_input() {
    local file=$dir/$1
    [ -e "$file" ] && return 0
    case $1 in
        in-4096.*) "$job" input "$file" 4096 2048 > /dev/null ;;
        *) "$job" input "$file" > /dev/null ;;
    esac
}

summary=()
# row NAME INPUT IMAGE_MIB PEER_MODE PEER_LABEL PEER_PROGRAMS OUR_FUNCTION PEER_FUNCTION
# IMAGE_MIB: one full float image of the job's input, the allowance of the memory rule.
row() {
    local name=$1 input=$2 image=$3 mode=$4 label=$5 programs=$6 ours=$7 peer=$8
    [[ -z $only || $name == *"$only"* ]] || return 0
    local absent
    # shellcheck disable=SC2086  # the program list is words
    absent=$(missing $programs)
    if [ -n "$absent" ]; then
        echo
        echo "$name: left out, $absent (peer) is not installed"
        summary+=("| $name | | $label: not installed | | | |")
        return 0
    fi
    echo
    echo "$name: ours against $label"
    make_input "$input" || { summary+=("| $name | the input could not be made | $label | | | |"); return 0; }
    rm -f "$dir/ours" "$dir/peer"
    local round first second side fn ok=1
    for round in $(seq "$runs"); do
        if [ $((round % 2)) -eq 1 ]; then first=ours; second=peer; else first=peer; second=ours; fi
        local before after
        before=$(load)
        for side in $first $second; do
            [ "$side" = ours ] && fn=$ours || fn=$peer
            rm -rf "$out" && mkdir "$out"
            measure "$side" "$( [ "$side" = ours ] && echo max || echo "$mode")" "$fn" || ok=0
        done
        after=$(load)
        [ $ok = 1 ] || break
        printf '  round %d, %s first: ours %s s, peer %s s; load %s -> %s\n' "$round" "$first" \
            "$(tail -n 1 "$dir/ours" | cut -d' ' -f1)" "$(tail -n 1 "$dir/peer" | cut -d' ' -f1)" "$before" "$after"
    done
    if [ $ok = 0 ]; then
        summary+=("| $name | failed | $label | failed | | |")
        return 0
    fi
    local w c p pw pc pp
    w=$(column_median "$dir/ours" 1); c=$(column_median "$dir/ours" 2); p=$(column_median "$dir/ours" 3)
    pw=$(column_median "$dir/peer" 1); pc=$(column_median "$dir/peer" 2); pp=$(column_median "$dir/peer" 3)
    local line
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

# Decoding with the pixel statistics, writing nothing: ours decodes and computes the mean, lowest and highest
# level as the editor does on opening a map; oiiotool --stats computes per-channel statistics. oiiotool is given
# its cheaper form: "-i:now=1" reads the file whole at once instead of through its image cache, whose waiting
# threads spin (tens of thousands of sched_yield calls); that halves its processor time and keeps its wall time.
oiio_read=-i:now=1
ours_read_exr() { t "$job" read "$dir/in.exr"; }
peer_read_exr() { t oiiotool --threads "$usable" "$oiio_read" "$dir/in.exr" --stats; }
row "8K float ZIP EXR read" in.exr $full max "oiiotool -i:now=1 --stats" oiiotool ours_read_exr peer_read_exr

# vips avg decodes and averages all channels.
ours_read_pfm() { t "$job" read "$dir/in.pfm"; }
peer_read_pfm() { t vips avg "$dir/in.pfm"; }
row "8K PFM read" in.pfm $full max "vips avg" vips ours_read_pfm peer_read_pfm

# Saves, the decode included on both sides; the peak is what these rows are about. HDR and PFM are saved from
# the PFM. vips writes no EXR: that row's peer is oiiotool, from the EXR (its PFM reader is far slower than
# its EXR one) to the program's own EXR layout, half floats with PIZ compression.
ours_save_hdr() { t "$job" convert "$dir/in.pfm" "$out/out.hdr"; }
peer_save_hdr() { t vips copy "$dir/in.pfm" "$out/out.hdr"; }
row "8K PFM to HDR save" in.pfm $full max "vips copy" vips ours_save_hdr peer_save_hdr
ours_save_exr() { t "$job" convert "$dir/in.exr" "$out/out.exr"; }
peer_save_exr() {
    t oiiotool --threads "$usable" "$oiio_read" "$dir/in.exr" -d half --compression piz -o "$out/out.exr"
}
row "8K float ZIP EXR to EXR (half, PIZ) save" in.exr $full max "oiiotool -i:now=1 -o" oiiotool ours_save_exr peer_save_exr
ours_save_pfm() { t "$job" convert "$dir/in.pfm" "$out/out.pfm"; }
peer_save_pfm() { t vips copy "$dir/in.pfm" "$out/out.pfm"; }
row "8K PFM to PFM save" in.pfm $full max "vips copy" vips ours_save_pfm peer_save_pfm

# Our blur of radius 8 is a raised-cosine kernel, 1 + cos(pi t / 8) for taps t = -7..7; its standard deviation,
# sqrt(sum w t^2 / sum w), is 2.892 pixels (8 * sqrt(1/3 - 2/pi^2) in the continuous limit). vips gets that sigma,
# float arithmetic, and a minimum amplitude of 0.05, at which its Gaussian mask is 15 taps wide as ours is.
ours_blur() { t "$job" blur "$dir/in.hdr" "$out/blurred.hdr" 8; }
peer_blur() { t vips gaussblur "$dir/in.hdr" "$out/blurred.hdr" 2.892 --min-ampl 0.05 --precision float; }
row "8K HDR blur radius 8, HDR out" in.hdr $full max "vips gaussblur sigma 2.892" vips ours_blur peer_blur

# Drago's operator (bias 0.85 on both sides) to a JPEG of quality 75, gamma-corrected on both sides: ours with
# gamma 2.2, the peer with pfsoutimgmagick's sRGB curve, which its manual offers in place of pfsgamma -g 2.2 (the
# two JPEGs' mean levels lie within 2 of each other on the synthetic panorama).
ours_drago() { t "$job" drago "$dir/in.exr" "$out/drago.jpg"; }
peer_drago() {
    t pfsin "$dir/in.exr" | t pfstmo_drago03 | t pfsoutimgmagick --srgb --quality 75 "$out/drago.jpg"
    [ "${PIPESTATUS[*]}" = "0 0 0" ]
}
row "8K float ZIP EXR Drago, JPEG out" in.exr $full sum "pfsin, pfstmo_drago03, pfsoutimgmagick (a pipe)" \
    "pfsin pfstmo_drago03 pfsoutimgmagick" ours_drago peer_drago

# A 2048 x 2048 angular map of a 4096 x 2048 panorama, nearest-neighbour sampling on both sides (ours samples the
# panorama box-scaled to 2048 x 2048, as set creation makes maps; nona's m line i6 is its nearest neighbour),
# from RGB to half-float PIZ EXR. nona always adds an alpha channel to what it writes (hugin 2022 has no option
# to leave it out): its file has four channels to our three.
cat > "$dir/angular.pto" << PTO
p f3 w2048 h2048 v360 E0 R0 n"EXR"
m i6
i w4096 h2048 f4 v360 r0 p0 y0 n"$dir/in-4096.exr"
PTO
ours_angular() { t "$job" angular "$dir/in-4096.exr" "$out/angular.exr" 2048; }
peer_angular() { t nona -m EXR -o "$out/angular" "$dir/angular.pto"; }
row "4K float ZIP EXR to 2048x2048 angular, EXR out" in-4096.exr $quarter max "nona" nona ours_angular peer_angular

# A new set from the 8K HDR with the default settings: a 128 x 128 icon, the full-size background tone-mapped
# to 8 bits and a 600 x 300 preview of it (JPEG, quality 75), a 360 x 180 environment blurred at radius 30 and a
# half-size reflection (Radiance HDR), and the set file. The vips pipeline makes the same five files at the same
# sizes and formats: the source decoded once, its sRGB form for the three pictures, a box halving for the
# reflection, and the environment's blur at the sigma of our radius-30 kernel (10.845; minimum amplitude 0.025
# gives its 59 taps).
ours_newset() { t "$job" newset "$dir/in.hdr" "$out"; }
peer_newset() {
    local set=$out/in
    mkdir "$set" &&
        t vips copy "$dir/in.hdr" "$out/source.v" &&
        t vips scRGB2sRGB "$out/source.v" "$out/background.v" &&
        t vips jpegsave "$out/background.v" "$set/in_Bg.jpg" --Q 75 &&
        t vips resize "$out/background.v" "$set/in_Prev.jpg[Q=75]" 0.0732421875 &&
        t vips extract_area "$out/background.v" "$set/in_Thumb.jpg[Q=75]" 64 64 128 128 &&
        t vips resize "$out/source.v" "$out/environment.v" 0.0439453125 &&
        t vips gaussblur "$out/environment.v" "$set/in_Env.hdr" 10.845 --min-ampl 0.025 --precision float &&
        t vips shrink "$out/source.v" "$set/in_Ref.hdr" 2 2 &&
        printf '%s\r\n' '[Header]' 'ICOfile = "in_Thumb.jpg"' 'Name = "in"' 'PREVIEWfile = "in_Prev.jpg"' \
            '[Background]' 'BGfile = "in_Bg.jpg"' 'BGheight = 4096' '[Enviroment]' 'EVfile = "in_Env.hdr"' \
            'EVheight = 180' 'EVgamma  = 2.200000' '[Reflection]' 'REFfile = "in_Ref.hdr"' 'REFheight = 2048' \
            'REFgamma  = 2.200000' '' > "$set/in.vxl"
}
row "new set from an 8K HDR" in.hdr $full max "vips, 8 commands" vips ours_newset peer_newset

echo
echo "load average at the end: $(load)"
echo
echo "machine: $(nproc --all) cores${cores:+, pinned to cores $cores}; medians of $runs rounds; ratio = ours / peer"
echo "| job (8192 x 4096 unless said) | ours: wall, CPU, peak | peer | peer: wall, CPU, peak | ratio wall / CPU / peak | memory: ours <= 1.5 x peer + one float input |"
echo "|---|---|---|---|---|---|"
printf '%s\n' "${summary[@]}"
