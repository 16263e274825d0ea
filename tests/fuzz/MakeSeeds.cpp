// Writes the seeds of the fuzz targets' corpora: small valid files of every kind the readers take, made by the
// program's own writers or the OpenEXR library, and EXR files changed where the readers check chunks against the
// header. Usage: fuzz_seeds CORPUS_FOLDER (tests/fuzz/corpus); each file goes to CORPUS_FOLDER/<Target>/seed-*.
#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfHuf.h>
#include <OpenEXR/ImfMultiPartOutputFile.h>
#include <OpenEXR/ImfOutputFile.h>
#include <OpenEXR/ImfOutputPart.h>
#include <OpenEXR/ImfPartType.h>
#include <OpenEXR/ImfRgbaFile.h>
#include <OpenEXR/ImfTiledOutputFile.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <wx/init.h>

#include "imaging/ExrCodec.h"
#include "imaging/HdrCodec.h"
#include "fuzz/TiffSamples.h"
#include "imaging/ImageFile.h"
#include "settings/SettingsFile.h"
#include "support/ConvertedText.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::string g_corpus;

void Save(const std::string& target, const std::string& name, const Bytes& bytes)
{
    const std::string folder = g_corpus + "/" + target;
    mkdir(folder.c_str(), 0755);
    std::ofstream(folder + "/seed-" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void SaveText(const std::string& target, const std::string& name, const std::string& text)
{
    Save(target, name, Bytes(text.begin(), text.end()));
}

Bytes FileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return Bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A small picture with a bright sun, a negative value and steps, of `channels` float channels (1, 3 or 4).
FreeImagePtr Picture(int width, int height, int channels)
{
    const FREE_IMAGE_TYPE type = channels == 1 ? FIT_FLOAT : channels == 3 ? FIT_RGBF : FIT_RGBAF;
    FreeImagePtr image(FreeImage_AllocateT(type, width, height));
    for (int y = 0; y < height; ++y)
    {
        auto* row = reinterpret_cast<float*>(FreeImage_GetScanLine(image.get(), y));
        for (int i = 0; i < width * channels; ++i)
            row[i] = static_cast<float>((i * 7 + y * 13) % 23) / 8.0f - 0.25f;
        if (y == height / 2)
            row[0] = 30000.0f;
    }
    return image;
}

struct ExrKind
{
    const char* name;
    int compression;
    bool halfFloats;
    int tileSide;
    int channels;
    bool damaged;  // also saved changed where its chunks must disagree with its header
};

// Where the header's data window lies, and the chunk table after the header.
struct ExrPlaces
{
    std::size_t dataWindow = 0;
    std::size_t table = 0;
    std::vector<std::uint64_t> offsets;
};

std::uint32_t Little32(const Bytes& b, std::size_t at)
{
    return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
           std::uint32_t{b[at + 3]} << 24;
}

void AddLittle32(Bytes& b, std::size_t at, int change)
{
    const std::uint32_t value = Little32(b, at) + static_cast<std::uint32_t>(change);
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A single-part file's places: attributes (name, type, size, value) up to an empty name, then the chunk table,
// which ends where the first chunk begins.
ExrPlaces Places(const Bytes& b)
{
    ExrPlaces places;
    std::size_t at = 8;
    while (at < b.size() && b[at] != 0)
    {
        const std::string name(reinterpret_cast<const char*>(&b[at]));
        at += name.size() + 1;
        at += std::strlen(reinterpret_cast<const char*>(&b[at])) + 1;
        const std::uint32_t size = Little32(b, at);
        at += 4;
        if (name == "dataWindow")
            places.dataWindow = at;
        at += size;
    }
    places.table = at + 1;
    std::uint64_t first = b.size();
    for (std::size_t entry = places.table; entry + 8 <= first; entry += 8)
    {
        const std::uint64_t offset = Little32(b, entry) | std::uint64_t{Little32(b, entry + 4)} << 32;
        places.offsets.push_back(offset);
        first = std::min(first, offset);
    }
    return places;
}

// The file changed where a reader must see that its chunks and its header disagree: for the streamed target,
// which reads each file whole as well.
void SaveDamaged(const std::string& name, const Bytes& file, bool tiled, bool dwa)
{
    const ExrPlaces places = Places(file);
    const std::size_t chunk = static_cast<std::size_t>(places.offsets.at(0));
    const std::size_t sizeField = chunk + (tiled ? 16 : 4);
    struct Change
    {
        const char* what;
        std::size_t at;
        int by;
    };
    std::vector<Change> changes{{"narrower", places.dataWindow + 8, -1}, {"wider", places.dataWindow + 8, 1},
                                {"shorter", places.dataWindow + 12, -1}, {"taller", places.dataWindow + 12, 1},
                                {"moved-chunk", chunk, 1},               {"chunk-size-less", sizeField, -1}};
    if (dwa)  // the version, and the size of the DC part, of the first chunk's DWA header
        changes.insert(changes.end(), {{"dwa-version-1", sizeField + 4, -1}, {"dwa-dc-less", sizeField + 4 + 32, -8}});
    for (const Change& change : changes)
    {
        Bytes changed = file;
        AddLittle32(changed, change.at, change.by);
        Save("ExrStreamed", name + "-" + change.what + ".exr", changed);
    }
    const Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>((chunk + file.size()) / 2));
    Save("ExrStreamed", name + "-cut.exr", cut);
}

// The PIZ chunks of a file of one type of sample in the decoder target's form: the shape, then the chunk.
void SavePizChunks(const std::string& name, const Bytes& file, const ExrKind& kind, int width, int height)
{
    const ExrPlaces places = Places(file);
    for (std::size_t i = 0; i < places.offsets.size() && i < 2; ++i)
    {
        const std::size_t chunk = static_cast<std::size_t>(places.offsets[i]);
        const std::size_t data = chunk + (kind.tileSide ? 20 : 8);
        const std::uint32_t size = Little32(file, data - 4);
        // A tile begins with its column and row of tiles, a block of scanlines with its first line.
        const int side = kind.tileSide ? kind.tileSide : 32;
        const int left = kind.tileSide ? static_cast<int>(Little32(file, chunk)) * side : 0;
        const int top = static_cast<int>(Little32(file, chunk + (kind.tileSide ? 4 : 0))) * (kind.tileSide ? side : 1);
        const int lines = std::min(side, height - top);
        const int chunkWidth = kind.tileSide ? std::min(side, width - left) : width;
        Bytes input{static_cast<std::uint8_t>((kind.channels - 1) | (i == 1 ? 4 : 0)),
                    static_cast<std::uint8_t>(lines - 1), static_cast<std::uint8_t>(top)};
        for (int c = 0; c < kind.channels; ++c)
            input.insert(input.end(), {static_cast<std::uint8_t>(chunkWidth - 1),
                                       static_cast<std::uint8_t>(kind.halfFloats ? 0 : 1)});
        input.insert(input.end(), file.begin() + static_cast<std::ptrdiff_t>(data),
                     file.begin() + static_cast<std::ptrdiff_t>(data + size));
        Save("PizChunk", name + "-chunk" + std::to_string(i), input);
    }
}

// A PIZ chunk of one half channel, `width` samples on each of `lines` lines, whose stream codes `words` (without
// the wavelet, which the decoder undoes only after the codes made exactly the chunk's words), in the decoder
// target's form. Its bitmap marks the values 1 to `largest` as used, so that words up to it are indices of values.
Bytes PizInput(int width, int lines, const std::vector<std::uint16_t>& words, unsigned largest, int skipBits = 0)
{
    std::vector<char> stream(2 * words.size() + 65536);
    const int streamBytes = Imf::hufCompress(words.data(), static_cast<int>(words.size()), stream.data());
    stream.resize(static_cast<std::size_t>(streamBytes));
    if (skipBits > 0)  // the first codes dropped: the codes after them move to the front
    {
        const std::size_t data = 20 + Little32(Bytes(stream.begin(), stream.begin() + 12), 8);
        for (std::size_t i = data; i < stream.size(); ++i)
        {
            const unsigned next = i + 1 < stream.size() ? static_cast<std::uint8_t>(stream[i + 1]) : 0;
            stream[i] = static_cast<char>(static_cast<std::uint8_t>(stream[i]) << skipBits | next >> (8 - skipBits));
        }
        const std::uint32_t bits = Little32(Bytes(stream.begin(), stream.begin() + 16), 12) - skipBits;
        for (int b = 0; b < 4; ++b)
            stream[12 + static_cast<std::size_t>(b)] = static_cast<char>(bits >> (8 * b));
    }
    Bytes input{0, static_cast<std::uint8_t>(lines - 1), 0, static_cast<std::uint8_t>(width - 1), 0};
    const unsigned lastByte = largest / 8;
    const std::uint8_t none[] = {0xff, 0x1f, 0, 0};
    const std::uint8_t some[] = {0, 0, static_cast<std::uint8_t>(lastByte), static_cast<std::uint8_t>(lastByte >> 8)};
    input.insert(input.end(), largest ? some : none, (largest ? some : none) + 4);
    for (unsigned byte = 0; largest && byte <= lastByte; ++byte)
    {
        unsigned bits = 0;
        for (unsigned v = byte * 8; v < byte * 8 + 8; ++v)
            bits |= (v >= 1 && v <= largest ? 1u : 0u) << (v & 7);
        input.push_back(static_cast<std::uint8_t>(bits));
    }
    for (int b = 0; b < 4; ++b)
        input.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(streamBytes) >> (8 * b)));
    input.insert(input.end(), stream.begin(), stream.end());
    return input;
}

