// Reading a file a strip of rows at a time, for a caller that keeps no bitmap of the whole picture.

#include "imaging/ExrCodec.h"
#include "imaging/ExrRead.h"
#include "imaging/LibraryMessages.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include <OpenEXR/ImfInputFile.h>
#include <OpenEXR/ImfInputPart.h>
#include <OpenEXR/ImfMultiPartInputFile.h>
#include <unistd.h>

#include "platform/ParallelRows.h"
#include "platform/SafeFile.h"

namespace {

struct StreamClose
{
    void operator()(std::FILE* stream) const { std::fclose(stream); }
};

// Rows the C++ library reads into one strip at least: a few of its chunks where they are small, so that setting up
// its frame buffer is not paid for every few rows.
constexpr int kLibraryStripRows = 32;

// The file for one decoder of the C++ library, handing it each chunk's stored bytes in a buffer of its own. A stream
// that reads into the library's buffer has the library keep one as large as a chunk unpacked for every decoder
// (12 MiB for a DWAB chunk of an 8K map), where the stored bytes of a chunk are a few hundred KiB. The library
// uses a chunk's bytes before it asks for the next chunk's, so one buffer serves.
class ChunkBytesStream : public FileStream
{
public:
    using FileStream::FileStream;
    bool isMemoryMapped() const override { return true; }
    char* readMemoryMapped(int n) override
    {
        if (n < 0)
            throw Iex::InputExc("the file ends early");
        if (static_cast<size_t>(n) > m_bytes.size())
        {
            m_bytes.clear();
            m_bytes.shrink_to_fit();
            m_bytes.resize(static_cast<size_t>(n));
        }
        char* bytes = m_bytes.data();
        read(bytes, n);
        return bytes;
    }

private:
    std::vector<char> m_bytes;
};

// One reader's view of the file through the C++ library, for the layouts the core library does not decode here:
// opened once and read a strip of rows at a time, each strip from the rows' own chunks, on the reader's thread (the
// readers are the threads; a pool of the library's own for each would hold a chunk's buffers for every thread).
class LibraryStrips
{
public:
    LibraryStrips(const OpenedFile& file, const ExrReadPlan& plan) : m_stream(file)
    {
        if (plan.part == 0)
            m_file = std::make_unique<Imf::InputFile>(m_stream, 0);
        else
        {
            m_parts = std::make_unique<Imf::MultiPartInputFile>(m_stream, 0);
            m_part = std::make_unique<Imf::InputPart>(*m_parts, plan.part);
        }
    }

    // The rows of strip.window into the bitmap, from its top scanline down; throws as the library does.
    bool Read(const std::vector<ExrChannel>& channels, const ChannelChoice& choice, const ExrReadPlan& strip,
              FIBITMAP* image)
    {
        return m_file ? DecodeRowsInLibrary(*m_file, channels, choice, strip, image, nullptr)
                      : DecodeRowsInLibrary(*m_part, channels, choice, strip, image, nullptr);
    }

private:
    ChunkBytesStream m_stream;
    std::unique_ptr<Imf::InputFile> m_file;
    std::unique_ptr<Imf::MultiPartInputFile> m_parts;
    std::unique_ptr<Imf::InputPart> m_part;
};

}  // namespace

// What one thread decodes strips with: the core library's chunk decoder, or its own reader of the C++ library.
struct ExrRows::Decoder
{
    std::unique_ptr<ChunkDecoder> chunks;
    std::unique_ptr<LibraryStrips> library;
    std::unique_ptr<ChunkSizeCheck> check;  // of the chunks the C++ library reads, which it does not check
};

