#include "imaging/ExrCodec.h"
#include "imaging/LibraryMessages.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>

#include <OpenEXR/openexr.h>

#include "platform/FreshPages.h"
#include "platform/ParallelRows.h"
#include "platform/SafeFile.h"

namespace {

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

// Where each channel of the bitmap lies in a pixel: byte offset, or -1 when the bitmap has no such channel.
struct PixelLayout
{
    FREE_IMAGE_TYPE type = FIT_UNKNOWN;
    int bytesPerPixel = 0;
    int bpp = 0;
};

// Byte offset of the named channel inside a pixel of the layout, -1 when the layout has none.
int ChannelOffset(const PixelLayout& layout, const char* name)
{
    const std::string channel(name);
    if (layout.type == FIT_FLOAT)
        return channel == "Y" ? 0 : -1;
    if (channel == "R")
        return 0;
    if (channel == "G")
        return 4;
    if (channel == "B")
        return 8;
    if (channel == "A" && layout.type == FIT_RGBAF)
        return 12;
    return -1;
}

// The bitmap type for the file's channels, when this reader handles them: exactly Y, R G B or R G B A, half or
// float, none sub-sampled.
bool LayoutForChannels(const exr_attr_chlist_t* channels, PixelLayout& layout)
{
    if (!channels || channels->num_channels < 1 || channels->num_channels > 4)
        return false;
    bool r = false, g = false, b = false, a = false, y = false;
    for (int i = 0; i < channels->num_channels; ++i)
    {
        const exr_attr_chlist_entry_t& entry = channels->entries[i];
        if (entry.x_sampling != 1 || entry.y_sampling != 1 ||
            (entry.pixel_type != EXR_PIXEL_HALF && entry.pixel_type != EXR_PIXEL_FLOAT) || !entry.name.str)
            return false;
        const std::string name(entry.name.str, static_cast<size_t>(entry.name.length));
        bool* seen = name == "R" ? &r : name == "G" ? &g : name == "B" ? &b : name == "A" ? &a : name == "Y" ? &y : nullptr;
        if (!seen || *seen)
            return false;
        *seen = true;
    }
    if (y && channels->num_channels == 1)
        layout = PixelLayout{FIT_FLOAT, 4, 32};
    else if (r && g && b && !y && channels->num_channels == 3)
        layout = PixelLayout{FIT_RGBF, 12, 96};
    else if (r && g && b && a && channels->num_channels == 4)
        layout = PixelLayout{FIT_RGBAF, 16, 128};
    else
        return false;
    return true;
}

// A chunk's top-left pixel, counted from the data window's top-left corner. (The library gives a tile's place as
// tile numbers and a scanline block's as a file row.)
struct ChunkPlace
{
    int x = 0;
    int y = 0;
};

// Points every channel of a chunk's pipeline at its place in the bitmap: the chunk's top row (from the data
// window's top) is library row height - 1 - row, and the next row lies one pitch lower in memory.
void AimChannels(exr_coding_channel_info_t* channels, int count, const ChunkPlace& place, FIBITMAP* image,
                 const PixelLayout& layout, bool decoding)
{
    const int height = static_cast<int>(FreeImage_GetHeight(image));
    const int pitch = static_cast<int>(FreeImage_GetPitch(image));
    BYTE* row = FreeImage_GetScanLine(image, height - 1 - place.y);
    BYTE* first = row + static_cast<ptrdiff_t>(place.x) * layout.bytesPerPixel;
    for (int c = 0; c < count; ++c)
    {
        exr_coding_channel_info_t& channel = channels[c];
        const int offset = ChannelOffset(layout, channel.channel_name);
        channel.user_pixel_stride = layout.bytesPerPixel;
        channel.user_line_stride = -pitch;
        channel.user_data_type = EXR_PIXEL_FLOAT;
        channel.user_bytes_per_element = 4;
        if (decoding)
            channel.decode_to_ptr = offset < 0 ? nullptr : first + offset;
        else
            channel.encode_from_ptr = first + offset;
    }
}

// The core library's shortcut for four interleaved half channels converted to float puts them in the wrong
// places, so an RGBA chunk is decoded into one plane per channel (which takes the general path) and
// interleaved here.
void AimChannelsAtPlanes(exr_coding_channel_info_t* channels, int count, const exr_chunk_info_t& chunk,
                         std::vector<float>& planes)
{
    const size_t planeSize = static_cast<size_t>(chunk.width) * static_cast<size_t>(chunk.height);
    planes.resize(planeSize * 4);
    for (int c = 0; c < count; ++c)
    {
        exr_coding_channel_info_t& channel = channels[c];
        const int offset = ChannelOffset(PixelLayout{FIT_RGBAF, 16, 128}, channel.channel_name);
        channel.user_pixel_stride = 4;
        channel.user_line_stride = 4 * chunk.width;
        channel.user_data_type = EXR_PIXEL_FLOAT;
        channel.user_bytes_per_element = 4;
        channel.decode_to_ptr = reinterpret_cast<uint8_t*>(planes.data() + planeSize * static_cast<size_t>(offset / 4));
    }
}

void InterleavePlanes(const std::vector<float>& planes, const exr_chunk_info_t& chunk, FIBITMAP* image,
                      const ChunkPlace& place)
{
    const int height = static_cast<int>(FreeImage_GetHeight(image));
    const size_t planeSize = static_cast<size_t>(chunk.width) * static_cast<size_t>(chunk.height);
    for (int line = 0; line < chunk.height; ++line)
    {
        auto* out = reinterpret_cast<FIRGBAF*>(FreeImage_GetScanLine(image, height - 1 - (place.y + line))) + place.x;
        const size_t at = static_cast<size_t>(line) * static_cast<size_t>(chunk.width);
        for (int x = 0; x < chunk.width; ++x)
            out[x] = FIRGBAF{planes[at + x], planes[planeSize + at + x], planes[2 * planeSize + at + x],
                             planes[3 * planeSize + at + x]};
    }
}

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

}  // namespace

