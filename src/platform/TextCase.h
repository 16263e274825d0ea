// Lower-casing text the same way whatever locale the process runs in: every character with a lower-case form
// gets it, accented and non-Latin letters included (the C locale would lower only A to Z).
#pragma once

#include <wx/string.h>

wxString LowerCaseText(const wxString& text);
