#pragma once
#include <wx/string.h>
#include "document/SetModel.h"
