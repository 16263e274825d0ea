/*
 * Opens a non-blocking inotify queue watching each folder for opens, and keeps the folders in step
 * with their watch descriptors so that Opened can map each queued event back to a path. Opened
 * drains the queue and returns at once, without waiting.
 */
#include "support/OpenWatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>

#include <gtest/gtest.h>

#include "platform/Paths.h"

OpenWatch::OpenWatch(const std::vector<wxString>& folders)
{
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    EXPECT_GE(m_fd, 0) << "no file events on this machine";
    for (const wxString& folder : folders)
    {
        // The watch is pushed even when it failed, as -1, so that both vectors keep the same index
        // for each folder.
        const int watch = m_fd < 0 ? -1 : ::inotify_add_watch(m_fd, folder.utf8_str(), IN_OPEN);
        EXPECT_GE(watch, 0) << folder;
        m_watches.push_back(watch);
        m_folders.push_back(folder);
    }
}

OpenWatch::~OpenWatch()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::vector<wxString> OpenWatch::Opened()
{
    std::vector<wxString> opened;
    if (m_fd < 0)
        return opened;
    alignas(inotify_event) char buffer[16384];
    for (;;)
    {
        // With IN_NONBLOCK, an empty queue makes read fail at once instead of blocking, which ends
        // the drain.
        const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        for (ssize_t at = 0; at < got;)
        {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // Each record is the fixed header followed by `len` bytes of padded name, so the next
            // record starts there.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            const auto found = std::find(m_watches.begin(), m_watches.end(), event->wd);
            if (found == m_watches.end() || !(event->mask & IN_OPEN))
                continue;
            const wxString& folder = m_folders[static_cast<size_t>(found - m_watches.begin())];
            // A `len` of zero means the folder itself was opened.
            const wxString path = event->len > 0 ? JoinPath(folder, wxString::FromUTF8(event->name)) : folder;
            if (std::find(opened.begin(), opened.end(), path) == opened.end())
                opened.push_back(path);
        }
    }
    return opened;
}
