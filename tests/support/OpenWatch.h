// Which files in a few folders the process opened while a watch lived (the kernel's file events, so every way of
// opening counts, not only the loader's): a test shows with it that a reader left a file alone.
#pragma once

#include <vector>

#include <wx/string.h>

class OpenWatch
{
public:
    // Watches the files directly in each folder.
    explicit OpenWatch(const std::vector<wxString>& folders);
    ~OpenWatch();
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    // The paths opened since the watch began or since the last call, in the order the kernel told them, each
    // once; a watched folder that was itself opened (listed) counts under its own path.
    std::vector<wxString> Opened();

private:
    int m_fd = -1;
    std::vector<int> m_watches;
    std::vector<wxString> m_folders;  // by watch, in the order of m_watches
};
