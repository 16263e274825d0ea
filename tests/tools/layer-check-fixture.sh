#!/usr/bin/env bash
# The layer check must fail on the fixture tree and name its three faults: a member of a lights/ class defined in
# app/, an include of a sibling room from controls/ and a wx GUI header in an imaging core. Other includes there
# (downward ones, wxBase) and a member defined in its class's own room must pass unnamed.
here=$(dirname "$0")
out=$("$here/../../tools/check-layers.sh" "$here/layer-fixture/src")
status=$?
printf '%s\n' "$out"
expected=$'app/Main.cpp:5: defines a member of \'Lamp\', whose class is declared in \'lights\', not in \'app\': void Lamp::Switch(int on)\ncontrols/Knob.cpp:3: includes a header of \'lights\', which is not below \'controls\': #include "lights/Lamp.h"\nimaging/Decode.cpp:2: a core includes the wx GUI header <wx/bitmap.h>'
[ "$status" = 1 ] && [ "$out" = "$expected" ]
