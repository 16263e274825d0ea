/*
 * Sends FreeImage's and libtiff's messages to the wx log at info level, and also copies
 * FreeImage's into the list of whichever LibraryMessageWatch is live on the calling thread. A
 * watch's constructor points the thread-local pointer at its list; its destructor clears the
 * pointer only if it still points there.
 */
#include "imaging/LibraryMessages.h"

#include <tiffio.h>

#include <cstdarg>
#include <cstdio>

#include <wx/log.h>
#include <wx/string.h>

#include "platform/FreeImageHandle.h"

namespace {

// Null while no watch is live; being per thread, one thread's decode never fills another's watch.
thread_local std::vector<std::string>* t_watched = nullptr;

void LogTiffMessage(const char* module, const char* format, va_list arguments)
{
    char text[1024];
    // Longer messages are cut to fit the buffer.
    std::vsnprintf(text, sizeof text, format, arguments);
    wxLogInfo("TIFF %s: %s", wxString::FromUTF8(module ? module : ""), wxString::FromUTF8(text));
}

void RouteFreeImageMessage(FREE_IMAGE_FORMAT format, const char* message)
{
    // Messages with FIF_UNKNOWN, or from a format without a name, are logged as "image library".
    const char* name = format == FIF_UNKNOWN ? nullptr : FreeImage_GetFormatFromFIF(format);
    LogLibraryMessage(name ? name : "image library", message);
    if (t_watched && message)
        t_watched->push_back(message);
}

}  // namespace

void RouteImageLibraryMessages()
{
    FreeImage_SetOutputMessage(RouteFreeImageMessage);
    TIFFSetErrorHandler(LogTiffMessage);
    TIFFSetWarningHandler(LogTiffMessage);
}

void LogLibraryMessage(const char* library, const char* text)
{
    wxLogInfo("%s: %s", wxString::FromUTF8(library), wxString::FromUTF8(text ? text : ""));
}

LibraryMessageWatch::LibraryMessageWatch() { t_watched = &m_messages; }

LibraryMessageWatch::~LibraryMessageWatch()
{
    if (t_watched == &m_messages)
        t_watched = nullptr;
}

void LibraryMessageWatch::Add(const std::string& message)
{
    RouteFreeImageMessage(FIF_UNKNOWN, message.c_str());
    // When this watch is the live one, the routing above has already kept the message, so adding
    // it here would keep it twice.
    if (t_watched != &m_messages)
        m_messages.push_back(message);
}

bool TellsOfDamagedData(const std::string& message)
{
    // libjpeg's warnings of lost data: "Corrupt JPEG data: ..." (bad codes, missing or extraneous bytes, a
    // misplaced marker) and "Premature end of JPEG file".
    return message.find("Corrupt JPEG data") != std::string::npos ||
           message.find("Premature end of JPEG file") != std::string::npos;
}
