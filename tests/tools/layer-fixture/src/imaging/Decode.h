#pragma once
#include <wx/string.h>
#include "platform/Paths.h"
