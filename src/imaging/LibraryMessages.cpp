#include "imaging/LibraryMessages.h"

#include <tiffio.h>

#include <cstdarg>
#include <cstdio>

#include <wx/log.h>
#include <wx/string.h>

namespace {

void LogTiffMessage(const char* module, const char* format, va_list arguments)
{
    char text[1024];
    std::vsnprintf(text, sizeof text, format, arguments);
    wxLogInfo("TIFF %s: %s", wxString::FromUTF8(module ? module : ""), wxString::FromUTF8(text));
}

}  // namespace

void RouteImageLibraryMessages()
{
    TIFFSetErrorHandler(LogTiffMessage);
    TIFFSetWarningHandler(LogTiffMessage);
}

void LogLibraryMessage(const char* library, const char* text)
{
    wxLogInfo("%s: %s", wxString::FromUTF8(library), wxString::FromUTF8(text ? text : ""));
}
