#include "imaging/Decode.h"
#include <wx/bitmap.h>