// Streams that take the decoder to its own guards: a run of copies past the chunk's words, a run before any word,
// and codes longer than its look-up table (frequencies that grow as Fibonacci's numbers make each code a bit longer
// than the next), which a changed bit turns into codes the table does not hold.
void PizStreamSeeds()
{
    const std::vector<std::uint16_t> zeros(64, 0);
    Save("PizChunk", "run-past-the-end", PizInput(40, 1, zeros, 0));
    Save("PizChunk", "run-first", PizInput(63, 1, zeros, 0, 1));
    std::vector<std::uint16_t> skewed;
    unsigned a = 1, b = 1;
    for (std::uint16_t symbol = 1; symbol <= 17; ++symbol, b += a, a = b - a)
        skewed.insert(skewed.end(), a, symbol);
    for (std::size_t i = 1; i < skewed.size(); i += 2)  // no runs: each word differs from the one before
        std::swap(skewed[i], skewed[skewed.size() - i]);
    Save("PizChunk", "long-codes", PizInput(209, 20, skewed, 17));  // 4180 words
}

void ExrSeeds()
{
    const int width = 13, height = 9;
    // Every compression as half scanlines, and the kinds whose chunks are checked in ways of their own, changed.
    const ExrKind kinds[] = {
        {"none-half", 0, true, 0, 3, true},          {"rle-half", 1, true, 0, 3, true},
        {"zips-half", 2, true, 0, 3, true},          {"zip-half", 3, true, 0, 3, true},
        {"piz-half", 4, true, 0, 3, true},           {"pxr24-half", 5, true, 0, 3, true},
        {"b44-half", 6, true, 0, 3, true},           {"b44a-half", 7, true, 0, 3, true},
        {"piz-float", 4, false, 0, 3, false},        {"pxr24-float", 5, false, 0, 3, true},
        {"zip-float", 3, false, 0, 4, false},        {"piz-grey", 4, true, 0, 1, false},
        {"piz-half-tiled", 4, true, 8, 3, true},     {"zip-half-tiled", 3, true, 8, 3, false},
        {"b44-half-tiled", 6, true, 8, 3, true},     {"pxr24-float-tiled", 5, false, 8, 3, true},
        {"rle-float-tiled", 1, false, 8, 4, false},  {"piz-float-tiled", 4, false, 8, 1, false},
    };
    for (const ExrKind& kind : kinds)
    {
        const FreeImagePtr image = Picture(width, height, kind.channels);
        ExrWriteOptions options;
        options.halfFloats = kind.halfFloats;
        options.compression = kind.compression;
        options.tileSide = kind.tileSide;
        options.originY = kind.tileSide ? 0 : -3;
        Bytes file;
        if (!EncodeExr(image.get(), options, file))
        {
            std::fprintf(stderr, "no %s file\n", kind.name);
            continue;
        }
        for (const char* target : {"ExrWhole", "ExrStreamed"})
            Save(target, std::string(kind.name) + ".exr", file);
        if (kind.damaged)
            SaveDamaged(kind.name, file, kind.tileSide != 0, false);
        if (kind.compression == 4)
        {
            options.originY = 0;
            Bytes atZero;
            if (EncodeExr(image.get(), options, atZero))
                SavePizChunks(kind.name, atZero, kind, width, height);
        }
    }
}

