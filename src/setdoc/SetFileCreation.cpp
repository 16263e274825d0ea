/*
 * Defines the process-wide LoadImageFolder string, empty until something assigns it.
 */
#include "setdoc/SetFileCreation.h"

wxString LoadImageFolder;
