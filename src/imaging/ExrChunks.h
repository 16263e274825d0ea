// The chunks of an OpenEXR file's picture: where each lies in the data window, whether its bytes make exactly its
// rows, and its decoding into a bitmap, by the core library or by decoders of our own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <OpenEXR/openexr.h>
#include <libdeflate.h>

#include "imaging/ExrChannels.h"
#include "imaging/FileReading.h"
#include "imaging/PizChunk.h"
#include "imaging/Progress.h"
#include "platform/FreeImageHandle.h"

// The context of one file; finished on every path.
struct ExrContext
{
    exr_context_t context = nullptr;
    ~ExrContext()
    {
        if (context)
            exr_finish(&context);
    }
};

// A chunk's top-left pixel, counted from the data window's top-left corner. (The library gives a tile's place as
// tile numbers and a scanline block's as a file row.)
struct ChunkPlace
{
    int x = 0;
    int y = 0;
};

// Points every channel of a chunk's pipeline at its place in the bitmap: the chunk's top row (from the data
// window's top) is library row height - 1 - row, and the next row lies one pitch lower in memory. `offsets` holds
// each channel's byte offset in a bitmap pixel, -1 for a channel the bitmap has no room for.
void AimChannels(exr_coding_channel_info_t* channels, int count, const ChunkPlace& place, FIBITMAP* image,
                 const PixelLayout& layout, bool decoding, const int* offsets);

// The chunks of level 0 in file order: scanline blocks from the top, or tiles row by row.
struct ChunkGrid
{
    bool tiled = false;
    int count = 0;
    int linesPerChunk = 0;
    int tilesAcross = 0;
    int tileWidth = 0;
    int tileHeight = 0;

    ChunkPlace Place(int index) const
    {
        if (tiled)
            return ChunkPlace{index % tilesAcross * tileWidth, index / tilesAcross * tileHeight};
        return ChunkPlace{0, index * linesPerChunk};
    }
};

ChunkGrid ScanlineGrid(int linesPerChunk, int height);
// Tiles of one level covering width x height; no tiles (count 0) when there would be more than an int counts.
ChunkGrid TileGrid(int tileWidth, int tileHeight, int width, int height);

// What a readable file holds and where its pixels go in the bitmap.
struct ExrReadPlan
{
    int part = 0;  // the one read: the first that holds colour
    PixelLayout layout;
    exr_compression_t compression{};
    exr_attr_box2i_t window{};
    int width = 0;
    int height = 0;
    ChunkGrid grid;
    // The file's channels in the order a chunk stores them: each one's byte offset in a bitmap pixel (-1 for one
    // passed over), the bytes of one of its samples and their type.
    int channelCount = 0;
    std::vector<int> offsets;
    std::vector<int> sampleBytes;
    std::vector<exr_pixel_type_t> sampleTypes;
    // Bitmap channels the file lacks, set to 0 as their pixels are placed.
    std::vector<int> zeroOffsets;
};

// The chunk `index` of the grid, as the file's chunk table and the chunk's own header describe it.
exr_result_t ReadChunkInfo(exr_context_t context, const ExrReadPlan& plan, int index, exr_chunk_info_t& chunk);

// A row of `width` pixels of `channels` halves each (grey, RGB or RGBA, as a strip of halves holds them) as float
// RGB, grey in all three.
void HalfPixelsToRgb(const std::uint8_t* pixels, int channels, size_t width, FIRGBF* out);

std::uint64_t LittleEndian(const std::uint8_t* bytes, int count);

// A buffer reused from chunk to chunk; grown without clearing, as every byte is written before it is read. One that
// cannot be had throws std::bad_alloc: the picture then wants more memory than there is, and the chunk is not
// damaged.
class ScratchBuffer
{
public:
    std::uint8_t* Room(size_t bytes)
    {
        if (bytes > m_size)
        {
            m_data.reset();
            m_size = 0;
            m_data.reset(new std::uint8_t[bytes]);
            m_size = bytes;
        }
        return m_data.get();
    }

private:
    std::unique_ptr<std::uint8_t[]> m_data;
    size_t m_size = 0;
};