// A 13 x 9 RGB file of the C++ library's, for the compressions the core library does not write (DWA).
Bytes LibraryRgb(Imf::Compression compression, Imf::PixelType type, int tileSide)
{
    const int width = 13, height = 9;
    Imf::Header header(width, height);
    header.compression() = compression;
    std::vector<float> pixels(static_cast<std::size_t>(3 * width * height));
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<float>(i % 23) / 8.0f - 0.25f;
    pixels[3 * width * 4] = 30000.0f;
    std::vector<half> halves(pixels.begin(), pixels.end());
    const bool isHalf = type == Imf::HALF;
    char* first = isHalf ? reinterpret_cast<char*>(halves.data()) : reinterpret_cast<char*>(pixels.data());
    const std::size_t sample = isHalf ? sizeof(half) : sizeof(float);
    Imf::FrameBuffer buffer;
    const char* names[] = {"R", "G", "B"};
    for (int c = 0; c < 3; ++c)
    {
        header.channels().insert(names[c], Imf::Channel(type));
        buffer.insert(names[c], Imf::Slice(type, first + c * sample, 3 * sample, 3 * sample * width));
    }
    const std::string path = g_corpus + "/library.exr";
    if (tileSide)
    {
        header.setTileDescription(Imf::TileDescription(tileSide, tileSide, Imf::ONE_LEVEL));
        Imf::TiledOutputFile out(path.c_str(), header);
        out.setFrameBuffer(buffer);
        out.writeTiles(0, out.numXTiles() - 1, 0, out.numYTiles() - 1);
    }
    else
    {
        Imf::OutputFile out(path.c_str(), header);
        out.setFrameBuffer(buffer);
        out.writePixels(height);
    }
    const Bytes file = FileBytes(path);
    std::remove(path.c_str());
    return file;
}