ExrReadResult ReadExrFile(const wxString& path, FreeImagePtr& image, ProgressSink* progress)
{
    image.reset();
    exr_context_initializer_t init = EXR_DEFAULT_CONTEXT_INITIALIZER;
    init.error_handler_fn = [](exr_const_context_t, exr_result_t, const char* message) {
        LogLibraryMessage("OpenEXR", message);
    };
    init.flags = EXR_CONTEXT_FLAG_SILENT_HEADER_PARSE;
    ExrContext file;
    if (exr_start_read(&file.context, path.utf8_str(), &init) != EXR_ERR_SUCCESS)
        return ExrReadResult::NotHandled;
    exr_context_t context = file.context;

    int parts = 0;
    exr_storage_t storage{};
    exr_attr_box2i_t window{};
    const exr_attr_chlist_t* channels = nullptr;
    PixelLayout layout;
    if (exr_get_count(context, &parts) != EXR_ERR_SUCCESS || parts != 1 ||
        exr_get_storage(context, 0, &storage) != EXR_ERR_SUCCESS ||
        (storage != EXR_STORAGE_SCANLINE && storage != EXR_STORAGE_TILED) ||
        exr_get_data_window(context, 0, &window) != EXR_ERR_SUCCESS ||
        exr_get_channels(context, 0, &channels) != EXR_ERR_SUCCESS || !LayoutForChannels(channels, layout))
        return ExrReadResult::NotHandled;
    // The core library's B44 decoder misplaces the rows of the float channels it stores uncompressed.
    exr_compression_t compression{};
    if (exr_get_compression(context, 0, &compression) != EXR_ERR_SUCCESS)
        return ExrReadResult::NotHandled;
    // This core library has no DWA decoder: it would only fail, chunk by chunk, with a message for each.
    if (compression == EXR_COMPRESSION_DWAA || compression == EXR_COMPRESSION_DWAB)
        return ExrReadResult::NotHandled;
    if (compression == EXR_COMPRESSION_B44 || compression == EXR_COMPRESSION_B44A)
        for (int c = 0; c < channels->num_channels; ++c)
            if (channels->entries[c].pixel_type != EXR_PIXEL_HALF)
                return ExrReadResult::NotHandled;
    const long long width = static_cast<long long>(window.max.x) - window.min.x + 1;
    const long long height = static_cast<long long>(window.max.y) - window.min.y + 1;
    if (width < 1 || height < 1 || width > 0x7fffffff / 16 || height > 0x7fffffff)
        return ExrReadResult::NotHandled;

    ChunkGrid grid;
    if (storage == EXR_STORAGE_SCANLINE)
    {
        if (exr_get_scanlines_per_chunk(context, 0, &grid.linesPerChunk) != EXR_ERR_SUCCESS || grid.linesPerChunk < 1)
            return ExrReadResult::NotHandled;
        grid.count = static_cast<int>((height + grid.linesPerChunk - 1) / grid.linesPerChunk);
    }
    else
    {
        grid.tiled = true;
        int32_t tileWidth = 0, tileHeight = 0, levelWidth = 0, levelHeight = 0;
        if (exr_get_tile_sizes(context, 0, 0, 0, &tileWidth, &tileHeight) != EXR_ERR_SUCCESS ||
            exr_get_level_sizes(context, 0, 0, 0, &levelWidth, &levelHeight) != EXR_ERR_SUCCESS || tileWidth < 1 ||
            tileHeight < 1 || levelWidth != width || levelHeight != height)
            return ExrReadResult::NotHandled;
        grid.tilesAcross = (levelWidth + tileWidth - 1) / tileWidth;
        grid.tileWidth = tileWidth;
        grid.tileHeight = tileHeight;
        const long long tiles = static_cast<long long>(grid.tilesAcross) * ((levelHeight + tileHeight - 1) / tileHeight);
        if (tiles > 0x7fffffff)
            return ExrReadResult::NotHandled;
        grid.count = static_cast<int>(tiles);
    }

    FreeImagePtr result = AllocateImageOnFreshPages(layout.type, static_cast<int>(width), static_cast<int>(height),
                                                    layout.bpp);
    if (!result)
        return ExrReadResult::NotHandled;

    std::atomic<bool> failed{false};
    if (progress)
        progress->Begin();
    ParallelChunks(
        grid.count, progress,
        [&](int first) { progress->Progress(100.0 * first / grid.count); },
        [&](int firstChunk, int endChunk) {
            exr_decode_pipeline_t decoder = EXR_DECODE_PIPELINE_INITIALIZER;
            bool started = false;
            std::vector<float> planes;
            for (int index = firstChunk; index < endChunk && !failed.load(std::memory_order_relaxed); ++index)
            {
                exr_chunk_info_t chunk{};
                const exr_result_t found =
                    grid.tiled ? exr_read_tile_chunk_info(context, 0, index % grid.tilesAcross,
                                                          index / grid.tilesAcross, 0, 0, &chunk)
                               : exr_read_scanline_chunk_info(context, 0, window.min.y + index * grid.linesPerChunk,
                                                              &chunk);
                exr_result_t step = found;
                if (step == EXR_ERR_SUCCESS)
                    step = started ? exr_decoding_update(context, 0, &chunk, &decoder)
                                   : exr_decoding_initialize(context, 0, &chunk, &decoder);
                if (step == EXR_ERR_SUCCESS)
                {
                    started = true;
                    if (layout.type == FIT_RGBAF)
                        AimChannelsAtPlanes(decoder.channels, decoder.channel_count, chunk, planes);
                    else
                        AimChannels(decoder.channels, decoder.channel_count, grid.Place(index), result.get(), layout,
                                    true);
                    step = exr_decoding_choose_default_routines(context, 0, &decoder);
                }
                if (step == EXR_ERR_SUCCESS)
                    step = exr_decoding_run(context, 0, &decoder);
                if (step == EXR_ERR_SUCCESS && layout.type == FIT_RGBAF)
                    InterleavePlanes(planes, chunk, result.get(), grid.Place(index));
                if (step != EXR_ERR_SUCCESS)
                    failed = true;
            }
            if (started)
                exr_decoding_destroy(context, &decoder);
        });
    if (progress)
        progress->End();
    if (failed)
        return ExrReadResult::NotHandled;
    image = std::move(result);
    return ExrReadResult::Decoded;
}

