#!/usr/bin/env bash
# Fuzzes the readers of received files with clang's libFuzzer, under AddressSanitizer and UBSan.
# Usage: tools/fuzz.sh [--keep] [--minimise] [--seeds] [TARGET|all] [SECONDS]
#   TARGET   a name of tests/fuzz/FuzzTargets.h (ExrWhole, PizChunk, ...); all (the default) runs each in turn
#   SECONDS  how long each target runs (default 60)
#   --keep   adds the inputs that reach new code to the target's saved corpus, tests/fuzz/corpus/TARGET/, merged
#            (libFuzzer's -merge=1, by the branches reached, not how often); without it the corpus is only read,
#            and new inputs stay in build-fuzz/found/
#   --minimise  afterwards keeps in the saved corpus the seeds (seed-*), the inputs that reach a guard (guard-*) and, of
#            the other files, only those that reach branches those and the smaller files do not (libFuzzer's -merge=1),
#            each under its own name
#   --seeds  writes the program's own small valid files into the corpus folders first
# Builds in build-fuzz (clang, -DTESSARO_FUZZ=ON). An input that crashes, hangs, leaks or draws a sanitizer report
# is saved as build-fuzz/crashes/TARGET-*; the script then exits 1. TESSARO_FUZZ_BUILD_JOBS sets the build's jobs (4).
set -euo pipefail
cd "$(dirname "$0")/.."
keep=0
minimise=0
seeds=0
while [ $# -gt 0 ]; do
  case $1 in
    --keep) keep=1; shift ;;
    --minimise) minimise=1; shift ;;
    --seeds) seeds=1; shift ;;
    -h | --help) sed -n '2,16p' "$0"; exit 0 ;;
    *) break ;;
  esac
done
which=${1:-all}
seconds=${2:-60}
command -v clang++ >/dev/null || { echo "fuzz: clang++ is not installed (apt-get install clang)" >&2; exit 2; }

mapfile -t targets < <(for f in tests/fuzz/*Target.cpp; do basename "$f" Target.cpp; done)
if [ "$which" != all ]; then
  printf '%s\n' "${targets[@]}" | grep -qx "$which" || { echo "fuzz: no target $which (${targets[*]})" >&2; exit 2; }
  targets=("$which")
fi

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
build="build-fuzz"
cmake -S . -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTESSARO_FUZZ=ON -DTESSARO_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
programs=("${targets[@]/#/fuzz_}")
[ "$seeds" = 1 ] && programs+=(fuzz_seeds)
cmake --build "$build" -j "${TESSARO_FUZZ_BUILD_JOBS:-4}" --target "${programs[@]}"

if [ "$seeds" = 1 ]; then
  "$build/tests/fuzz_seeds" tests/fuzz/corpus
fi

# The toolkit keeps a little memory to the end of the process; what one input leaks is still found.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
# The merge adds to the seeds what reaches more, named by its contents' SHA-1; each gets back its name in the corpus.
minimise_corpus() {
  local corpus=tests/fuzz/corpus/$1 kept=$build/minimised/$1
  rm -rf "$kept"
  mkdir -p "$kept"
  find "$corpus" -maxdepth 1 \( -name 'seed-*' -o -name 'guard-*' \) -exec cp {} "$kept"/ \;
  "$build/tests/fuzz_$1" -merge=1 -use_counters=0 "$kept" "$corpus" 2>>"$build/$1.log"
  local file sum
  for file in "$corpus"/*; do
    sum=$(sha1sum "$file" | cut -d' ' -f1)
    if [ -e "$kept/$sum" ] && [ "$sum" != "$(basename "$file")" ]; then
      mv "$kept/$sum" "$kept/$(basename "$file")"
    fi
  done
  rm -f "$corpus"/*
  mv "$kept"/* "$corpus"/
}

mkdir -p "$build/crashes"
failed=0
for target in "${targets[@]}"; do
  corpus=tests/fuzz/corpus/$target
  found=$build/found/$target
  mkdir -p "$corpus" "$found"
  echo "== $target for $seconds s"
  # New inputs go to the first folder, so the saved corpus is only read.
  if ! "$build/tests/fuzz_$target" "$found" "$corpus" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 \
    -artifact_prefix="$build/crashes/$target-" -print_final_stats=1 2>"$build/$target.log"; then
    failed=1
    echo "!! $target failed: see $build/$target.log and $build/crashes/" >&2
    tail -n 40 "$build/$target.log" >&2
  fi
  grep -E '^#[0-9]+.*DONE|stat::number_of_executed_units' "$build/$target.log" | tail -n 2 || true
  if [ "$keep" = 1 ]; then
    "$build/tests/fuzz_$target" -merge=1 -use_counters=0 "$corpus" "$found" 2>>"$build/$target.log"
  fi
  if [ "$minimise" = 1 ]; then
    minimise_corpus "$target"
  fi
  echo "   saved corpus: $(find "$corpus" -type f | wc -l) files"
done
exit "$failed"
