#!/usr/bin/env bash
# The layer check must fail on the fixture tree and name both of its faults: an include of a sibling room from
# controls/ and a wx GUI header in an imaging core. Other includes there (downward ones, wxBase) must pass unnamed.
here=$(dirname "$0")
out=$("$here/../../tools/check-layers.sh" "$here/layer-fixture/src")
status=$?
printf '%s\n' "$out"
expected=$'controls/Knob.cpp:3: includes a header of \'lights\', which is not below \'controls\': #include "lights/Lamp.h"\nimaging/Decode.cpp:2: a core includes the wx GUI header <wx/bitmap.h>'
[ "$status" = 1 ] && [ "$out" = "$expected" ]