struct ExrRows::Held
{
    std::unique_ptr<std::FILE, StreamClose> stream;  // closed after the context is finished
    OpenedFile file;
    ExrContext context;
    ExrReadPlan plan;
    std::vector<ExrChannel> channels;
    ChannelChoice choice;
    bool core = false;  // decoded chunk by chunk by the core library, else by the C++ library
    // Strips hold the file's halves, turned to float a row at a time: half the memory of float strips, for the
    // files of tall chunks the C++ library decodes (DWAB's 256 rows of an 8K map: 12 MiB instead of 25).
    bool halves = false;
    PixelLayout stripLayout;
    int stripRows = 0;  // a chunk of scanlines (a few for the C++ library), or the height of a row of tiles
    std::atomic<bool> failed{false};
    std::atomic<int> decodes{0};
    // Every strip with a bitmap: in readers' hands (one decoded strip is shared by every reader that needs its
    // rows, and waited for while it is decoded), held for the tasks of a pass that have still to read it, or idle,
    // its bitmap free for the next strip. A decoder is lent for one strip's decoding, or a piece of it, and then
    // waits in `decoders` with its buffers warm for the next (they use the file and the context, so they go before
    // them).
    std::mutex lock;
    std::condition_variable changed;  // a strip decoded or let go, a decoder given back, work of a pass done
    std::vector<std::unique_ptr<Strip>> strips;
    std::vector<std::unique_ptr<Decoder>> decoders;
    int decodersMade = 0;  // lent or waiting
    int decoding = 0;      // strips being decoded
    // Bytes of one strip's bitmap and of one decoder's buffers, and what the strips and decoders alive at once may
    // take: the same for any number of threads, so the read's peak does not grow with them.
    size_t stripBytes = 0;
    size_t decoderBytes = 0;
    size_t budget = 0;
    int mostAlive = 0;  // the most strips with a bitmap at one time
    std::unique_ptr<Pass> pass;  // while ForEachTask runs

    // A reader lets go of its strip. Called with the lock held.
    void Release(Strip* strip);
    // A decoder for one strip or chunk, lent from `decoders` or made, and given back. Called with the lock held.
    std::unique_ptr<Decoder> Lend();
    void GiveBack(std::unique_ptr<Decoder> decoder);
    // The decoder's own reader of the file, made with its first strip. Called without the lock.
    void Equip(Decoder& decoder) const;
    // Strip `wanted` in a reader's hands: shared with the readers that hold it, or a strip to decode it into
    // (`decode` true, with `decoder` lent for it). Called with the lock held; nullptr while the budget is spent and
    // another thread will give some back; throws std::bad_alloc when there is no memory for a strip.
    Strip* Share(int wanted, bool& decode, std::unique_ptr<Decoder>& decoder);

    size_t Alive() const;
    // The strip whose bitmap holds strip `index` or is being decoded into, and a strip whose bitmap nobody uses;
    // nullptr for none. Called with the lock held.
    Strip* Find(int index) const;
    Strip* Idle() const;
    // A bitmap for a strip, an idle one or a new one; nullptr when there is no memory. Called with the lock held.
    Strip* Bitmap();
    // For piece `item` of a pass, of strip `index`: the strip's bitmap (made ready with its first piece) and a
    // decoder, within the budget unless everything handed out before the piece is done: then nothing will give
    // memory back. Either is null when there is no memory for it. Takes the lock.
    Strip* TakeForPiece(int index, int item, std::unique_ptr<Decoder>& decoder);
    // Piece `item` of a pass decoded (`good`) or not: its decoder given back, and its strip ready once its last
    // piece is. Takes the lock.
    void PieceDone(int item, Strip* strip, std::unique_ptr<Decoder> decoder, bool good);
    // Decodes strip `wanted` into `strip` for the readers outside a pass that wait for it, with the decoder lent for
    // it. Called with the lock held by `hold`, which is let go while the strip is decoded.
    bool DecodeShared(Strip& strip, int wanted, std::unique_ptr<Decoder> decoder, std::unique_lock<std::mutex>& hold);

private:
    // Whether another thread holds a strip or decodes one, and so will give memory back.
    bool OthersAtWork() const;
};

struct ExrRows::Strip
{
    FreeImagePtr bitmap;
    int index = -1;        // the strip the bitmap holds or is being decoded into, -1 for none
    int topScanline = 0;   // the bitmap scanline of the strip's top row
    int readers = 0;       // readers holding it
    std::vector<std::thread::id> holders;  // the threads of those readers
    bool ready = false;    // decoded, or failed to
    bool good = false;     // decoded

    explicit Strip(const Held& held)
        : bitmap(FreeImage_AllocateT(held.stripLayout.type, held.plan.width,
                                     held.stripRows + (held.choice.subSampledChroma ? 2 : 0), held.stripLayout.bpp))
    {
    }