struct DecompressorFree
{
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// A decompressor made with the first chunk that needs one.
class Inflater
{
public:
    libdeflate_decompressor* Get()
    {
        if (!m_inflater)
            m_inflater.reset(libdeflate_alloc_decompressor());
        if (!m_inflater)
            throw std::bad_alloc();
        return m_inflater.get();
    }

private:
    std::unique_ptr<libdeflate_decompressor, DecompressorFree> m_inflater;
};

// Decodes chunks into the bitmap, one after another, reusing its buffers. ZIP, PXR24 and uncompressed chunks, what
// rendered panoramas nearly always are, are read and inflated here with the faster inflater (once: the inflate that
// proves a PXR24 chunk makes exactly its samples gives the bytes it is decoded from), PIZ chunks with a decoder of
// our own (the core library's takes twice the time on floats); the core library decompresses the others. Placing the pixels is always ours: the library's shortcut for four half channels puts
// them in the wrong places, and going around it cost a copy of every RGBA chunk.
class ChunkDecoder
{
public:
    ChunkDecoder(exr_context_t context, const ExrReadPlan& plan, FIBITMAP* image)
        : m_context(context), m_plan(plan), m_image(image)
    {
    }
    ChunkDecoder(const ChunkDecoder&) = delete;
    ChunkDecoder& operator=(const ChunkDecoder&) = delete;
    ~ChunkDecoder();

    // Decodes into `image` from now on, which holds the picture's rows from `top` (from the data window's top) on.
    void Aim(FIBITMAP* image, int top)
    {
        m_image = image;
        m_top = top;
    }

    bool Decode(int index);

private:
    bool DecodeHere(const exr_chunk_info_t& chunk, const ChunkPlace& place);

    bool DecodePiz(const std::uint8_t* packed, size_t packedSize, const exr_chunk_info_t& chunk, std::uint8_t* out,
                   size_t size);

    // The pipeline's decompression, once the chunk's bytes are found to be what its rows make: the core library's B44
    // decompressor tells bytes that run short as lack of memory.
    static exr_result_t CheckAndDecompress(exr_decode_pipeline_t* pipeline);

    // The pipeline's last step, called by the library with the chunk decompressed.
    static exr_result_t PlaceFromPipeline(exr_decode_pipeline_t* pipeline);

    bool DecodeInLibrary(const exr_chunk_info_t& chunk, const ChunkPlace& place);

    exr_context_t m_context;
    const ExrReadPlan& m_plan;
    FIBITMAP* m_image;
    ScratchBuffer m_chunk, m_work;
    Inflater m_inflater;
    PizDecoder m_piz;
    std::vector<PizChannel> m_pizChannels;
    exr_decode_pipeline_t m_pipeline = EXR_DECODE_PIPELINE_INITIALIZER;
    bool m_started = false;
    ChunkPlace m_place;
    int m_top = 0;
    exr_result_t (*m_decompress)(exr_decode_pipeline_t*) = nullptr;  // the library's own, for the chunk at hand
};

// Decodes every chunk on all threads into a new bitmap. A chunk that does not decode makes the file damaged: no
// other reader is asked, as the C++ library would fill what the chunk lacks from memory the file never wrote.
FileReading DecodeChunks(exr_context_t context, const ExrReadPlan& plan, FreeImagePtr& image, ProgressSink* progress);

// Checks that chunks unpack to exactly the bytes their rows and columns ask for. The C++ library copies a chunk's
// rows out of its own buffer without asking how much of it the chunk filled, so a chunk short of its window (a
// header edited wider, a compression misnamed) would hand on memory the file never wrote; this check comes first,
// and its refusal is final.
class ChunkSizeCheck
{
public:
    ChunkSizeCheck(exr_context_t context, const ExrReadPlan& plan) : m_context(context), m_plan(plan) {}
    ChunkSizeCheck(const ChunkSizeCheck&) = delete;
    ChunkSizeCheck& operator=(const ChunkSizeCheck&) = delete;
    ~ChunkSizeCheck()
    {
        if (m_started)
            exr_decoding_destroy(m_context, &m_pipeline);
    }

    // Whether chunk `index` of the plan's grid unpacks to its rows.
    bool Whole(int index);

private:
    // Decoded by our own decoder, which is as strict as the core library's and takes half its time on floats.
    bool PizChunkIsWhole(const exr_chunk_info_t& chunk);

    exr_context_t m_context;
    const ExrReadPlan& m_plan;
    exr_decode_pipeline_t m_pipeline = EXR_DECODE_PIPELINE_INITIALIZER;
    bool m_started = false;
    ScratchBuffer m_packed, m_work;
    Inflater m_inflater;
    PizDecoder m_piz;
    std::vector<PizChannel> m_pizChannels;
};

// Whether every chunk of the plan's grid unpacks to its rows, checked on all threads.
bool ChunksFillTheirRows(exr_context_t context, const ExrReadPlan& plan);
