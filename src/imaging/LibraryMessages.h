// The image libraries' own messages (FreeImage's, and those libtiff prints itself while FreeImage reads TIFF and
// EXIF data) go to the program's log at info level instead of straight to the terminal: a damaged file is told to
// the user once, by the loader, not by a stream of library chatter.
#pragma once

// Installs the handlers once; the image library's start-up calls it.
void RouteImageLibraryMessages();

// One message of a library that reports through a callback of its own (OpenEXR's core library).
void LogLibraryMessage(const char* library, const char* text);