    // The chunks of strip `wanted`, [first, end): a row of tiles, or the scanline chunks of its rows.
    static std::pair<int, int> Chunks(const Held& held, int wanted)
    {
        const int top = wanted * held.stripRows;
        const int rows = std::min(held.stripRows, held.plan.height - top);
        const ChunkGrid& grid = held.plan.grid;
        const int first = grid.tiled ? wanted * grid.tilesAcross : top / grid.linesPerChunk;
        const int end = grid.tiled ? std::min(grid.count, first + grid.tilesAcross)
                                   : (top + rows - 1) / grid.linesPerChunk + 1;
        return {first, end};
    }

    // Makes the bitmap ready for the core library's chunks.
    void Begin(const Held& held) { topScanline = held.stripRows - 1; }

    // Decodes chunks [first, end) of strip `wanted` (after Begin) with the core library; the chunks of a strip may
    // be decoded on several threads at once.
    bool DecodeChunks(const Held& held, Decoder& decoder, int wanted, int first, int end)
    {
        decoder.chunks->Aim(bitmap.get(), wanted * held.stripRows);
        for (int chunk = first; chunk < end; ++chunk)
            if (!decoder.chunks->Decode(chunk))
                return false;
        return true;
    }

    // Decodes strip `wanted` into the bitmap.
    bool Decode(const Held& held, Decoder& decoder, int wanted)
    {
        Begin(held);
        const ExrReadPlan& plan = held.plan;
        const int top = wanted * held.stripRows;
        const int rows = std::min(held.stripRows, plan.height - top);
        const ChunkGrid& grid = plan.grid;
        const auto [first, end] = Chunks(held, wanted);
        if (held.core)
            return DecodeChunks(held, decoder, wanted, first, end);
        // Sub-sampled chroma is filtered between two sample rows: a strip's last row is read with the two rows
        // below it, where there are any, which the bitmap has room for.
        const int below = held.choice.subSampledChroma && top + rows < plan.height ? 2 : 0;
        const int checkedEnd = grid.tiled ? end : (top + rows + below - 1) / grid.linesPerChunk + 1;
        for (int chunk = first; chunk < checkedEnd; ++chunk)
            if (!decoder.check->Whole(chunk))
                return false;
        ExrReadPlan strip = plan;
        strip.window.min.y = plan.window.min.y + top;
        strip.window.max.y = strip.window.min.y + rows + below - 1;
        strip.height = rows + below;
        topScanline = rows + below - 1;
        try
        {
            return decoder.library->Read(held.channels, held.choice, strip, bitmap.get());
        }
        catch (const std::exception& error)
        {
            LogLibraryMessage("OpenEXR", error.what());
            return false;
        }
    }
};

// The plan of a pass (ForEachTask): its work in the order it is handed out, each task after the decoding of the
// strips it reads, so that whatever waits, waits for work handed out before it.
struct ExrRows::Pass
{
    struct Item
    {
        int strip = -1;  // a piece of a strip's decoding: chunks [chunk, chunkEnd) for the core library, or the
        int chunk = -1;  // whole strip
        int chunkEnd = -1;
        int task = -1;   // or a task
    };
    std::vector<Item> items;
    std::vector<int> claims;      // by strip, the tasks that have still to read it
    std::vector<int> pieces;      // by strip, its pieces not yet decoded
    std::vector<unsigned char> bad;   // by strip, whether a piece of it did not decode
    std::vector<unsigned char> done;  // by item
    int doneBelow = 0;            // every item before this one is done
    // The strips in the order the tasks first read them, and for each task the first and the last of them it reads
    // (their places in that order).
    std::vector<int> order;
    std::vector<int> firstRead;
    std::vector<int> lastRead;
    int workers = 1;  // the threads the pass runs on
    int ahead = 0;    // strips decoded past those the tasks at work read

    void Done(int item)
    {
        done[static_cast<size_t>(item)] = 1;
        while (doneBelow < static_cast<int>(done.size()) && done[static_cast<size_t>(doneBelow)])
            ++doneBelow;
    }