// ---------------------------------------------------------------------------------------------------------------
// Writing

bool FitsHalfFloats(FIBITMAP* image)
{
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(image);
    const int channels = type == FIT_FLOAT ? 1 : type == FIT_RGBF ? 3 : type == FIT_RGBAF ? 4 : 0;
    const size_t count = static_cast<size_t>(FreeImage_GetWidth(image)) * static_cast<size_t>(channels);
    return ParallelRowsReduce(
        static_cast<int>(FreeImage_GetHeight(image)), true,
        [&](int first, int end) {
            for (int y = first; y < end; ++y)
            {
                const auto* value = reinterpret_cast<const float*>(FreeImage_GetScanLine(image, y));
                for (size_t i = 0; i < count; ++i)
                    // Written so that NaN compares false and counts as fitting.
                    if (std::fabs(value[i]) > kLargestHalf && std::isfinite(value[i]))
                        return false;
            }
            return true;
        },
        [](bool a, bool b) { return a && b; });
}

namespace {

// The library writes the header, the chunks and at last the chunk table at their offsets; chunks are written one
// at a time, but the library gives no promise about the thread it writes from.
struct SinkStream
{
    ByteSink* sink;
    std::mutex lock;
};

int64_t WriteToSink(exr_const_context_t, void* userdata, const void* buffer, uint64_t size, uint64_t offset,
                    exr_stream_error_func_ptr_t)
{
    auto* stream = static_cast<SinkStream*>(userdata);
    std::lock_guard<std::mutex> hold(stream->lock);
    if (!stream->sink->WriteAt(offset, buffer, static_cast<size_t>(size)))
        return -1;
    return static_cast<int64_t>(size);
}

// One pipeline carried from chunk to chunk by a task, so the library keeps its buffers instead of allocating
// fresh ones for every chunk; destroyed with the task.
struct ChunkEncoder
{
    exr_context_t context;
    int part;
    exr_encode_pipeline_t pipeline = EXR_ENCODE_PIPELINE_INITIALIZER;
    bool started = false;