void DwaSeeds()
{
    const struct
    {
        const char* name;
        Imf::Compression compression;
        Imf::PixelType type;
        int tileSide;
    } kinds[] = {{"dwaa-half", Imf::DWAA_COMPRESSION, Imf::HALF, 0},
                 {"dwab-half", Imf::DWAB_COMPRESSION, Imf::HALF, 0},
                 {"dwaa-float", Imf::DWAA_COMPRESSION, Imf::FLOAT, 0},
                 {"dwab-half-tiled", Imf::DWAB_COMPRESSION, Imf::HALF, 8},
                 {"b44-half-library", Imf::B44_COMPRESSION, Imf::HALF, 0}};
    for (const auto& kind : kinds)
    {
        const Bytes file = LibraryRgb(kind.compression, kind.type, kind.tileSide);
        for (const char* target : {"ExrWhole", "ExrStreamed"})
            Save(target, std::string(kind.name) + ".exr", file);
        if (kind.compression != Imf::B44_COMPRESSION)
            SaveDamaged(kind.name, file, kind.tileSide != 0, true);
    }
}

// Kinds only the C++ library writes: luminance and sub-sampled chroma, and a file of two parts.
void LibraryExrSeeds()
{
    const int width = 12, height = 8;
    std::vector<Imf::Rgba> pixels(static_cast<std::size_t>(width * height));
    for (int i = 0; i < width * height; ++i)
        pixels[static_cast<std::size_t>(i)] = Imf::Rgba(i % 5 * 0.3f, i % 7 * 0.2f, i % 3 * 0.5f, 1.0f);
    const std::string path = g_corpus + "/library.exr";
    for (const Imf::Compression compression : {Imf::PIZ_COMPRESSION, Imf::DWAA_COMPRESSION})
    {
        {
            Imf::RgbaOutputFile out(path.c_str(), width, height, Imf::WRITE_YC, 1, Imath::V2f(0, 0), 1,
                                    Imf::INCREASING_Y, compression);
            out.setFrameBuffer(pixels.data(), 1, static_cast<std::size_t>(width));
            out.writePixels(height);
        }
        const Bytes file = FileBytes(path);
        const std::string name = compression == Imf::PIZ_COMPRESSION ? "yc-piz" : "yc-dwaa";
        for (const char* target : {"ExrWhole", "ExrStreamed"})
            Save(target, name + ".exr", file);
    }
    {
        std::vector<Imf::Header> headers(2, Imf::Header(width, height));
        headers[0].setName("depth");
        headers[0].channels().insert("Z", Imf::Channel(Imf::FLOAT));
        headers[1].setName("colour");
        for (const char* channel : {"R", "G", "B"})
            headers[1].channels().insert(channel, Imf::Channel(Imf::HALF));
        headers[0].compression() = headers[1].compression() = Imf::ZIP_COMPRESSION;
        for (Imf::Header& header : headers)
            header.setType(Imf::SCANLINEIMAGE);
        Imf::MultiPartOutputFile out(path.c_str(), headers.data(), 2);
        std::vector<float> depth(static_cast<std::size_t>(width * height), 2.0f);
        Imf::FrameBuffer depthBuffer;
        depthBuffer.insert("Z", Imf::Slice(Imf::FLOAT, reinterpret_cast<char*>(depth.data()), 4, 4 * width));
        Imf::OutputPart depthPart(out, 0);
        depthPart.setFrameBuffer(depthBuffer);
        depthPart.writePixels(height);
        Imf::FrameBuffer colour;
        const std::size_t stride = sizeof(Imf::Rgba);
        colour.insert("R", Imf::Slice(Imf::HALF, reinterpret_cast<char*>(&pixels[0].r), stride, stride * width));
        colour.insert("G", Imf::Slice(Imf::HALF, reinterpret_cast<char*>(&pixels[0].g), stride, stride * width));
        colour.insert("B", Imf::Slice(Imf::HALF, reinterpret_cast<char*>(&pixels[0].b), stride, stride * width));
        Imf::OutputPart colourPart(out, 1);
        colourPart.setFrameBuffer(colour);
        colourPart.writePixels(height);
    }
    const Bytes file = FileBytes(path);
    for (const char* target : {"ExrWhole", "ExrStreamed"})
        Save(target, "two-parts.exr", file);
    std::remove(path.c_str());
}

