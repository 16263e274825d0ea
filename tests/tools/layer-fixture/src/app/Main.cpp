#include <wx/frame.h>
#include "setdoc/MyFrame.h"
#include "lights/LampRules.h"