    ChunkEncoder(exr_context_t c, int p) : context(c), part(p) {}
    ChunkEncoder(const ChunkEncoder&) = delete;
    ChunkEncoder& operator=(const ChunkEncoder&) = delete;
    ~ChunkEncoder()
    {
        if (started)
            exr_encoding_destroy(context, &pipeline);
    }

    // Packs one chunk (float to the file's pixel type, channels in file order) into `room` and compresses it,
    // keeping in `room` whichever is smaller; *kept is its size. A chunk stored at its unpacked size counts as
    // uncompressed for every reader. The library's own run of the pipeline writes a chunk that does not compress
    // straight to the file, out of order, so its steps are taken here one by one.
    exr_result_t Encode(const exr_chunk_info_t& chunk, const ChunkPlace& place, FIBITMAP* image,
                        const PixelLayout& layout, std::uint8_t* room, size_t roomBytes, size_t* kept)
    {
        const auto unpacked = static_cast<size_t>(chunk.unpacked_size);
        if (unpacked > roomBytes)
            return EXR_ERR_INVALID_ARGUMENT;
        exr_result_t step = started ? exr_encoding_update(context, part, &chunk, &pipeline)
                                    : exr_encoding_initialize(context, part, &chunk, &pipeline);
        if (step != EXR_ERR_SUCCESS)
            return step;
        started = true;
        AimChannels(pipeline.channels, pipeline.channel_count, place, image, layout, false);
        step = exr_encoding_choose_default_routines(context, part, &pipeline);
        if (step == EXR_ERR_SUCCESS && pipeline.convert_and_pack_fn)
        {
            pipeline.packed_buffer = room;
            pipeline.packed_alloc_size = roomBytes;
            pipeline.packed_bytes = chunk.unpacked_size;
            step = pipeline.convert_and_pack_fn(&pipeline);
        }
        else if (step == EXR_ERR_SUCCESS)
            step = EXR_ERR_INVALID_ARGUMENT;
        if (step == EXR_ERR_SUCCESS && pipeline.compress_fn)
            step = pipeline.compress_fn(&pipeline);
        // The packed buffer is ours: taken back, so the library neither reuses nor frees it.
        pipeline.packed_buffer = nullptr;
        pipeline.packed_alloc_size = 0;
        if (step != EXR_ERR_SUCCESS)
            return step;
        const bool compressed = pipeline.compress_fn && pipeline.compressed_buffer && pipeline.compressed_bytes > 0 &&
                                pipeline.compressed_bytes < unpacked;
        *kept = unpacked;
        if (compressed)
        {
            *kept = static_cast<size_t>(pipeline.compressed_bytes);
            std::memcpy(room, pipeline.compressed_buffer, *kept);
        }
        return EXR_ERR_SUCCESS;
    }
};

}  // namespace

