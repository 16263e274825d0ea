#include <wx/control.h>
#include "skin/Skin.h"
#include "lights/Lamp.h"
