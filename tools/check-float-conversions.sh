#!/usr/bin/env bash
# Keeps one way of making an image float RGB: the image library's own float conversions clamp an RGBA or grey
# float image to [0, 1], so only ConvertToFloatRgb in imaging/ImageFile.cpp may call them (for the pixel types
# where they are safe); every other place goes through it. A mention inside a // comment is no call.
# Usage: tools/check-float-conversions.sh [SRC_DIR]   (default: the project's src/). Prints every fault; exits 1 on
# any.
set -uo pipefail
src=${1:-"$(dirname "$0")/../src"}
cd "$src" || { echo "check-float-conversions: no folder $src" >&2; exit 2; }

home=imaging/ImageFile.cpp
faults=0
while IFS= read -r file; do
  out=$(awk -v file="$file" -v home="$home" '
    # The shared conversion: from its definition line to the closing brace in the first column.
    file == home && /^FreeImagePtr ConvertToFloatRgb\(/ { inside = 1 }
    {
      code = $0
      sub(/\/\/.*/, "", code)
      if (!inside && match(code, /FreeImage_ConvertTo(RGBA?F|Float)([^A-Za-z0-9_]|$)/)) {
        name = substr(code, RSTART, RLENGTH)
        sub(/[^A-Za-z0-9_]$/, "", name)
        printf "%s:%d: calls %s; convert through ConvertToFloatRgb (imaging/ImageFile.h)\n", file, NR, name
      }
    }
    inside && /^}/ { inside = 0 }
  ' "$file")
  if [ -n "$out" ]; then
    printf '%s\n' "$out"
    faults=1
  fi
done < <(find . -type f \( -name '*.h' -o -name '*.cpp' \) | sed 's|^\./||' | LC_ALL=C sort)

if [ $faults = 0 ]; then
  echo "Float conversions: every one goes through ConvertToFloatRgb."
fi
exit $faults
