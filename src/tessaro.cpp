// The executable's own source: the application factory must live here, outside the static library,
// or the linker drops it.
#include "app/MyApp.h"

wxIMPLEMENT_APP(MyApp);
