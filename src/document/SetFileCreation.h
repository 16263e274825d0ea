// What set creation shares with the set file's owners: the folder its image file dialogs remember between uses.
// Its short description file is built from SetKeyLine and the value forms of SetFileLines.h.
#pragma once

#include <wx/string.h>

extern wxString LoadImageFolder;  // empty until set creation's first image dialog