void HdrSeeds()
{
    for (int width : {5, 13})  // flat scanlines below eight pixels, run-length ones above
    {
        Bytes file;
        if (EncodeHdr(Picture(width, 4, 3).get(), file))
            Save("HdrFile", "rgbe-" + std::to_string(width) + ".hdr", file);
    }
    const std::string flat = "#?RADIANCE\nFORMAT=32-bit_rle_xyze\nEXPOSURE=1.0\n\n+X 2 -Y 3\n";
    Bytes turned(flat.begin(), flat.end());
    for (int i = 0; i < 6; ++i)  // flat pixels, the last of them a repeat in the older run coding
        turned.insert(turned.end(), {std::uint8_t(60 + i), 40, 20, 129});
    turned.insert(turned.end(), {1, 1, 1, 2});
    Save("HdrFile", "xyze-turned.hdr", turned);
}

void PfmSeeds()
{
    auto pfm = [](const std::string& head, int samples, bool big) {
        Bytes file(head.begin(), head.end());
        for (int i = 0; i < samples; ++i)
        {
            const float value = static_cast<float>(i) * 0.75f - 1.0f;
            std::uint32_t bits;
            std::memcpy(&bits, &value, 4);
            for (int b = 0; b < 4; ++b)
                file.push_back(static_cast<std::uint8_t>(bits >> (8 * (big ? 3 - b : b))));
        }
        return file;
    };
    Save("PfmFile", "colour-little.pfm", pfm("PF\n4 3\n-1.0\n", 36, false));
    Save("PfmFile", "grey-big.pfm", pfm("Pf\n3 2\n1.0\n", 6, true));
    Save("PfmFile", "comment.pfm", pfm("PF\n# a comment\n2 2\n-1\n", 12, false));
}

