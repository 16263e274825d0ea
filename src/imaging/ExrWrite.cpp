// Writing a file, its chunks compressed on all threads and laid down in order.

#include "imaging/ExrCodec.h"
#include "imaging/ExrChunks.h"
#include "imaging/LibraryMessages.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/FreshPages.h"
#include "platform/ParallelRows.h"
#include "platform/SafeFile.h"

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
        int offsets[4] = {};
        for (int c = 0; c < pipeline.channel_count && c < 4; ++c)
            offsets[c] = ChannelOffset(layout, pipeline.channels[c].channel_name);
        AimChannels(pipeline.channels, std::min<int>(pipeline.channel_count, 4), place, image, layout, false, offsets);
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

// What the writer lays down: the bitmap's layout and channels, the file's data window and its chunks.
struct ExrWritePlan
{
    PixelLayout layout;
    int channelCount = 0;
    const char* names[4] = {"R", "G", "B", "A"};
    int width = 0;
    int height = 0;
    exr_attr_box2i_t window{};
    int part = 0;
    ChunkGrid grid;
};

// The layout of a bitmap the writer takes (grey, RGB or RGBA float) with options it understands.
bool PlanBitmapLayout(FIBITMAP* image, const ExrWriteOptions& options, ExrWritePlan& plan)
{
    if (!image)
        return false;
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(image);
    if (type == FIT_FLOAT)
    {
        plan.layout = PixelLayout{FIT_FLOAT, 4, 32};
        plan.names[0] = "Y";
        plan.channelCount = 1;
    }
    else if (type == FIT_RGBF)
    {
        plan.layout = PixelLayout{FIT_RGBF, 12, 96};
        plan.channelCount = 3;
    }
    else if (type == FIT_RGBAF)
    {
        plan.layout = PixelLayout{FIT_RGBAF, 16, 128};
        plan.channelCount = 4;
    }
    else
        return false;
    plan.width = static_cast<int>(FreeImage_GetWidth(image));
    plan.height = static_cast<int>(FreeImage_GetHeight(image));
    plan.window = exr_attr_box2i_t{{options.originX, options.originY},
                                   {options.originX + plan.width - 1, options.originY + plan.height - 1}};
    return plan.width >= 1 && plan.height >= 1 && options.compression >= EXR_COMPRESSION_NONE &&
           options.compression < EXR_COMPRESSION_LAST_TYPE;
}

// Starts the file in `stream`: one part with the plan's window and channels, its header written, and the grid of
// the chunks that follow it.
bool WriteExrHeader(ExrContext& file, SinkStream& stream, const ExrWriteOptions& options, ExrWritePlan& plan)
{
    exr_context_initializer_t init = EXR_DEFAULT_CONTEXT_INITIALIZER;
    init.error_handler_fn = [](exr_const_context_t, exr_result_t, const char* message) {
        LogLibraryMessage("OpenEXR", message);
    };
    init.user_data = &stream;
    init.write_fn = WriteToSink;
    init.flags = EXR_CONTEXT_FLAG_SILENT_HEADER_PARSE;
    const auto compression = static_cast<exr_compression_t>(options.compression);
    bool ok = exr_start_write(&file.context, "stream", EXR_WRITE_FILE_DIRECTLY, &init) == EXR_ERR_SUCCESS &&
              exr_add_part(file.context, "", options.tileSide > 0 ? EXR_STORAGE_TILED : EXR_STORAGE_SCANLINE,
                           &plan.part) == EXR_ERR_SUCCESS &&
              exr_initialize_required_attr_simple(file.context, plan.part, plan.width, plan.height, compression) ==
                  EXR_ERR_SUCCESS &&
              exr_set_data_window(file.context, plan.part, &plan.window) == EXR_ERR_SUCCESS;
    // The file's channels are sorted by name, as every EXR writer stores them.
    const char* sorted[4] = {plan.names[0], plan.names[1], plan.names[2], plan.names[3]};
    // Sorted by insertion: std::sort of this small array makes the compiler warn of a subscript it never reaches.
    for (int i = 1; i < plan.channelCount; ++i)
        for (int j = i; j > 0 && std::strcmp(sorted[j - 1], sorted[j]) > 0; --j)
            std::swap(sorted[j - 1], sorted[j]);
    for (int c = 0; ok && c < plan.channelCount; ++c)
        ok = exr_add_channel(file.context, plan.part, sorted[c], options.halfFloats ? EXR_PIXEL_HALF : EXR_PIXEL_FLOAT,
                             EXR_PERCEPTUALLY_LOGARITHMIC, 1, 1) == EXR_ERR_SUCCESS;
    if (ok && options.tileSide > 0)
        ok = exr_set_tile_descriptor(file.context, plan.part, static_cast<uint32_t>(options.tileSide),
                                     static_cast<uint32_t>(options.tileSide), EXR_TILE_ONE_LEVEL,
                                     EXR_TILE_ROUND_DOWN) == EXR_ERR_SUCCESS;
    if (!ok || exr_write_header(file.context) != EXR_ERR_SUCCESS)
        return false;
    if (options.tileSide > 0)
    {
        plan.grid = TileGrid(options.tileSide, options.tileSide, plan.width, plan.height);
        return plan.grid.count > 0;
    }
    int linesPerChunk = 0;
    if (exr_get_scanlines_per_chunk(file.context, plan.part, &linesPerChunk) != EXR_ERR_SUCCESS || linesPerChunk < 1)
        return false;
    plan.grid = ScanlineGrid(linesPerChunk, plan.height);
    return true;
}

