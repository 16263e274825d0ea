#!/bin/bash
# Times the benchmark's file jobs beside other programs doing the same work on the same files: oiiotool
# (openimageio-tools), vips (libvips-tools), pfstmo_drago03 (pfstools, pfstmo) and nona (hugin-tools). Peers that
# are not installed are left out. Usage: bench/compare-peers.sh [build folder] [runs]
set -u
build=${1:-build}
runs=${2:-5}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
echo "cores: $(nproc); load: $(cut -d' ' -f1-3 /proc/loadavg)"

# Our side first: it also writes the input files the peers read.
TESSARO_BENCH_INPUTS=$dir "$build/bench/tessaro_bench" --input synthetic --runs "$runs" \
    --filter "job:,load EXR float ZIP,load HDR,load PFM,encode "

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Runs a command `runs` times (argument vector, no shell) and prints the median wall time.
peer() {
    local name=$1
    shift
    if ! command -v "$1" > /dev/null; then
        printf '%-58s not installed\n' "$name"
        return
    fi
    for _ in $(seq "$runs"); do
        local start end
        start=$(date +%s.%N)
        "$@" > /dev/null 2>&1 || { echo "$name failed" >&2; return; }
        end=$(date +%s.%N)
        echo "$end - $start" | bc
    done | median | xargs printf '%-58s %8.3f s\n' "$name"
}

# A pipeline of programs, each an argument vector joined by the shell's pipe only.
drago() { pfsin "$dir/in-float-zip-8192.exr" | pfstmo_drago03 | pfsout "$dir/drago-peer.exr"; }

echo
echo "peers, median of $runs runs, same files:"
peer "oiiotool --stats (load 8K float ZIP EXR)" oiiotool --stats "$dir/in-float-zip-8192.exr"
peer "vips avg (load 8K PFM)" vips avg "$dir/in-8192.pfm"
peer "vips gaussblur 8 (8K HDR in, HDR out)" vips gaussblur "$dir/in-8192.hdr" "$dir/blur-peer.hdr" 8
if command -v pfstmo_drago03 > /dev/null; then
    for _ in $(seq "$runs"); do
        start=$(date +%s.%N); drago > /dev/null 2>&1; end=$(date +%s.%N); echo "$end - $start" | bc
    done | median | xargs printf '%-58s %8.3f s\n' "pfsin | pfstmo_drago03 | pfsout (8K EXR in, EXR out)"
fi
cat > "$dir/angular.pto" << PTO
p f3 w2048 h2048 v360 E0 R0 n"EXR"
m i0
i w4096 h2048 f4 v360 r0 p0 y0 n"$dir/in-float-zip-4096.exr"
PTO
peer "nona (4K EXR to 2048 angular EXR)" nona -m EXR -o "$dir/angular-peer" "$dir/angular.pto"
echo
echo "load at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