// One small file of each kind the program's TIFF reader takes: every sample type, planes, tiles, a codec, both
// byte orders. Small pictures, so that the fuzzer's changes land in the directory as often as in the pixels (a
// 16-bit palette's colour map alone is 384 KiB, too large for a seed).
void TiffSeeds()
{
    auto layout = [](std::uint16_t photometric, std::uint16_t samples, std::uint16_t bits, std::uint16_t format) {
        TiffSampleLayout l;
        l.photometric = photometric;
        l.samplesPerPixel = samples;
        l.bitsPerSample = bits;
        l.sampleFormat = format;
        l.width = 5;
        l.height = 3;
        l.rowsPerStrip = 2;
        return l;
    };
    const std::string path = g_corpus + "/TiffFile.tmp";
    auto save = [&](const char* name, const TiffSampleLayout& l) {
        if (WriteTiffSample(path, l))
            Save("TiffFile", name, FileBytes(path));
        std::remove(path.c_str());
    };
    TiffSampleLayout planes = layout(PHOTOMETRIC_RGB, 4, 16, SAMPLEFORMAT_IEEEFP);
    planes.planar = true;
    TiffSampleLayout tiles = layout(PHOTOMETRIC_MINISBLACK, 2, 16, SAMPLEFORMAT_IEEEFP);
    tiles.tileSide = 16;
    tiles.bigEndian = true;
    TiffSampleLayout deflated = layout(PHOTOMETRIC_RGB, 3, 16, SAMPLEFORMAT_IEEEFP);
    deflated.compression = COMPRESSION_ADOBE_DEFLATE;
    TiffSampleLayout logL = layout(PHOTOMETRIC_LOGL, 1, 16, SAMPLEFORMAT_UINT);
    logL.compression = COMPRESSION_SGILOG;
    save("half-rgb.tif", layout(PHOTOMETRIC_RGB, 3, 16, SAMPLEFORMAT_IEEEFP));
    save("half-rgba-planes.tif", planes);
    save("half-grey-alpha-tiles-big.tif", tiles);
    save("half-rgb-deflate.tif", deflated);
    save("float-grey-alpha.tif", layout(PHOTOMETRIC_MINISBLACK, 2, 32, SAMPLEFORMAT_IEEEFP));
    save("uint16-grey-alpha.tif", layout(PHOTOMETRIC_MINISBLACK, 2, 16, SAMPLEFORMAT_UINT));
    save("logl.tif", logL);
    TiffSampleLayout logLBig = logL;
    logLBig.bigEndian = true;
    save("logl-big.tif", logLBig);
    TiffSampleLayout logLuvBig = layout(PHOTOMETRIC_LOGLUV, 3, 16, SAMPLEFORMAT_UINT);
    logLuvBig.compression = COMPRESSION_SGILOG;
    logLuvBig.bigEndian = true;
    save("logluv-big.tif", logLuvBig);
    save("palette-2.tif", layout(PHOTOMETRIC_PALETTE, 1, 2, SAMPLEFORMAT_UINT));
    save("palette-4.tif", layout(PHOTOMETRIC_PALETTE, 1, 4, SAMPLEFORMAT_UINT));
    save("palette-8.tif", layout(PHOTOMETRIC_PALETTE, 1, 8, SAMPLEFORMAT_UINT));
    // Indexes of 256 and more, which a colour table sized for 8 bits would read past.
    save("palette-16.tif", layout(PHOTOMETRIC_PALETTE, 1, 16, SAMPLEFORMAT_UINT));
    TiffSampleLayout cmykTiles = layout(PHOTOMETRIC_SEPARATED, 5, 32, SAMPLEFORMAT_IEEEFP);
    cmykTiles.tileSide = 16;
    save("float-cmyk-alpha-tiles.tif", cmykTiles);
    TiffSampleLayout rgbPlanes = layout(PHOTOMETRIC_RGB, 3, 8, SAMPLEFORMAT_UINT);
    rgbPlanes.planar = true;
    rgbPlanes.tileSide = 16;
    rgbPlanes.compression = COMPRESSION_LZW;
    save("rgb-8-planes-tiles-lzw.tif", rgbPlanes);
    save("grey-12.tif", layout(PHOTOMETRIC_MINISWHITE, 1, 12, SAMPLEFORMAT_UINT));
    save("signed-16-rgba.tif", layout(PHOTOMETRIC_RGB, 4, 16, SAMPLEFORMAT_INT));
    save("double-grey-alpha.tif", layout(PHOTOMETRIC_MINISBLACK, 2, 64, SAMPLEFORMAT_IEEEFP));
    save("lab-16.tif", layout(PHOTOMETRIC_CIELAB, 3, 16, SAMPLEFORMAT_UINT));
}