// Compresses the chunks a batch at a time on all threads and writes each batch in order, so only a batch of
// compressed chunks is held at once, each in a slot of one block of fresh pages that every batch reuses: a
// sixteenth of the image's size at most (but one chunk for each thread), so that a save needs little beside the
// image. A task takes a few neighbouring chunks through one pipeline.
bool WriteChunksInBatches(exr_context_t context, const ExrWritePlan& plan, bool halfFloats, FIBITMAP* image,
                          ByteSink& sink, ProgressSink* progress)
{
    const ChunkGrid& grid = plan.grid;
    const size_t sampleBytes = halfFloats ? 2 : 4;
    const size_t chunkPixels = grid.tiled ? static_cast<size_t>(grid.tileWidth) * static_cast<size_t>(grid.tileHeight)
                                          : static_cast<size_t>(grid.linesPerChunk) * static_cast<size_t>(plan.width);
    const size_t room = chunkPixels * static_cast<size_t>(plan.channelCount) * sampleBytes;
    const size_t pixels = static_cast<size_t>(plan.width) * static_cast<size_t>(plan.height);
    const size_t imageBytes = pixels * static_cast<size_t>(plan.layout.bytesPerPixel);
    const int threads = ParallelThreadCount();
    const int affordable =
        static_cast<int>(std::min<size_t>(64, std::max<size_t>(1, imageBytes / 16 / std::max<size_t>(room, 1))));
    const int batch = std::min(std::max(affordable, threads), std::max(grid.count, 1));
    const int chunksPerTask = std::max(1, std::min(4, batch / (2 * threads)));
    const FreshBlock slots(room * static_cast<size_t>(batch));
    if (!slots)
        return false;
    std::vector<size_t> kept(static_cast<size_t>(batch));
    std::atomic<bool> failed{false};
    sink.Expect(pixels * static_cast<size_t>(plan.channelCount) * sampleBytes + static_cast<size_t>(grid.count) * 28 +
                4096);
    bool ok = true;
    for (int first = 0; ok && first < grid.count; first += batch)
    {
        if (progress)
            progress->Progress(100.0 * first / grid.count);
        const int end = std::min(grid.count, first + batch);
        ParallelForEach((end - first + chunksPerTask - 1) / chunksPerTask, [&](int task) {
            ChunkEncoder encoder(context, plan.part);
            const int taskEnd = std::min(end, first + (task + 1) * chunksPerTask);
            for (int index = first + task * chunksPerTask; index < taskEnd && !failed; ++index)
            {
                const auto slot = static_cast<size_t>(index - first);
                exr_chunk_info_t chunk{};
                exr_result_t step =
                    grid.tiled ? exr_write_tile_chunk_info(context, plan.part, index % grid.tilesAcross,
                                                           index / grid.tilesAcross, 0, 0, &chunk)
                               : exr_write_scanline_chunk_info(context, plan.part,
                                                               plan.window.min.y + index * grid.linesPerChunk, &chunk);
                if (step == EXR_ERR_SUCCESS)
                    step = encoder.Encode(chunk, grid.Place(index), image, plan.layout, slots.Data() + slot * room,
                                          room, &kept[slot]);
                if (step != EXR_ERR_SUCCESS)
                    failed = true;
            }
        });
        for (int index = first; ok && !failed && index < end; ++index)
        {
            const auto slot = static_cast<size_t>(index - first);
            const std::uint8_t* data = slots.Data() + slot * room;
            ok = (grid.tiled ? exr_write_tile_chunk(context, plan.part, index % grid.tilesAcross,
                                                    index / grid.tilesAcross, 0, 0, data, kept[slot])
                             : exr_write_scanline_chunk(context, plan.part,
                                                        plan.window.min.y + index * grid.linesPerChunk, data,
                                                        kept[slot])) == EXR_ERR_SUCCESS;
        }
        ok = ok && !failed;
    }
    return ok;
}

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
    ExrWritePlan plan;
    if (!PlanBitmapLayout(image, options, plan))
        return false;
    SinkStream stream{&sink, {}};
    ExrContext file;
    bool ok = WriteExrHeader(file, stream, options, plan);
    if (progress)
        progress->Begin();
    ok = ok && WriteChunksInBatches(file.context, plan, options.halfFloats, image, sink, progress);
    if (progress)
        progress->End();
    // Finishing writes the chunk table; a file that failed is only released.
    if (!ok)
        return false;
    ok = exr_finish(&file.context) == EXR_ERR_SUCCESS;
    file.context = nullptr;
    return ok;
}