    // The strips each task reads, a picture `height` rows high in strips of `rows`.
    void PlanReads(const std::vector<Span>& spans, int height, int rows);
    // The most strips `count` tasks one after another read.
    int Window(int count) const;
    void ChooseThreads(const Held& held);
    void PlanItems(const Held& held);
    // Hands out the items on the pass's threads; rethrows what a task throws.
    void Run(ExrRows& rows, const std::function<void(int)>& task);
};

ExrRows::Strip* ExrRows::Held::Find(int index) const
{
    for (const std::unique_ptr<Strip>& s : strips)
        if (s->index == index)
            return s.get();
    return nullptr;
}

ExrRows::Strip* ExrRows::Held::Idle() const
{
    for (const std::unique_ptr<Strip>& s : strips)
        if (s->index < 0 && s->readers == 0)
            return s.get();
    return nullptr;
}

ExrRows::Strip* ExrRows::Held::Bitmap()
{
    if (Strip* idle = Idle())
        return idle;
    try
    {
        auto fresh = std::make_unique<Strip>(*this);
        if (!fresh->bitmap)
            return nullptr;
        strips.push_back(std::move(fresh));
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
    mostAlive = std::max(mostAlive, static_cast<int>(strips.size()));
    return strips.back().get();
}

void ExrRows::Held::Release(Strip* strip)
{
    if (!strip)
        return;
    // A reader let go on a thread other than its own takes some holder's place.
    const auto holder = std::find(strip->holders.begin(), strip->holders.end(), std::this_thread::get_id());
    if (holder != strip->holders.end())
        strip->holders.erase(holder);
    else if (!strip->holders.empty())
        strip->holders.pop_back();
    // A task of a pass is past the strip: when the last one is, as when the last reader outside a pass lets go,
    // its bitmap is free for the next strip.
    int claims = 0;
    if (pass && strip->index >= 0)
    {
        int& left = pass->claims[static_cast<size_t>(strip->index)];
        left = std::max(0, left - 1);
        claims = left;
    }
    if (--strip->readers == 0 && claims == 0)
        strip->index = -1;
}

size_t ExrRows::Held::Alive() const
{
    return strips.size() * stripBytes + static_cast<size_t>(decodersMade) * decoderBytes;
}

bool ExrRows::Held::OthersAtWork() const
{
    if (decoding > 0)
        return true;
    const std::thread::id self = std::this_thread::get_id();
    for (const std::unique_ptr<Strip>& s : strips)
        for (const std::thread::id& holder : s->holders)
            if (holder != self)
                return true;
    return false;
}

ExrRows::Strip* ExrRows::Held::Share(int wanted, bool& decode, std::unique_ptr<Decoder>& decoder)
{
    decode = false;
    if (Strip* shared = Find(wanted))
    {
        ++shared->readers;
        shared->holders.push_back(std::this_thread::get_id());
        return shared;
    }
    Strip* into = Idle();
    // Within the budget: an idle strip's bitmap is taken or let go before anyone waits; a decoder waiting beyond the
    // one this decode takes is let go. With nobody else at work the strip is decoded whatever the budget: waiting
    // would never end, and one strip and a decoder are what the read needs at least.
    const bool lend = !decoders.empty();
    auto need = [&] { return (into ? 0 : stripBytes) + (lend ? 0 : decoderBytes); };
    while (Alive() + need() > budget)
    {
        Strip* spare = nullptr;
        for (const std::unique_ptr<Strip>& s : strips)
            if (s->index < 0 && s->readers == 0 && s.get() != into)
                spare = s.get();
        if (spare)
        {
            if (!into)
                into = spare;
            else
                strips.erase(std::find_if(strips.begin(), strips.end(),
                                          [spare](const std::unique_ptr<Strip>& s) { return s.get() == spare; }));
        }
        else if (decoders.size() > (lend ? 1u : 0u))
        {
            decoders.pop_back();
            --decodersMade;
        }
        else if (OthersAtWork())
            return nullptr;
        else
            break;
    }
    if (!into && !(into = Bitmap()))
        throw std::bad_alloc();
    decoder = Lend();
    into->index = wanted;
    into->readers = 1;
    into->holders.assign(1, std::this_thread::get_id());
    into->ready = false;
    into->good = false;
    ++decoding;
    decode = true;
    return into;
}

std::unique_ptr<ExrRows::Decoder> ExrRows::Held::Lend()
{
    if (decoders.empty())
    {
        ++decodersMade;
        return std::make_unique<Decoder>();  // its buffers come with its first strip
    }
    std::unique_ptr<Decoder> decoder = std::move(decoders.back());
    decoders.pop_back();
    return decoder;
}

void ExrRows::Held::GiveBack(std::unique_ptr<Decoder> decoder)
{
    decoders.push_back(std::move(decoder));
}

void ExrRows::Held::Equip(Decoder& decoder) const
{
    if (core && !decoder.chunks)
        decoder.chunks = std::make_unique<ChunkDecoder>(context.context, plan, nullptr);
    if (!core && !decoder.library)
    {
        decoder.library = std::make_unique<LibraryStrips>(file, plan);
        decoder.check = std::make_unique<ChunkSizeCheck>(context.context, plan);
    }
}

ExrRows::ExrRows() = default;
ExrRows::~ExrRows() = default;

bool ExrRows::Open(const wxString& path, std::size_t budget)
{
    if (m_held)
        return false;
    auto held = std::make_unique<Held>();
    const int descriptor = OpenRegularFileForReading(path);
    if (descriptor < 0)
        return false;
    held->stream.reset(fdopen(descriptor, "rb"));
    if (!held->stream)
    {
        close(descriptor);
        return false;
    }
    held->file.descriptor = descriptor;
    ExrFilePlan planned;
    if (!PlanFile(held->stream.get(), held->file, held->context, planned).empty())
        return false;
    // The core library reads the chunks of any part; the whole read leaves a part after the first to the C++
    // library, which gives the same values.
    held->core = PlanCoreDecoding(1, planned.channels, planned.choice, planned.plan);
    held->plan = std::move(planned.plan);
    held->channels = std::move(planned.channels);
    held->choice = planned.choice;
    const ChunkGrid& grid = held->plan.grid;
    if (grid.tiled)
        held->stripRows = grid.tileHeight;
    else if (held->core)
        held->stripRows = grid.linesPerChunk;
    else
        held->stripRows = (kLibraryStripRows + grid.linesPerChunk - 1) / grid.linesPerChunk * grid.linesPerChunk;
    held->stripRows = std::max(1, std::min(held->stripRows, held->plan.height));
    held->stripLayout = held->plan.layout;
    held->halves = !held->core && !held->choice.luminanceChroma;
    for (const int source : held->choice.source)
        held->halves =
            held->halves && (source < 0 || held->channels[static_cast<size_t>(source)].type == EXR_PIXEL_HALF);
    if (held->halves)
    {
        const FREE_IMAGE_TYPE type = held->plan.layout.type;
        held->stripLayout.type = type == FIT_RGBAF ? FIT_RGBA16 : type == FIT_RGBF ? FIT_RGB16 : FIT_UINT16;
        held->stripLayout.bytesPerPixel /= 2;
        held->stripLayout.bpp /= 2;
    }
    held->stripBytes = static_cast<size_t>(held->plan.width) *
                       static_cast<size_t>(held->stripRows + (held->choice.subSampledChroma ? 2 : 0)) *
                       static_cast<size_t>(held->stripLayout.bytesPerPixel);
    // A decoder holds a chunk as stored and as unpacked, or as unpacked twice (the C++ library's DWA decoder): about
    // twice a chunk of every channel of the file.
    size_t chunkBytes = 0;
    for (const ExrChannel& channel : held->channels)
        chunkBytes += channel.type == EXR_PIXEL_HALF ? 2 : 4;
    chunkBytes *= grid.tiled ? static_cast<size_t>(grid.tileWidth) * static_cast<size_t>(grid.tileHeight)
                             : static_cast<size_t>(held->plan.width) * static_cast<size_t>(grid.linesPerChunk);
    held->decoderBytes = 2 * chunkBytes;
    held->budget = std::max(budget, held->stripBytes + held->decoderBytes);
    m_held = std::move(held);
    return true;
}

int ExrRows::Width() const { return m_held ? m_held->plan.width : 0; }
int ExrRows::Height() const { return m_held ? m_held->plan.height : 0; }
bool ExrRows::Failed() const { return m_held && m_held->failed; }
int ExrRows::StripsDecoded() const { return m_held ? m_held->decodes.load() : 0; }
int ExrRows::MostStripsAlive() const
{
    if (!m_held)
        return 0;
    std::lock_guard<std::mutex> hold(m_held->lock);
    return m_held->mostAlive;
}

void ExrRows::Pass::PlanReads(const std::vector<Span>& spans, int height, int rows)
{
    const auto strips = static_cast<size_t>((height + rows - 1) / rows);
    claims.assign(strips, 0);
    pieces.assign(strips, 0);
    bad.assign(strips, 0);
    firstRead.assign(spans.size(), -1);
    lastRead.assign(spans.size(), -1);
    std::vector<int> place(strips, -1);
    for (size_t t = 0; t < spans.size(); ++t)
    {
        const int top = std::clamp(spans[t].top, 0, height);
        const int end = std::clamp(spans[t].end, top, height);
        for (int strip = top < end ? (end - 1) / rows : -1; strip >= 0 && strip >= top / rows; --strip)
        {
            const auto at = static_cast<size_t>(strip);
            if (claims[at]++ == 0)
            {
                place[at] = static_cast<int>(order.size());
                order.push_back(strip);
            }
            firstRead[t] = firstRead[t] < 0 ? place[at] : std::min(firstRead[t], place[at]);
            lastRead[t] = std::max(lastRead[t], place[at]);
        }
        if (t > 0 && lastRead[t] < 0)
            firstRead[t] = lastRead[t] = lastRead[t - 1];
    }
}

int ExrRows::Pass::Window(int count) const
{
    int most = 1;
    for (size_t t = 0; t + static_cast<size_t>(count) <= lastRead.size(); ++t)
        most = std::max(most, lastRead[t + static_cast<size_t>(count) - 1] - firstRead[t] + 1);
    return most;
}

// A strip is decoded in pieces: its chunks cut in one piece for each thread for the core library (a row of tiles on
// several threads), or all of it. Each task is handed out after the decoding of its strips and of a few strips past
// them, so that while one thread reads a strip the others decode the next ones: a strip for each other thread, or,
// in pieces of chunks, one. The pass runs on as many threads as the budget has room for, with the strips the tasks
// at work read, those decoded ahead and a decoder for each thread: more would only wait for memory, and hold what
// they had read while they waited.
void ExrRows::Pass::ChooseThreads(const Held& held)
{
    const bool piecesOfChunks = held.core && held.plan.grid.tiled;
    for (int w = ParallelThreadCount(); w > 1; --w)
    {
        const int more = piecesOfChunks ? 1 : w - 1;
        const auto alive = static_cast<size_t>(Window(w) + more);
        if (alive * held.stripBytes + static_cast<size_t>(w) * held.decoderBytes <= held.budget)
        {
            workers = w;
            ahead = more;
            return;
        }
    }
}

// Each task after the pieces of the strips it reads and of those decoded ahead of it.
void ExrRows::Pass::PlanItems(const Held& held)
{
    size_t planned = 0;
    for (size_t t = 0; t < lastRead.size(); ++t)
    {
        for (; planned < order.size() && static_cast<int>(planned) <= lastRead[t] + ahead; ++planned)
        {
            const int strip = order[planned];
            const auto [first, last] = Strip::Chunks(held, strip);
            const int cuts = held.core ? std::min(workers, last - first) : 1;
            for (int cut = 0; cut < cuts; ++cut)
            {
                const int from = first + (last - first) * cut / cuts;
                const int to = first + (last - first) * (cut + 1) / cuts;
                items.push_back(Item{strip, from, to, -1});
                ++pieces[static_cast<size_t>(strip)];
            }
        }
        items.push_back(Item{-1, -1, -1, static_cast<int>(t)});
    }
    done.assign(items.size(), 0);
}

void ExrRows::Pass::Run(ExrRows& rows, const std::function<void(int)>& task)
{
    Held& held = *rows.m_held;
    const auto finish = [&](int item) {
        {
            std::lock_guard<std::mutex> hold(held.lock);
            Done(item);
        }
        held.changed.notify_all();
    };
    const int count = static_cast<int>(items.size());
    std::atomic<int> next{0};
    ParallelForEach(workers, [&](int) {
        for (int i = next++; i < count; i = next++)
        {
            const Item& item = items[static_cast<size_t>(i)];
            if (item.task < 0)
            {
                rows.DecodePiece(i);
                continue;
            }
            try
            {
                task(item.task);
            }
            catch (...)
            {
                next = count;  // nothing more is handed out; what waits, waits for work handed out before
                finish(i);
                throw;
            }
            finish(i);
        }
    });
}

void ExrRows::ForEachTask(const std::vector<Span>& spans, const std::function<void(int)>& task)
{
    Held* held = m_held.get();
    if (!held)
    {
        ParallelForEach(static_cast<int>(spans.size()), task);
        return;
    }
    auto pass = std::make_unique<Pass>();
    pass->PlanReads(spans, held->plan.height, held->stripRows);
    pass->ChooseThreads(*held);
    pass->PlanItems(*held);
    Pass& plan = *pass;
    {
        std::lock_guard<std::mutex> hold(held->lock);
        held->pass = std::move(pass);
    }
    try
    {
        plan.Run(*this, task);
    }
    catch (...)
    {
        std::lock_guard<std::mutex> hold(held->lock);
        held->pass.reset();
        throw;
    }
    std::lock_guard<std::mutex> hold(held->lock);
    held->pass.reset();
    for (const std::unique_ptr<Strip>& s : held->strips)
        if (s->readers == 0)
            s->index = -1;
}

ExrRows::Strip* ExrRows::Held::TakeForPiece(int index, int item, std::unique_ptr<Decoder>& decoder)
{
    std::unique_lock<std::mutex> hold(lock);
    Strip* strip = nullptr;
    for (;;)
    {
        strip = Find(index);
        const size_t need = (strip || Idle() ? 0 : stripBytes) + (decoders.empty() ? decoderBytes : 0);
        if (Alive() + need <= budget || pass->doneBelow >= item)
            break;
        changed.wait(hold);
    }
    if (!strip && (strip = Bitmap()) != nullptr)
    {
        strip->index = index;
        strip->readers = 0;
        strip->holders.clear();
        strip->ready = false;
        strip->good = false;
        strip->Begin(*this);
    }
    try
    {
        if (strip)
            decoder = Lend();
    }
    catch (const std::bad_alloc&)
    {
    }
    if (decoder)
        ++decoding;
    return strip;
}

void ExrRows::Held::PieceDone(int item, Strip* strip, std::unique_ptr<Decoder> decoder, bool good)
{
    {
        std::lock_guard<std::mutex> hold(lock);
        const auto at = static_cast<size_t>(pass->items[static_cast<size_t>(item)].strip);
        if (decoder)
        {
            GiveBack(std::move(decoder));
            --decoding;
        }
        if (!good)
            pass->bad[at] = 1;  // its rows fail, and the whole read says why
        if (--pass->pieces[at] == 0)
        {
            ++decodes;
            if (strip)
            {
                strip->ready = true;
                strip->good = !pass->bad[at];
            }
        }
        pass->Done(item);
    }
    changed.notify_all();
}

void ExrRows::DecodePiece(int item)
{
    Held& held = *m_held;
    const Pass::Item& piece = held.pass->items[static_cast<size_t>(item)];
    std::unique_ptr<Decoder> decoder;
    Strip* strip = held.TakeForPiece(piece.strip, item, decoder);
    bool good = false;
    if (decoder)
    {
        try
        {
            held.Equip(*decoder);
            good = held.core ? strip->DecodeChunks(held, *decoder, piece.strip, piece.chunk, piece.chunkEnd)
                             : strip->Decode(held, *decoder, piece.strip);
        }
        catch (const std::exception& error)  // no memory, or the library would not open the file again
        {
            LogLibraryMessage("OpenEXR", error.what());
        }
    }
    held.PieceDone(item, strip, std::move(decoder), good);
}

bool ExrRows::Held::DecodeShared(Strip& strip, int wanted, std::unique_ptr<Decoder> decoder,
                                 std::unique_lock<std::mutex>& hold)
{
    hold.unlock();
    bool good = false;
    try
    {
        Equip(*decoder);
        ++decodes;
        good = strip.Decode(*this, *decoder, wanted);
    }
    catch (const std::exception& error)  // no memory, or the library would not open the file again
    {
        LogLibraryMessage("OpenEXR", error.what());
    }
    hold.lock();
    strip.ready = true;
    strip.good = good;
    --decoding;
    GiveBack(std::move(decoder));
    hold.unlock();
    changed.notify_all();
    return good;
}

ExrRows::Reader::Reader(const ExrRows& rows) : m_rows(rows) {}

ExrRows::Reader::~Reader()
{
    Held* held = m_rows.m_held.get();
    if (!held)
        return;
    {
        std::lock_guard<std::mutex> hold(held->lock);
        held->Release(m_strip);
    }
    held->changed.notify_all();
}

bool ExrRows::Reader::Hold(int wanted)
{
    if (m_strip && m_strip->index == wanted)
        return m_strip->good;
    Held& held = *m_rows.m_held;
    std::unique_lock<std::mutex> hold(held.lock);
    held.Release(m_strip);
    m_strip = nullptr;
    held.changed.notify_all();
    if (held.pass && held.pass->claims[static_cast<size_t>(wanted)] > 0)
    {
        // A strip planned for this reader's task: decoded by work handed out before the task, and held for it.
        const auto at = static_cast<size_t>(wanted);
        held.changed.wait(hold, [&] {
            Strip* planned = held.Find(wanted);
            m_strip = planned && planned->ready ? planned : nullptr;
            return m_strip || held.pass->pieces[at] == 0;
        });
        if (!m_strip)
            return false;  // no memory for its bitmap
        ++m_strip->readers;
        m_strip->holders.push_back(std::this_thread::get_id());
        return m_strip->good;
    }
    bool decode = false;
    std::unique_ptr<Decoder> decoder;
    try
    {
        // A reader waits holding nothing, and each one that holds a strip lets it go without waiting for memory:
        // the wait ends.
        while (!(m_strip = held.Share(wanted, decode, decoder)))
            held.changed.wait(hold);
    }
    catch (const std::bad_alloc&)
    {
    }
    if (!m_strip)
        return false;  // the rows fail, and the whole read says why
    if (!decode)
    {
        held.changed.wait(hold, [this] { return m_strip->ready; });
        return m_strip->good;
    }
    return held.DecodeShared(*m_strip, wanted, std::move(decoder), hold);
}

void ExrRows::Reader::ReadRow(int fromTop, FIRGBF* out)
{
    Held* held = m_rows.m_held.get();
    if (!held)
        return;
    const ExrReadPlan& plan = held->plan;
    const auto width = static_cast<size_t>(plan.width);
    if (fromTop < 0 || fromTop >= plan.height || !Hold(fromTop / held->stripRows))
    {
        std::memset(static_cast<void*>(out), 0, width * sizeof(FIRGBF));
        held->failed = true;
        return;
    }
    const int line = fromTop % held->stripRows;
    const BYTE* bits = FreeImage_GetScanLine(m_strip->bitmap.get(), m_strip->topScanline - line);
    // As ConvertToFloatRgb turns the whole read's bitmap into float RGB.
    if (held->halves)
        HalfPixelsToRgb(bits, held->stripLayout.bytesPerPixel / 2, width, out);
    else if (plan.layout.type == FIT_RGBF)
        std::memcpy(static_cast<void*>(out), bits, width * sizeof(FIRGBF));
    else if (plan.layout.type == FIT_RGBAF)
    {
        const auto* in = reinterpret_cast<const FIRGBAF*>(bits);
        for (size_t x = 0; x < width; ++x)
            out[x] = FIRGBF{in[x].red, in[x].green, in[x].blue};
    }
    else
    {
        const auto* in = reinterpret_cast<const float*>(bits);
        for (size_t x = 0; x < width; ++x)
            out[x] = FIRGBF{in[x], in[x], in[x]};
    }
}