// The first byte chooses the format among those whose header sizes are read, in the target's order.
void HeaderSeeds()
{
    auto save = [](const char* name, std::uint8_t type, Bytes head) {
        head.insert(head.begin(), type);
        Save("ImageHeaderSize", name, head);
    };
    save("gif", 0, {'G', 'I', 'F', '8', '9', 'a', 4, 0, 3, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255, 0x21, 0xf9, 4, 0, 0,
                    0, 0, 0, 0x2c, 0, 0, 0, 0, 4, 0, 3, 0, 0, 2, 2, 0x44, 0x01, 0, 0x3b});
    save("sgi", 1, {0x01, 0xda, 0, 1, 0, 3, 0, 16, 0, 8, 0, 3});
    save("dds", 2, {'D', 'D', 'S', ' ', 124, 0, 0, 0, 7, 0x10, 0, 0, 8, 0, 0, 0, 16, 0, 0, 0});
    Bytes pict(512, 0);
    pict.insert(pict.end(), {0, 0, 0, 0, 0, 0, 0, 8, 0, 16});
    save("pict", 3, pict);
    save("wbmp", 4, {0, 0, 0x81, 0x00, 0x40, 0, 0});
    save("iff", 5, {'F', 'O', 'R', 'M', 0, 0, 0, 40, 'I', 'L', 'B', 'M', 'B', 'M', 'H', 'D', 0, 0, 0, 20, 0, 16, 0, 9,
                    0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 1, 1, 0, 16, 0, 9});
    save("mng", 6, {0x8a, 'M', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 28, 'M', 'H', 'D', 'R', 0, 0, 0, 32, 0, 0, 0, 24,
                    0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0});
    const std::string xbm = "#define dot_width 16\n#define dot_height 2\nstatic char dot_bits[] = {0,0,0,0};\n";
    save("xbm", 7, Bytes(xbm.begin(), xbm.end()));
    Bytes j2k{0xff, 0x4f, 0xff, 0x51, 0, 41, 0, 0, 0, 0, 0, 64, 0, 0, 0, 32};
    j2k.resize(44, 0);
    save("j2k", 8, j2k);
    save("jp2", 9, {0, 0, 0, 12, 'j', 'P', ' ', ' ', 13, 10, 0x87, 10, 0, 0, 0, 45, 'j', 'p', '2', 'h', 0, 0, 0, 22,
                    'i', 'h', 'd', 'r', 0, 0, 0, 32, 0, 0, 0, 64, 0, 3, 7, 7, 0, 0, 0, 0, 0, 15, 'c', 'o', 'l', 'r',
                    1, 0, 0, 0, 0, 0, 16});
    save("koala", 10, {0x00, 0x60});
}

void TextSeeds()
{
    // The set files the writer's tests compare with, byte for byte: the program's own output.
    for (const char* name : {"cleared.vxl", "first_light_unnamed.vxl", "full.vxl", "short_form.vxl"})
        Save("SetFile", name, FileBytes(g_corpus + "/../../document/golden/" + name));
    SettingsValues values;
    SetSkinColourDefaults(values.colours);
    values.collectionFolders = {"/home/user/Sets", "/media/disk/Sets"};
    values.currentCollectionFolder = "/home/user/Sets";
    std::string settings;
    for (const wxString& line : WriteSettingsLines(values))
        settings += std::string(line.utf8_str()) + "\r\n";
    SaveText("SettingsFile", "written.ini", settings);
    SaveText("SettingsFile", "colours.ini", "  Cbg = 10,20\r\nCfg=300\r\nSunMax = 1e5\r\nVexaDir=\r\nSizX = x\r\n");
    SaveText("KmlFile", "places.kml",
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document>"
             "<Placemark><name>A &amp; B</name><Point><coordinates>7.5,46.8,0 8,47</coordinates></Point></Placemark>"
             "<kml:Placemark xmlns:kml=\"http://www.opengis.net/kml/2.2\"><kml:name><![CDATA[Hut]]></kml:name>"
             "<kml:LookAt><kml:longitude>11.4</kml:longitude><kml:latitude>47.2</kml:latitude></kml:LookAt>"
             "</kml:Placemark><Placemark><name>none</name><Point><coordinates>x</coordinates></Point></Placemark>"
             "</Document></kml>\n");
}

