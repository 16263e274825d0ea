#!/bin/bash
# Runs every job of the comparison driver once on a tiny panorama and reads each output back: the file exists,
# decodes, and has the size the job makes. A job asked to write over an existing file refuses and leaves it.
set -u
job=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# Runs the driver; a non-zero status is a failure of the named step.
run() {
    local step=$1
    shift
    "$job" "$@" > "$dir/out.txt" 2> "$dir/err.txt" || fail "$step: $(cat "$dir/err.txt")"
}

# The file reads back through the program's own loader at the given size.
expect_size() {
    local file=$1 size=$2
    [ -s "$file" ] || { fail "$file was not written"; return; }
    "$job" read "$file" > "$dir/read.txt" 2>&1 || { fail "$file does not read back: $(cat "$dir/read.txt")"; return; }
    grep -q "^$size," "$dir/read.txt" || fail "$file: expected $size, read $(cat "$dir/read.txt")"
}

for input in in.exr in.hdr in.pfm; do
    run "input $input" input "$dir/$input" 64 32
    expect_size "$dir/$input" "64 x 32"
done

# The floor of a ZIP read inflates every chunk of the float ZIP input to the picture's bytes (64 x 32 x 3 floats).
run inflate inflate "$dir/in.exr"
grep -q " inflated to 24576 bytes$" "$dir/out.txt" || fail "inflate: $(cat "$dir/out.txt")"
"$job" inflate "$dir/in.hdr" > /dev/null 2>&1 && fail "inflate took a file that is no ZIP EXR"

for output in hdr exr pfm; do
    run "convert to $output" convert "$dir/in.pfm" "$dir/converted.$output"
    expect_size "$dir/converted.$output" "64 x 32"
done
run blur blur "$dir/in.hdr" "$dir/blurred.hdr" 8
expect_size "$dir/blurred.hdr" "64 x 32"
run drago drago "$dir/in.exr" "$dir/drago.jpg"
expect_size "$dir/drago.jpg" "64 x 32"
run angular angular "$dir/in.exr" "$dir/angular.exr" 32
expect_size "$dir/angular.exr" "32 x 32"

mkdir "$dir/collection"
run "input pano.hdr" input "$dir/pano.hdr" 512 256
run newset newset "$dir/pano.hdr" "$dir/collection"
set_file=$(cat "$dir/out.txt")
[ -f "$set_file" ] || fail "newset printed no set file: $set_file"
images=$(find "$dir/collection" -type f \( -name '*.jpg' -o -name '*.hdr' \) | wc -l)
[ "$images" -eq 5 ] || fail "newset wrote $images images, not 5"
for image in "$dir"/collection/*/*.jpg "$dir"/collection/*/*.hdr; do
    "$job" read "$image" > /dev/null 2>&1 || fail "$image does not read back"
done

# Nothing is written over: the second run of each refuses, and the file keeps its bytes.
cp "$dir/blurred.hdr" "$dir/kept.hdr"
"$job" blur "$dir/in.hdr" "$dir/blurred.hdr" 8 > /dev/null 2>&1 && fail "blur wrote over an existing file"
cmp -s "$dir/blurred.hdr" "$dir/kept.hdr" || fail "blur changed an existing file"
"$job" newset "$dir/pano.hdr" "$dir/collection" > /dev/null 2>&1 && fail "newset wrote over an existing set"
"$job" blur "$dir/in.hdr" "$dir/other.hdr" nonsense > /dev/null 2>&1 && fail "blur took a radius that is no number"

[ "$failures" -eq 0 ] && echo "every job wrote a readable file"
exit $((failures > 0))
