/*
 * Defines the image folder that set creation's dialogs share.
 */
#include "document/SetFileCreation.h"

wxString LoadImageFolder;