// Places in scripts whose encodings the XML reader does not know itself, in the forms their converters write:
// letters the converter holds back for an accent, two-byte characters, UTF-16 and UTF-32 in either order, with
// their byte-order mark or declared, and a name longer than is kept, in two-byte letters.
void KmlSeeds()
{
    struct Seed
    {
        const char* file;
        const char* encoding;  // the converter's name, also declared when `declared`
        bool declared;
        std::string mark;
        std::string names;  // UTF-8
    };
    const std::string hebrew = "\xD7\x99\xD7\xA8\xD7\x95\xD7\xA9\xD7\x9C\xD7\x99\xD7\x9D"
                               "|\xD7\xA9\xD6\xB8\xD7\x81\xD7\x9C\xD7\x95\xD6\xB9\xD7\x9D";
    const std::string vietnamese = "H\xC3\xA0 N\xE1\xBB\x99i|Th\xC3\xA0nh ph\xE1\xBB\x91 H\xE1\xBB\x93 Ch\xC3\xAD Minh";
    std::string longName = "A";
    for (int i = 0; i < 515; ++i)
        longName += "\xD7\xA9";
    const Seed seeds[] = {
        {"windows-1255.kml", "windows-1255", true, "", hebrew},
        {"windows-1258.kml", "windows-1258", true, "", vietnamese},
        {"tcvn.kml", "TCVN", true, "", vietnamese},
        {"shift-jis.kml", "Shift_JIS", true, "", "\xE6\x9D\xB1\xE4\xBA\xAC|Gipfel"},
        {"utf-16le-mark.kml", "UTF-16LE", false, "\xFF\xFE", hebrew + "|" + vietnamese},
        {"utf-16be-declared.kml", "UTF-16BE", true, "", hebrew + "|\xF0\x9F\x8F\x94"},
        {"utf-32le-mark.kml", "UTF-32LE", false, std::string("\xFF\xFE\0\0", 4), hebrew + "|" + vietnamese},
        {"utf-32be-declared.kml", "UTF-32BE", true, "", vietnamese + "|\xF0\x9F\x8F\x94"},
        {"long-name-utf-32.kml", "UTF-32LE", false, std::string("\xFF\xFE\0\0", 4), longName},
    };
    for (const Seed& seed : seeds)
    {
        std::string text = seed.declared ? "<?xml version=\"1.0\" encoding=\"" + std::string(seed.encoding) + "\"?>\n"
                                         : std::string();
        text += "<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document>\n";
        std::size_t start = 0;
        for (int i = 0; start <= seed.names.size(); ++i)
        {
            const std::size_t end = std::min(seed.names.find('|', start), seed.names.size());
            text += "<Placemark><name>" + seed.names.substr(start, end - start) + "</name><Point><coordinates>" +
                    std::to_string(10 + i) + ".5,4" + std::to_string(i) + ".25</coordinates></Point></Placemark>\n";
            start = end + 1;
        }
        text += "</Document></kml>\n";
        const std::optional<std::string> bytes = ConvertedText(text, "UTF-8", seed.encoding);
        if (!bytes)
        {
            std::fprintf(stderr, "fuzz_seeds: the system cannot convert to %s\n", seed.encoding);
            std::exit(1);
        }
        SaveText("KmlAsUtf8", seed.file, seed.mark + *bytes);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: fuzz_seeds CORPUS_FOLDER\n");
        return 2;
    }
    g_corpus = argv[1];
    wxInitializer wx;
    InitImageLibrary();
    ExrSeeds();
    PizStreamSeeds();
    LibraryExrSeeds();
    DwaSeeds();
    HdrSeeds();
    PfmSeeds();
    TiffSeeds();
    HeaderSeeds();
    TextSeeds();
    KmlSeeds();
    return 0;
}