bool EncodeExr(FIBITMAP* image, const ExrWriteOptions& options, std::vector<std::uint8_t>& bytes,
               ProgressSink* progress)
{
    bytes.clear();
    MemorySink sink(bytes);
    const bool ok = EncodeExr(image, options, sink, progress);
    if (!ok)
        bytes.clear();
    return ok;
}

bool EncodeExr(FIBITMAP* image, const ExrWriteOptions& options, ByteSink& sink, ProgressSink* progress)
{
    if (!image)
        return false;
    PixelLayout layout;
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(image);
    const char* names[4] = {"R", "G", "B", "A"};
    int channelCount = 0;
    if (type == FIT_FLOAT)
    {
        layout = PixelLayout{FIT_FLOAT, 4, 32};
        names[0] = "Y";
        channelCount = 1;
    }
    else if (type == FIT_RGBF)
    {
        layout = PixelLayout{FIT_RGBF, 12, 96};
        channelCount = 3;
    }
    else if (type == FIT_RGBAF)
    {
        layout = PixelLayout{FIT_RGBAF, 16, 128};
        channelCount = 4;
    }
    else
        return false;
    const int width = static_cast<int>(FreeImage_GetWidth(image));
    const int height = static_cast<int>(FreeImage_GetHeight(image));
    if (width < 1 || height < 1 || options.compression < EXR_COMPRESSION_NONE ||
        options.compression >= EXR_COMPRESSION_LAST_TYPE)
        return false;

    SinkStream stream{&sink, {}};
    exr_context_initializer_t init = EXR_DEFAULT_CONTEXT_INITIALIZER;
    init.error_handler_fn = [](exr_const_context_t, exr_result_t, const char* message) {
        LogLibraryMessage("OpenEXR", message);
    };
    init.user_data = &stream;
    init.write_fn = WriteToSink;
    init.flags = EXR_CONTEXT_FLAG_SILENT_HEADER_PARSE;
    ExrContext file;
    int part = 0;
    const exr_compression_t compression = static_cast<exr_compression_t>(options.compression);
    exr_attr_box2i_t window{{options.originX, options.originY},
                            {options.originX + width - 1, options.originY + height - 1}};
    bool ok = exr_start_write(&file.context, "stream", EXR_WRITE_FILE_DIRECTLY, &init) == EXR_ERR_SUCCESS &&
              exr_add_part(file.context, "", options.tileSide > 0 ? EXR_STORAGE_TILED : EXR_STORAGE_SCANLINE,
                           &part) == EXR_ERR_SUCCESS &&
              exr_initialize_required_attr_simple(file.context, part, width, height, compression) == EXR_ERR_SUCCESS &&
              exr_set_data_window(file.context, part, &window) == EXR_ERR_SUCCESS;
    // The file's channels are sorted by name, as every EXR writer stores them.
    const char* sorted[4] = {names[0], names[1], names[2], names[3]};
    std::sort(sorted, sorted + channelCount, [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
    for (int c = 0; ok && c < channelCount; ++c)
        ok = exr_add_channel(file.context, part, sorted[c], options.halfFloats ? EXR_PIXEL_HALF : EXR_PIXEL_FLOAT,
                             EXR_PERCEPTUALLY_LOGARITHMIC, 1, 1) == EXR_ERR_SUCCESS;
    if (ok && options.tileSide > 0)
        ok = exr_set_tile_descriptor(file.context, part, static_cast<uint32_t>(options.tileSide),
                                     static_cast<uint32_t>(options.tileSide), EXR_TILE_ONE_LEVEL,
                                     EXR_TILE_ROUND_DOWN) == EXR_ERR_SUCCESS;
    if (ok)
        ok = exr_write_header(file.context) == EXR_ERR_SUCCESS;

    ChunkGrid grid;
    if (ok && options.tileSide > 0)
    {
        grid.tiled = true;
        grid.tileWidth = grid.tileHeight = options.tileSide;
        grid.tilesAcross = (width + options.tileSide - 1) / options.tileSide;
        grid.count = grid.tilesAcross * ((height + options.tileSide - 1) / options.tileSide);
    }
    else if (ok)
    {
        ok = exr_get_scanlines_per_chunk(file.context, part, &grid.linesPerChunk) == EXR_ERR_SUCCESS &&
             grid.linesPerChunk > 0;
        grid.count = ok ? (height + grid.linesPerChunk - 1) / grid.linesPerChunk : 0;
    }

    // Chunks are compressed a batch at a time on all threads and written in order after each batch, so only a
    // batch of compressed chunks is held at once, each in a slot of one block of fresh pages that every batch
    // reuses: a sixteenth of the image's size at most (but one chunk for each thread), so that a save needs
    // little beside the image. A task takes a few neighbouring chunks through one pipeline.
    const size_t sampleBytes = options.halfFloats ? 2 : 4;
    const size_t chunkPixels = grid.tiled ? static_cast<size_t>(grid.tileWidth) * static_cast<size_t>(grid.tileHeight)
                                          : static_cast<size_t>(grid.linesPerChunk) * static_cast<size_t>(width);
    const size_t room = chunkPixels * static_cast<size_t>(channelCount) * sampleBytes;
    const size_t imageBytes = static_cast<size_t>(width) * static_cast<size_t>(height) *
                              static_cast<size_t>(layout.bytesPerPixel);
    const int threads = ParallelThreadCount();
    const int affordable =
        static_cast<int>(std::min<size_t>(64, std::max<size_t>(1, imageBytes / 16 / std::max<size_t>(room, 1))));
    const int batch = std::min(std::max(affordable, threads), std::max(grid.count, 1));
    const int chunksPerTask = std::max(1, std::min(4, batch / (2 * threads)));
    const FreshBlock slots(room * static_cast<size_t>(batch));
    ok = ok && static_cast<bool>(slots);
    std::vector<size_t> kept(static_cast<size_t>(batch));
    std::atomic<bool> failed{false};
    if (progress)
        progress->Begin();
    exr_context_t context = file.context;
    if (ok)
    {
        const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
        sink.Expect(pixels * static_cast<size_t>(channelCount) * sampleBytes + static_cast<size_t>(grid.count) * 28 +
                    4096);
    }
    for (int first = 0; ok && first < grid.count; first += batch)
    {
        if (progress)
            progress->Progress(100.0 * first / grid.count);
        const int end = std::min(grid.count, first + batch);
        ParallelForEach((end - first + chunksPerTask - 1) / chunksPerTask, [&](int task) {
            ChunkEncoder encoder(context, part);
            const int taskEnd = std::min(end, first + (task + 1) * chunksPerTask);
            for (int index = first + task * chunksPerTask; index < taskEnd && !failed; ++index)
            {
                const auto slot = static_cast<size_t>(index - first);
                exr_chunk_info_t chunk{};
                exr_result_t step = grid.tiled ? exr_write_tile_chunk_info(context, part, index % grid.tilesAcross,
                                                                           index / grid.tilesAcross, 0, 0, &chunk)
                                               : exr_write_scanline_chunk_info(
                                                     context, part, window.min.y + index * grid.linesPerChunk, &chunk);
                if (step == EXR_ERR_SUCCESS)
                    step = encoder.Encode(chunk, grid.Place(index), image, layout, slots.Data() + slot * room, room,
                                          &kept[slot]);
                if (step != EXR_ERR_SUCCESS)
                    failed = true;
            }
        });
        for (int index = first; ok && !failed && index < end; ++index)
        {
            const auto slot = static_cast<size_t>(index - first);
            const std::uint8_t* data = slots.Data() + slot * room;
            ok = (grid.tiled ? exr_write_tile_chunk(context, part, index % grid.tilesAcross, index / grid.tilesAcross,
                                                    0, 0, data, kept[slot])
                             : exr_write_scanline_chunk(context, part, window.min.y + index * grid.linesPerChunk, data,
                                                        kept[slot])) == EXR_ERR_SUCCESS;
        }
        ok = ok && !failed;
    }
    if (progress)
        progress->End();
    // Finishing writes the chunk table.
    ok = ok && exr_finish(&file.context) == EXR_ERR_SUCCESS;
    file.context = nullptr;
    return ok;
}
