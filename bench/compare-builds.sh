#!/bin/bash
# Times the read of one map by two builds of the program, one against the other and one core against two: each
# round runs both builds' tessaro_job read on one core and on two, in an order that is turned around every other
# round, so that a drift of the machine's load reaches all four alike. Prints the load average before and after,
# and the medians of the process's wall time and of the read's own time (which the job prints; the process's time
# holds its start as well): each build on one core and on two, the ratio of two cores to one, and the ratio of the
# second build to the first, as medians of the rounds' ratios with their range. A figure of a build whose job does
# not print its read's time is printed as missing.
#
# Usage: bench/compare-builds.sh [--runs N] [--cores ONE,TWO] [--realtime] FIRST_JOB SECOND_JOB FILE
#   FIRST_JOB, SECOND_JOB  the tessaro_job of each build (e.g. a copy kept from before a change, and build/bench's)
#   --runs N        rounds (default 9)
#   --cores A,B     the one core (A) and the two (A and B) the reads run on (default 0,1)
#   --realtime      run every read in the real-time class (chrt -f 1, as root): on a machine that other work keeps
#                   busy, the kernel shares the cores out by session, so that the threads of one process get about
#                   the time one thread would; in the real-time class the reads have the cores they are given
set -u

runs=9
cores=0,1
prefix=()
while [ $# -gt 3 ]; do
    case $1 in
        --runs) runs=${2:?}; shift 2 ;;
        --cores) cores=${2:?}; shift 2 ;;
        --realtime) prefix=(chrt -f 1); shift ;;
        *) break ;;
    esac
done
if [ $# -ne 3 ] || [[ ! $runs =~ ^[1-9][0-9]*$ ]] || [[ ! $cores =~ ^[0-9]+,[0-9]+$ ]]; then
    sed -n '/^# Usage/,/^set -u/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2
    exit 2
fi
first=$1 second=$2 file=$3
for job in "$first" "$second"; do
    [ -x "$job" ] || { echo "$job is no program" >&2; exit 1; }
done
one=${cores%,*}
if ! "${prefix[@]}" taskset -c "$cores" true 2> /dev/null; then
    echo "cannot run on cores $cores${prefix:+ in the real-time class}" >&2
    exit 1
fi

times=$(mktemp)
trap 'rm -f "$times"' EXIT
load() { cut -d' ' -f1-3 /proc/loadavg; }
echo "load average at the start: $(load)"
for round in $(seq "$runs"); do
    order="first:$one second:$one first:$cores second:$cores"
    [ $((round % 2)) -eq 0 ] && order=$(echo "$order" | tr ' ' '\n' | tac | tr '\n' ' ')
    for side in $order; do
        build=${side%%:*} on=${side#*:}
        job=$first
        [ "$build" = second ] && job=$second
        start=$EPOCHREALTIME
        said=$("${prefix[@]}" taskset -c "$on" "$job" read "$file") || { echo "$job read $file failed" >&2; exit 1; }
        end=$EPOCHREALTIME
        read_time=$(echo "$said" | sed -n 's/.*; read in \([0-9.]*\) s$/\1/p')
        # A build that does not print its read's own time has no figure for it: "-", never a 0 to divide by.
        echo "$round $build $([ "$on" = "$one" ] && echo 1 || echo 2) $(echo "$end - $start" | bc) ${read_time:--}" \
            >> "$times"
    done
done
echo "load average at the end: $(load)"
echo "$runs rounds; $([ ${#prefix[@]} -gt 0 ] && echo "real-time class; ")one core: $one, two cores: $cores"

# The medians, and the medians of the rounds' ratios with their range.
awk '
    function median(list,    n, i, j, v, t) {
        n = split(list, v, " ")
        for (i = 2; i <= n; ++i)
            for (j = i; j > 1 && v[j - 1] + 0 > v[j] + 0; --j) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
        return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
    }
    function missing(key, column,    r) {
        for (r = 1; r <= rounds; ++r)
            if (t[key, r, column] == "-") return 1
        return 0
    }
    function ratios(a, b, column,    r, list, low, high, x) {
        if (missing(a, column) || missing(b, column)) return "missing"
        list = ""; low = ""; high = ""
        for (r = 1; r <= rounds; ++r) {
            x = t[a, r, column] / t[b, r, column]
            list = list " " x
            if (low == "" || x < low) low = x
            if (high == "" || x > high) high = x
        }
        return sprintf("%.2f (%.2f to %.2f)", median(list), low, high)
    }
    { t[$2 " " $3, $1, 4] = $4; t[$2 " " $3, $1, 5] = $5; if ($1 > rounds) rounds = $1 }
    END {
        split("4 5", columns, " ")
        names[4] = "process wall time"; names[5] = "the read itself"
        for (c = 1; c <= 2; ++c) {
            column = columns[c]
            print names[column] ":"
            for (b = 1; b <= 2; ++b) {
                build = b == 1 ? "first" : "second"
                if (missing(build " 1", column) || missing(build " 2", column)) {
                    printf "  %-6s build: missing (its tessaro_job does not print the read'"'"'s own time)\n", build
                    continue
                }
                for (n = 1; n <= 2; ++n) {
                    list = ""
                    for (r = 1; r <= rounds; ++r) list = list " " t[build " " n, r, column]
                    m[n] = median(list)
                }
                printf "  %-6s build: one core %.3f s, two cores %.3f s; two cores / one: %s\n", build, m[1], m[2],
                       ratios(build " 2", build " 1", column)
            }
            printf "  second / first build: one core %s, two cores %s\n", ratios("second 1", "first 1", column),
                   ratios("second 2", "first 2", column)
        }
    }' "$times"
