// What the whole read of an OpenEXR file shares with its read a strip of rows at a time: the open file for both
// libraries, the plan of the read, and the C++ library's decoding of a window's rows.
#pragma once

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include <OpenEXR/IexBaseExc.h>
#include <OpenEXR/ImfIO.h>

#include "imaging/ExrChunks.h"
#include "platform/SafeFile.h"

struct OpenedFile
{
    int descriptor = -1;
    std::uint64_t size = 0;
    // The system's error of a read that failed, on whichever thread, shared by every copy: the libraries tell it as
    // a chunk they could not read, and the read is refused for it.
    std::shared_ptr<std::atomic<int>> readError = std::make_shared<std::atomic<int>>(0);

    bool ReadAt(void* buffer, size_t bytes, std::uint64_t offset) const
    {
        if (::ReadAt(descriptor, buffer, bytes, offset))
            return true;
        if (errno != 0)
            readError->store(errno);
        return false;
    }
};

// The same file for the C++ library, which reads from several threads through one stream object at a time.
class FileStream : public Imf::IStream
{
public:
    explicit FileStream(const OpenedFile& file) : Imf::IStream("image file"), m_file(file) {}

    bool read(char c[], int n) override
    {
        if (n < 0 || m_position + static_cast<std::uint64_t>(n) > m_file.size)
            throw Iex::InputExc("the file ends early");
        if (!m_file.ReadAt(c, static_cast<size_t>(n), m_position))
            throw Iex::InputExc("the file could not be read");
        m_position += static_cast<std::uint64_t>(n);
        return m_position < m_file.size;
    }
    uint64_t tellg() override { return m_position; }
    void seekg(uint64_t position) override { m_position = position; }

private:
    OpenedFile m_file;
    std::uint64_t m_position = 0;
};

// The chosen channels of the rows of plan.window (the part's, or a strip of it) into the bitmap, whose top
// scanline holds the window's top row. Made for the C++ library's InputFile and InputPart.
template <class Input>
bool DecodeRowsInLibrary(Input& in, const std::vector<ExrChannel>& channels, const ChannelChoice& choice,
                         const ExrReadPlan& plan, FIBITMAP* image, ProgressSink* progress);

// Where the headers end and the chunk tables begin, and how many parts the file has.
struct ExrHeaders
{
    std::uint64_t end = 0;
    bool multiPart = false;  // its chunks start with their part's number
    int parts = 0;
};

// Whether the core library's decoders read the picture: where they are right, for a single part, every channel
// in full resolution and the chosen ones in half or float. Each file channel then goes to its place in a pixel or
// is passed over.
bool PlanCoreDecoding(int parts, const std::vector<ExrChannel>& channels, const ChannelChoice& choice,
                      ExrReadPlan& plan);

// Everything a read of the file decides before it decodes: its headers read, the part and channels chosen and
// the chunks checked. Empty when the file holds a picture this program reads, else why not.
struct ExrFilePlan
{
    ExrHeaders headers;
    std::vector<ExrChannel> channels;
    ChannelChoice choice;
    ExrReadPlan plan;
};

wxString PlanFile(std::FILE* stream, OpenedFile& file, ExrContext& context, ExrFilePlan& planned);
