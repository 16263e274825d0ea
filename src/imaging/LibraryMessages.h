// The image libraries' own messages (FreeImage's, libtiff's while a TIFF or a photograph's EXIF data is read, and
// OpenEXR's) go to the program's log at info level instead of straight to the terminal: a damaged file
// is told to the user once, by the loader, not by a stream of library chatter. While a decode is watched, the
// messages it gives are kept, so the loader can tell why it failed, or that a picture it made is damaged.
#pragma once

#include <string>
#include <vector>

// Installs the handlers once; the image library's start-up calls it.
void RouteImageLibraryMessages();

// One message of a library that reports through a callback of its own (OpenEXR's core library).
void LogLibraryMessage(const char* library, const char* text);

// Keeps the messages the image library gives on this thread while it lives; watches do not nest.
class LibraryMessageWatch
{
public:
    LibraryMessageWatch();
    ~LibraryMessageWatch();
    LibraryMessageWatch(const LibraryMessageWatch&) = delete;
    LibraryMessageWatch& operator=(const LibraryMessageWatch&) = delete;

    const std::vector<std::string>& Messages() const { return m_messages; }
    // Adds a message the caller caught itself (a decoder's exception), logged as the library's.
    void Add(const std::string& message);

private:
    std::vector<std::string> m_messages;
};

// True when a decoder's message says the file's data are corrupt or cut short: the JPEG decoder warns so and
// still makes a picture, grey where the data were lost.
bool TellsOfDamagedData(const std::string& message);
