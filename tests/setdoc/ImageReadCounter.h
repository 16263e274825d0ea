// Counts the bytes the image library reads through the program's load procedure, so a test can tell one decode
// of a file from two.
#pragma once

#include <atomic>

#include "imaging/ImageFile.h"

namespace mainwindow {

inline std::atomic<long long> g_bytesRead{0};
inline unsigned (*g_realRead)(void*, unsigned, unsigned, fi_handle) = nullptr;

inline unsigned DLL_CALLCONV CountingRead(void* buffer, unsigned size, unsigned count, fi_handle handle)
{
    const unsigned items = g_realRead(buffer, size, count, handle);
    g_bytesRead += static_cast<long long>(items) * size;
    return items;
}

// Counts while it lives.
class ReadCounter
{
public:
    ReadCounter()
    {
        g_realRead = FreeImageIoProcs.read_proc;
        FreeImageIoProcs.read_proc = CountingRead;
        g_bytesRead = 0;
    }
    ~ReadCounter() { FreeImageIoProcs.read_proc = g_realRead; }
    ReadCounter(const ReadCounter&) = delete;
    ReadCounter& operator=(const ReadCounter&) = delete;
    long long Take() { return g_bytesRead.exchange(0); }
};

}  // namespace mainwindow
