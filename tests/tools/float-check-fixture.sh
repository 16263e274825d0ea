#!/usr/bin/env bash
# The float-conversion check must fail on the fixture tree and name its three faults: an RGBA conversion beside the
# shared one in imaging/ImageFile.cpp, and a call and a function pointer in makeset/. The calls inside the shared
# conversion, a mention in a comment and the library's other conversions must pass unnamed.
here=$(dirname "$0")
out=$("$here/../../tools/check-float-conversions.sh" "$here/float-fixture/src")
status=$?
printf '%s\n' "$out"
expected='imaging/ImageFile.cpp:13: calls FreeImage_ConvertToRGBAF; convert through ConvertToFloatRgb (imaging/ImageFile.h)
makeset/Blur.cpp:5: calls FreeImage_ConvertToRGBF; convert through ConvertToFloatRgb (imaging/ImageFile.h)
makeset/Blur.cpp:7: calls FreeImage_ConvertToFloat; convert through ConvertToFloatRgb (imaging/ImageFile.h)'
[ "$status" = 1 ] && [ "$out" = "$expected" ]
