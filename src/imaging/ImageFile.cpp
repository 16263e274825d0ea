#include "imaging/ImageFile.h"
#include "imaging/LibraryMessages.h"

#include <cstdio>
#include <cstring>
#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <OpenEXR/openexr.h>
#include <wx/ffile.h>
#include <wx/log.h>

#include "imaging/ExrCodec.h"
#include "imaging/HdrCodec.h"
#include "imaging/ImageHeaderSize.h"
#include "imaging/PfmCodec.h"
#include "imaging/ToneOperators.h"
#include "platform/FreshPages.h"
#include "platform/ParallelRows.h"
#include "platform/Paths.h"
#include "platform/SafeFile.h"
#include "platform/Saturate.h"

FreeImageIO FreeImageIoProcs{};
wxString LastImagePath;

unsigned DLL_CALLCONV FreeImageReadProc(void* buffer, unsigned size, unsigned count, fi_handle handle)
{
    return static_cast<unsigned>(std::fread(buffer, size, count, static_cast<FILE*>(handle)));
}

unsigned DLL_CALLCONV FreeImageWriteProc(void* buffer, unsigned size, unsigned count, fi_handle handle)
{
    return static_cast<unsigned>(std::fwrite(buffer, size, count, static_cast<FILE*>(handle)));
}

int DLL_CALLCONV FreeImageSeekProc(fi_handle handle, long offset, int origin)
{
    return std::fseek(static_cast<FILE*>(handle), offset, origin);
}

long DLL_CALLCONV FreeImageTellProc(fi_handle handle)
{
    return std::ftell(static_cast<FILE*>(handle));
}

namespace {

// The last message the library gave on this thread while a decode was being watched, so a failed load can say
// why (the library reports a failed allocation only this way).
thread_local std::string* t_libraryMessage = nullptr;

void RouteLibraryMessage(FREE_IMAGE_FORMAT format, const char* message)
{
    const char* name = format == FIF_UNKNOWN ? "image library" : FreeImage_GetFormatFromFIF(format);
    wxLogInfo("%s: %s", wxString::FromUTF8(name ? name : "image library"), wxString::FromUTF8(message));
    if (t_libraryMessage && message)
        *t_libraryMessage = message;
}

// The file opened for reading by its UTF-8 name, whatever the C library's locale makes of wide names. Only a
// regular file: a set may name a folder, a device or a pipe, and opening a pipe would wait for a writer forever.
bool OpenForReading(const wxString& path, wxFFile& file)
{
    if (!IsRegularFile(path))
        return false;
    FILE* stream = std::fopen(path.utf8_str(), "rb");
    if (!stream)
        return false;
    file.Attach(stream, path);
    return true;
}

unsigned long long g_decodedByteLimit = 0;  // 0: half the machine's memory

bool SizeIsSane(long long width, long long height)
{
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           width * height <= kMaxImagePixels;
}

// Why an image of this declared size is not decoded; empty when it may be. The byte count is the decoded
// bitmap's, rows padded as the library pads them.
wxString SizeProblem(const wxString& path, long long width, long long height, unsigned bitsPerPixel)
{
    if (width <= 0 || height <= 0)
        return wxString::Format("Could not load \"%s\": the file is damaged (it declares no picture size).", path);
    if (!SizeIsSane(width, height))
        return wxString::Format("Could not load \"%s\": it is %lld x %lld pixels, more than the %lld pixels "
                                "(16384 x 16384) this program opens.",
                                path, width, height, kMaxImagePixels);
    const unsigned long long pitch = (static_cast<unsigned long long>(width) * std::max(1u, bitsPerPixel) + 31) / 32 * 4;
    const unsigned long long bytes = pitch * static_cast<unsigned long long>(height);
    const unsigned long long limit = DecodedImageByteLimit();
    if (limit > 0 && bytes > limit)
        return wxString::Format("Could not load \"%s\": its %lld x %lld pixels need %.1f GB of memory, more than "
                                "half of this machine's memory.",
                                path, width, height, static_cast<double>(bytes) / 1e9);
    return wxString();
}

wxString Damaged(const wxString& path)
{
    return wxString::Format("Could not load \"%s\": the file is damaged or not a complete image.", path);
}

wxString OutOfMemory(const wxString& path)
{
    return wxString::Format("Could not load \"%s\": there is not enough memory for the picture.", path);
}

// Walks the attribute list of every header (name, type, byte count, value) and checks that each value lies
// inside the file. The C++ reader behind the image library allocates whatever count an attribute claims and
// then crawls through the stream, so one damaged count looks like a hang.
bool ExrAttributesFitInFile(FILE* stream)
{
    if (std::fseek(stream, 0, SEEK_END) != 0)
        return false;
    const long fileSize = std::ftell(stream);
    std::fseek(stream, 0, SEEK_SET);
    unsigned char start[8];
    if (fileSize < 8 || std::fread(start, 1, 8, stream) != 8)
        return false;
    const bool multiPart = (start[5] & 0x10) != 0;

    auto readName = [&](std::string& name) {
        name.clear();
        for (int c = std::fgetc(stream); c != 0; c = std::fgetc(stream))
        {
            if (c == EOF || name.size() >= 255)
                return false;
            name += static_cast<char>(c);
        }
        return true;
    };
    std::string name;
    std::string type;
    for (int header = 0;; ++header)
    {
        int attributes = 0;
        for (;; ++attributes)
        {
            if (!readName(name))
                return false;
            if (name.empty())
                break;
            unsigned char size[4];
            if (!readName(type) || type.empty() || std::fread(size, 1, 4, stream) != 4)
                return false;
            const long count = static_cast<long>(size[0] | size[1] << 8 | size[2] << 16 |
                                                  static_cast<unsigned long>(size[3]) << 24);
            const long here = std::ftell(stream);
            if (count < 0 || count > fileSize - here || std::fseek(stream, count, SEEK_CUR) != 0)
                return false;
        }
        // A single-part file has one header; a multi-part list ends with an empty header.
        if (!multiPart || attributes == 0)
            return header > 0 || attributes > 0;
    }
}

// The image library's OpenEXR reader can hang or abort on a damaged file, even when asked for the header
// alone. The OpenEXR core library parses headers defensively, so it vets the header, the image size and every
// chunk's place in the file before the library decodes anything.
bool ExrFileLooksSound(const wxString& path, wxString& problem, bool& windowAboveOrigin)
{
    windowAboveOrigin = false;
    exr_context_initializer_t init = EXR_DEFAULT_CONTEXT_INITIALIZER;
    init.max_image_width = kMaxImageSide;
    init.max_image_height = kMaxImageSide;
    init.max_tile_width = kMaxImageSide;
    init.max_tile_height = kMaxImageSide;
    init.flags = EXR_CONTEXT_FLAG_SILENT_HEADER_PARSE | EXR_CONTEXT_FLAG_DISABLE_CHUNK_RECONSTRUCTION;
    init.error_handler_fn = [](exr_const_context_t, exr_result_t, const char* message) {
        LogLibraryMessage("OpenEXR", message);
    };
    exr_context_t context = nullptr;
    if (exr_start_read(&context, path.utf8_str(), &init) != EXR_ERR_SUCCESS)
    {
        exr_finish(&context);
        return false;
    }
    bool sound = true;
    int parts = 0;
    if (exr_get_count(context, &parts) != EXR_ERR_SUCCESS || parts < 1)
        sound = false;
    for (int part = 0; sound && part < parts; ++part)
    {
        exr_attr_box2i_t window{};
        exr_storage_t storage{};
        int32_t chunks = 0;
        if (exr_get_data_window(context, part, &window) != EXR_ERR_SUCCESS ||
            exr_get_storage(context, part, &storage) != EXR_ERR_SUCCESS ||
            exr_get_chunk_count(context, part, &chunks) != EXR_ERR_SUCCESS || chunks <= 0)
        {
            sound = false;
            break;
        }
        const long long width = static_cast<long long>(window.max.x) - window.min.x + 1;
        const long long height = static_cast<long long>(window.max.y) - window.min.y + 1;
        windowAboveOrigin = windowAboveOrigin || window.min.y < 0;
        // The library makes a grey, RGB or RGBA float bitmap; four floats a pixel bounds them all.
        problem = SizeProblem(path, width, height, 128);
        if (!problem.empty())
        {
            sound = false;
            break;
        }
        if (storage == EXR_STORAGE_SCANLINE)
        {
            int32_t linesPerChunk = 0;
            if (exr_get_scanlines_per_chunk(context, part, &linesPerChunk) != EXR_ERR_SUCCESS || linesPerChunk < 1)
            {
                sound = false;
                break;
            }
            for (long long y = window.min.y; sound && y <= window.max.y; y += linesPerChunk)
            {
                exr_chunk_info_t chunk{};
                sound = exr_read_scanline_chunk_info(context, part, static_cast<int>(y), &chunk) == EXR_ERR_SUCCESS;
            }
        }
        else if (storage != EXR_STORAGE_TILED)
        {
            sound = false;  // deep data: nothing a panorama is made of
        }
    }
    exr_finish(&context);
    return sound;
}

// Why the file's declared size is refused, read without decoding pixels: by the library's own header-only load,
// or by our reading of the header for the formats whose decoders cannot stop before the pixels.
wxString DeclaredSizeProblem(const wxString& path, FREE_IMAGE_FORMAT type, FILE* stream)
{
    const long start = std::ftell(stream);
    DeclaredImageSize declared;
    bool known = false;
    if (ReadsDeclaredSize(type))
    {
        std::vector<unsigned char> head(1 << 20);
        const std::size_t got = std::fread(head.data(), 1, head.size(), stream);
        known = DeclaredSizeFromHeader(type, head.data(), got, declared);
    }
    else if (FreeImage_FIFSupportsNoPixels(type))
    {
        FreeImagePtr header(FreeImage_LoadFromHandle(type, &FreeImageIoProcs, stream, FIF_LOAD_NOPIXELS));
        if (header)
        {
            known = true;
            declared.width = FreeImage_GetWidth(header.get());
            declared.height = FreeImage_GetHeight(header.get());
            declared.bitsPerPixel = FreeImage_GetBPP(header.get());
        }
    }
    std::fseek(stream, start, SEEK_SET);
    if (!known)
        return Damaged(path);
    return SizeProblem(path, declared.width, declared.height, declared.bitsPerPixel);
}

// The whole file read into memory on all threads (fresh pages, no cleared buffer first), then decoded on all
// threads; left to the library when that decoder does not take it or memory is short.
void DecodeHdrStream(FILE* stream, FreeImagePtr& image, ProgressSink* progress)
{
    if (std::fseek(stream, 0, SEEK_END) != 0)
        return;
    const long size = std::ftell(stream);
    std::fseek(stream, 0, SEEK_SET);
    if (size <= 0)
        return;
    const auto length = static_cast<size_t>(size);
    const FreshBlock bytes(length);
    if (bytes && ReadInParallel(fileno(stream), bytes.Data(), length))
        DecodeHdr(std::string_view(reinterpret_cast<const char*>(bytes.Data()), length), image, progress);
    std::fseek(stream, 0, SEEK_SET);
}

FreeImagePtr DecodeFromHandle(FREE_IMAGE_FORMAT type, FILE* stream, const wxString& path, wxString& problem,
                              int flags)
{
    std::string message;
    t_libraryMessage = &message;
    FreeImagePtr image;
    try
    {
        image.reset(FreeImage_LoadFromHandle(type, &FreeImageIoProcs, stream, flags));
    }
    catch (const std::bad_alloc&)
    {
        message = "allocation failed";
    }
    catch (const std::exception& error)  // the library's C++ decoders can let their exceptions through
    {
        RouteLibraryMessage(type, error.what());
    }
    t_libraryMessage = nullptr;
    if (!image)
        problem = message.find("llocation") != std::string::npos || message.find("emory") != std::string::npos
                      ? OutOfMemory(path)
                      : Damaged(path);
    return image;
}

}  // namespace

void InitImageLibrary()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    FreeImageIoProcs.read_proc = FreeImageReadProc;
    FreeImageIoProcs.write_proc = FreeImageWriteProc;
    FreeImageIoProcs.seek_proc = FreeImageSeekProc;
    FreeImageIoProcs.tell_proc = FreeImageTellProc;
    FreeImage_Initialise(FALSE);
    FreeImage_SetOutputMessage(RouteLibraryMessage);
    RouteImageLibraryMessages();
}

FREE_IMAGE_FORMAT DetectImageFileType(const wxString& path)
{
    wxFFile file;
    if (!OpenForReading(path, file))
        return FIF_UNKNOWN;
    return FreeImage_GetFileTypeFromHandle(&FreeImageIoProcs, file.fp(), 0);
}

unsigned long long DecodedImageByteLimit()
{
    return g_decodedByteLimit > 0 ? g_decodedByteLimit : PhysicalMemoryBytes() / 2;
}

void SetDecodedImageByteLimit(unsigned long long bytes) { g_decodedByteLimit = bytes; }

namespace {

// Opens an image file and finds its type from its contents: why it cannot be loaded when it cannot even be
// opened or its type is unknown (the file is then closed), else nothing.
wxString OpenImageStream(const wxString& path, wxFFile& file, FREE_IMAGE_FORMAT& type)
{
    type = FIF_UNKNOWN;
    if (!OpenForReading(path, file))
        return wxString::Format("Could not load \"%s\": the file is missing or is not a regular file.", path);
    type = FreeImage_GetFileTypeFromHandle(&FreeImageIoProcs, file.fp(), 0);
    std::fseek(file.fp(), 0, SEEK_SET);
    if (type != FIF_UNKNOWN && FreeImage_FIFSupportsReading(type))
        return wxString();
    file.Close();
    return wxString::Format("Could not load \"%s\": it is not an image of a known type.", path);
}

}  // namespace

wxString ImageHeaderProblem(const wxString& path)
{
    wxFFile file;
    FREE_IMAGE_FORMAT type = FIF_UNKNOWN;
    wxString problem = OpenImageStream(path, file, type);
    if (!problem.empty())
        return problem;
    if (type != FIF_EXR)
        return DeclaredSizeProblem(path, type, file.fp());
    bool windowAboveOrigin = false;
    if (!ExrAttributesFitInFile(file.fp()))
        return Damaged(path);
    if (!ExrFileLooksSound(path, problem, windowAboveOrigin) && problem.empty())
        return Damaged(path);
    return problem;
}

namespace {

// LoadImageFile, with a grey float map made float RGB as it is read when `grey` asks for it.
FreeImagePtr LoadDecoded(const wxString& path, wxString* failure, ProgressSink* progress, int jpegFlags,
                         PfmGrey grey)
{
    FreeImagePtr image;
    wxFFile file;
    FREE_IMAGE_FORMAT type = FIF_UNKNOWN;
    wxString problem = OpenImageStream(path, file, type);
    // A file that opened is of a known type.
    if (file.IsOpened())
    {
        if (type == FIF_EXR)
        {
            bool windowAboveOrigin = false;
            if (!ExrAttributesFitInFile(file.fp()))
                problem = Damaged(path);
            else if (!ExrFileLooksSound(path, problem, windowAboveOrigin) && problem.empty())
                problem = Damaged(path);
            else if (problem.empty() && ReadExrFile(path, image, progress) == ExrReadResult::NotHandled &&
                     windowAboveOrigin)
                // The library's reader crashes on a data window that starts above the origin.
                problem = wxString::Format("Could not load \"%s\": this layout of an EXR file is not supported.", path);
        }
        else
        {
            problem = DeclaredSizeProblem(path, type, file.fp());
            if (problem.empty() && type == FIF_HDR)
                DecodeHdrStream(file.fp(), image, progress);
            else if (problem.empty() && type == FIF_PFM &&
                     ReadPfmFile(file.fp(), grey, image, progress) == PfmReadResult::Damaged)
                problem = Damaged(path);
        }
        std::fseek(file.fp(), 0, SEEK_SET);
        if (problem.empty() && !image)
            image = DecodeFromHandle(type, file.fp(), path, problem, type == FIF_JPEG ? jpegFlags : 0);
        file.Close();
        // A decoder that ignored the size it was checked for still gives no image beyond the limits.
        if (image && problem.empty())
        {
            problem = SizeProblem(path, FreeImage_GetWidth(image.get()), FreeImage_GetHeight(image.get()),
                                  FreeImage_GetBPP(image.get()));
            if (!problem.empty())
                image.reset();
        }
    }
    if (!image)
    {
        wxLogInfo("%s", problem);
        if (failure)
            *failure = problem;
    }
    return image;
}

}  // namespace

FreeImagePtr LoadImageFile(const wxString& path, wxString* failure, ProgressSink* progress, int jpegFlags)
{
    return LoadDecoded(path, failure, progress, jpegFlags, PfmGrey::AsFloat);
}

namespace {

// A 24- or 32-bit image in the library's own channel order, which a row copy reproduces exactly.
bool IsTrueColour(FIBITMAP* image)
{
    const unsigned bpp = FreeImage_GetBPP(image);
    return FreeImage_GetImageType(image) == FIT_BITMAP && (bpp == 24 || bpp == 32) &&
           FreeImage_GetRedMask(image) == FI_RGBA_RED_MASK && FreeImage_GetGreenMask(image) == FI_RGBA_GREEN_MASK &&
           FreeImage_GetBlueMask(image) == FI_RGBA_BLUE_MASK;
}

// The bytes of one pixel of a 24- or 32-bit image.
template <int Step>
struct PixelBytes
{
    BYTE channel[Step];
};

// Runs copy(inputRow, outputRow) over every row of a new float RGB image the size of `source`.
template <class In, class Copy>
FreeImagePtr FloatRowsFrom(FIBITMAP* source, Copy&& copy)
{
    const int width = static_cast<int>(FreeImage_GetWidth(source));
    const int height = static_cast<int>(FreeImage_GetHeight(source));
    FreeImagePtr result = AllocateImageOnFreshPages(FIT_RGBF, width, height, 96);
    if (!result)
        return nullptr;
    ParallelRows(height, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
        {
            const auto* in = reinterpret_cast<const In*>(FreeImage_GetScanLine(source, y));
            auto* out = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(result.get(), y));
            for (int x = 0; x < width; ++x)
                copy(in[x], out[x]);
        }
    }, width);
    return result;
}

}  // namespace

// The library's own conversion clamps every float channel of an RGBA or grey float image to [0, 1], which
// would flatten the sun of a panorama stored with alpha; float types are copied here instead.
FreeImagePtr ConvertToFloatRgb(FIBITMAP* source)
{
    if (!source)
        return nullptr;
    switch (FreeImage_GetImageType(source))
    {
    case FIT_RGBAF:
        return FloatRowsFrom<FIRGBAF>(source, [](const FIRGBAF& in, FIRGBF& out) {
            out = FIRGBF{in.red, in.green, in.blue};
        });
    case FIT_FLOAT:
        return FloatRowsFrom<float>(source, [](float in, FIRGBF& out) { out = FIRGBF{in, in, in}; });
    case FIT_DOUBLE:
        return FloatRowsFrom<double>(source, [](double in, FIRGBF& out) {
            const float value = SaturateToFloat(in);
            out = FIRGBF{value, value, value};
        });
    case FIT_RGBF:
        return CopyImage(source);
    default:
        break;
    }
    if (!IsTrueColour(source))
        return FreeImagePtr(FreeImage_ConvertToRGBF(source));
    // The library's own scaling of 24- and 32-bit pixels, on all threads.
    auto scale = [](const auto& in, FIRGBF& out) {
        out = FIRGBF{static_cast<float>(in.channel[FI_RGBA_RED]) / 255.0F,
                     static_cast<float>(in.channel[FI_RGBA_GREEN]) / 255.0F,
                     static_cast<float>(in.channel[FI_RGBA_BLUE]) / 255.0F};
    };
    FreeImagePtr result = FreeImage_GetBPP(source) == 24 ? FloatRowsFrom<PixelBytes<3>>(source, scale)
                                                         : FloatRowsFrom<PixelBytes<4>>(source, scale);
    if (result)
        CopyResolutionAndMetadata(source, result.get());
    return result;
}

FIBITMAP* AsFloatRgb(FIBITMAP* source, FreeImagePtr& converted)
{
    if (!source)
        return nullptr;
    if (FreeImage_GetImageType(source) == FIT_RGBF)
        return source;
    converted = ConvertToFloatRgb(source);
    return converted.get();
}

FreeImagePtr FloatRgbCopy(FIBITMAP* source)
{
    return ConvertToFloatRgb(source);
}

namespace {

// What the library's clone keeps beyond the conversions: the colour profile and the background colour.
void CopyProfileAndBackground(FIBITMAP* from, FIBITMAP* to)
{
    const FIICCPROFILE* profile = FreeImage_GetICCProfile(from);
    if (profile && profile->data && profile->size > 0)
        FreeImage_CreateICCProfile(to, profile->data, static_cast<long>(profile->size))->flags = profile->flags;
    RGBQUAD background{};
    if (FreeImage_GetBackgroundColor(from, &background))
        FreeImage_SetBackgroundColor(to, &background);
}

}  // namespace

void CopyResolutionAndMetadata(FIBITMAP* from, FIBITMAP* to)
{
    FreeImage_SetDotsPerMeterX(to, FreeImage_GetDotsPerMeterX(from));
    FreeImage_SetDotsPerMeterY(to, FreeImage_GetDotsPerMeterY(from));
    FreeImage_CloneMetadata(to, from);
}

FreeImagePtr CopyImage(FIBITMAP* image)
{
    if (!image)
        return nullptr;
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(image);
    // Palettes, colour masks and transparency tables stay with the library's clone.
    if (!FreeImage_HasPixels(image) || (type == FIT_BITMAP && !IsTrueColour(image)))
        return FreeImagePtr(FreeImage_Clone(image));
    const int width = static_cast<int>(FreeImage_GetWidth(image));
    const int height = static_cast<int>(FreeImage_GetHeight(image));
    FreeImagePtr result =
        AllocateImageOnFreshPages(type, width, height, static_cast<int>(FreeImage_GetBPP(image)));
    if (!result)
        return nullptr;
    const size_t rowBytes = FreeImage_GetLine(image);
    ParallelRows(height, [&](int first, int end) {
        for (int y = first; y < end; ++y)
            std::memcpy(FreeImage_GetScanLine(result.get(), y), FreeImage_GetScanLine(image, y), rowBytes);
    }, width);
    CopyResolutionAndMetadata(image, result.get());
    CopyProfileAndBackground(image, result.get());
    return result;
}

FreeImagePtr LoadFloatImage(const wxString& path, wxString* failure, ProgressSink* progress)
{
    FreeImagePtr image = LoadDecoded(path, failure, progress, 0, PfmGrey::AsRgb);
    if (!image || FreeImage_GetImageType(image.get()) == FIT_RGBF)
        return image;
    FreeImagePtr floats = ConvertToFloatRgb(image.get());
    if (!floats && failure)
        *failure = OutOfMemory(path);
    return floats;
}

// ---------------------------------------------------------------------------------------------------------------
// Output formats

namespace {

struct OutputFormat
{
    const char* ldrName;
    const char* ldrExtension;
    const char* hdrName;
    const char* hdrExtension;
};

constexpr OutputFormat kOutputFormats[] = {
    {"jpeg", "jpg", "hdr", "hdr"},
    {"png", "png", "EXR", "exr"},
    {"TARGA", "tga", "pfm", "pfm"},
    {"tiff", "tiff", "hdr", ""},
};
constexpr int kOutputFormatCount = static_cast<int>(sizeof kOutputFormats / sizeof kOutputFormats[0]);

bool InTable(int index) { return index >= 0 && index < kOutputFormatCount; }

}  // namespace

wxString LdrFormatExtension(int index) { return InTable(index) ? kOutputFormats[index].ldrExtension : ""; }
wxString HdrFormatExtension(int index) { return InTable(index) ? kOutputFormats[index].hdrExtension : ""; }
const char* LdrFormatName(int index) { return InTable(index) ? kOutputFormats[index].ldrName : "jpeg"; }
const char* HdrFormatName(int index) { return InTable(index) ? kOutputFormats[index].hdrName : "hdr"; }

wxString FormatItemText(const char* formatName)
{
    const FREE_IMAGE_FORMAT format = FreeImage_GetFIFFromFormat(formatName);
    const char* description = format == FIF_UNKNOWN ? nullptr : FreeImage_GetFIFDescription(format);
    const char* extensions = format == FIF_UNKNOWN ? nullptr : FreeImage_GetFIFExtensionList(format);
    return wxString::Format("%s (%s)", description ? description : formatName, extensions ? extensions : "");
}

// ---------------------------------------------------------------------------------------------------------------
// Saving

namespace {

bool IsFloatFormat(FREE_IMAGE_FORMAT format)
{
    return format == FIF_HDR || format == FIF_EXR || format == FIF_PFM;
}

bool IsFloatImage(FIBITMAP* image)
{
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(image);
    return type == FIT_RGBF || type == FIT_RGBAF || type == FIT_FLOAT || type == FIT_DOUBLE;
}

void MakeOpaque(FIBITMAP* image)
{
    const int width = static_cast<int>(FreeImage_GetWidth(image));
    ParallelRows(static_cast<int>(FreeImage_GetHeight(image)), [&](int first, int end) {
        for (int y = first; y < end; ++y)
        {
            BYTE* pixel = FreeImage_GetScanLine(image, y);
            for (int x = 0; x < width; ++x, pixel += 4)
                pixel[FI_RGBA_ALPHA] = 255;
        }
    }, width);
}

// The library's 24-bit conversion (alpha dropped), or its 32-bit one with every alpha then set to 255, of an 8-bit
// image. From 24 or 32 bits the rows are copied on all threads onto fresh pages, with the header facts the
// library's conversion keeps (a 32-bit copy of a 32-bit image keeps everything, as the library's clone does).
FreeImagePtr OpaqueCopy(FIBITMAP* image, unsigned bpp)
{
    const unsigned from = FreeImage_GetBPP(image);
    if (!IsTrueColour(image) || (from == 24 && bpp == 24))
    {
        FreeImagePtr converted(bpp == 24 ? FreeImage_ConvertTo24Bits(image) : FreeImage_ConvertTo32Bits(image));
        if (converted && bpp == 32)
            MakeOpaque(converted.get());
        return converted;
    }
    const int width = static_cast<int>(FreeImage_GetWidth(image));
    const int height = static_cast<int>(FreeImage_GetHeight(image));
    FreeImagePtr result = AllocateImageOnFreshPages(FIT_BITMAP, width, height, static_cast<int>(bpp));
    if (!result)
        return nullptr;
    const unsigned inStep = from / 8, outStep = bpp / 8;
    ParallelRows(height, [&](int first, int end) {
        for (int y = first; y < end; ++y)
        {
            const BYTE* in = FreeImage_GetScanLine(image, y);
            BYTE* out = FreeImage_GetScanLine(result.get(), y);
            for (int x = 0; x < width; ++x, in += inStep, out += outStep)
            {
                out[FI_RGBA_BLUE] = in[FI_RGBA_BLUE];
                out[FI_RGBA_GREEN] = in[FI_RGBA_GREEN];
                out[FI_RGBA_RED] = in[FI_RGBA_RED];
                if (outStep == 4)
                    out[FI_RGBA_ALPHA] = 255;
            }
        }
    }, width);
    CopyResolutionAndMetadata(image, result.get());
    if (from == 32 && bpp == 32)
        CopyProfileAndBackground(image, result.get());
    return result;
}

// The image as the format stores it: `owned` holds a converted copy when one was needed, otherwise the image
// itself is returned (a float image going to a float format is never copied).
FIBITMAP* PrepareForFormat(FIBITMAP* image, FREE_IMAGE_FORMAT format, FreeImagePtr& owned)
{
    if (IsFloatFormat(format))
    {
        if (FreeImage_GetImageType(image) == FIT_RGBF)
            return image;
        owned = ConvertToFloatRgb(image);
        return owned.get();
    }

    const bool eightBitInput = FreeImage_GetImageType(image) == FIT_BITMAP;
    if (eightBitInput && FreeImage_GetBPP(image) == 24)
        return image;
    FreeImagePtr bytes;
    FIBITMAP* eightBit = image;
    if (IsFloatImage(image))
    {
        bytes = ToneMapStraight(image, 1.0f, 0.0f, 0, 1.0f);
        eightBit = bytes.get();
    }
    else if (!eightBitInput)
    {
        bytes.reset(FreeImage_ConvertToStandardType(image, TRUE));
        eightBit = bytes.get();
    }
    if (!eightBit)
        return nullptr;
    if (format == FIF_JPEG)
    {
        owned = OpaqueCopy(eightBit, 24);
        return owned.get();
    }
    // A 32-bit image made here (a float image's tone-mapped bytes) is the file's image already; only the
    // caller's own image is copied before its alpha is set.
    if (bytes && FreeImage_GetBPP(bytes.get()) == 32)
    {
        owned = std::move(bytes);
        MakeOpaque(owned.get());
    }
    else
    {
        owned = OpaqueCopy(eightBit, 32);
    }
    return owned.get();
}

// A portable float map as the program has always written it: the header, then the rows from the top, little
// endian, straight from the bitmap.
bool EncodePfm(FIBITMAP* floatRgb, ByteSink& sink)
{
    if (FreeImage_GetImageType(floatRgb) != FIT_RGBF)
        return false;
    const int width = static_cast<int>(FreeImage_GetWidth(floatRgb));
    const int height = static_cast<int>(FreeImage_GetHeight(floatRgb));
    char header[64];
    const int headerSize = std::snprintf(header, sizeof header, "PF\n%d %d\n-1.000000\n", width, height);
    const size_t rowBytes = static_cast<size_t>(width) * sizeof(FIRGBF);
    sink.Expect(static_cast<size_t>(headerSize) + rowBytes * static_cast<size_t>(height));
    bool ok = sink.Append(header, static_cast<size_t>(headerSize));
    for (int y = height - 1; ok && y >= 0; --y)
        ok = sink.Append(FreeImage_GetScanLine(floatRgb, y), rowBytes);
    return ok;
}

bool Fail(wxString* error, const wxString& message)
{
    if (error)
        *error = message;
    return false;
}

}  // namespace

bool EncodeFloatFile(FIBITMAP* floatRgb, FREE_IMAGE_FORMAT format, ByteSink& sink, ProgressSink* progress,
                     FloatSamples samples)
{
    if (!floatRgb || FreeImage_GetImageType(floatRgb) != FIT_RGBF)
        return false;
    try
    {
        if (format == FIF_EXR)
        {
            ExrWriteOptions options;
            options.halfFloats = samples == FloatSamples::Fitted && FitsHalfFloats(floatRgb);
            return EncodeExr(floatRgb, options, sink, progress);
        }
        if (format == FIF_HDR)
            return EncodeHdr(floatRgb, sink, progress);
        if (format == FIF_PFM)
            return EncodePfm(floatRgb, sink);
    }
    catch (const std::bad_alloc&)
    {
    }
    return false;
}

bool EncodeFloatFile(FIBITMAP* floatRgb, FREE_IMAGE_FORMAT format, std::vector<std::uint8_t>& bytes,
                     ProgressSink* progress, FloatSamples samples)
{
    bytes.clear();
    MemorySink sink(bytes);
    const bool ok = EncodeFloatFile(floatRgb, format, sink, progress, samples);
    if (!ok)
        bytes.clear();
    return ok;
}

bool EncodeImage(FIBITMAP* image, FREE_IMAGE_FORMAT format, ByteSink& sink, wxString* reason, ProgressSink* progress,
                 FloatSamples samples)
{
    const bool known = format == FIF_JPEG || format == FIF_PNG || format == FIF_TARGA || format == FIF_TIFF ||
                       IsFloatFormat(format);
    if (!image || !known)
        return Fail(reason, "the image or its format is not supported");

    FreeImagePtr converted;
    FIBITMAP* output = PrepareForFormat(image, format, converted);
    if (!output)
        return Fail(reason, "the image could not be converted");

    // The float formats have encoders of our own that work on all threads and hand their bytes on as they come;
    // the rest go to the library, whose files are small enough to be held whole.
    bool encoded = false;
    try
    {
        if (IsFloatFormat(format))
            encoded = EncodeFloatFile(output, format, sink, progress, samples);
        else if (FIMEMORY* memory = FreeImage_OpenMemory())
        {
            BYTE* data = nullptr;
            DWORD size = 0;
            encoded = FreeImage_SaveToMemory(format, output, memory, 0) &&
                      FreeImage_AcquireMemory(memory, &data, &size) && size > 0 && sink.Append(data, size);
            FreeImage_CloseMemory(memory);
        }
    }
    catch (const std::bad_alloc&)
    {
        encoded = false;
    }
    if (!encoded || sink.Size() == 0)
        return Fail(reason, "the image could not be encoded");
    return true;
}

bool EncodeImage(FIBITMAP* image, FREE_IMAGE_FORMAT format, std::vector<std::uint8_t>& bytes, wxString* reason,
                 ProgressSink* progress, FloatSamples samples)
{
    bytes.clear();
    MemorySink sink(bytes);
    const bool ok = EncodeImage(image, format, sink, reason, progress, samples);
    if (!ok)
        bytes.clear();
    return ok;
}

bool SaveImage(FIBITMAP* image, const wxString& path, FREE_IMAGE_FORMAT format, wxString* error,
               ProgressSink* progress, FloatSamples samples)
{
    StreamedFile file(path);
    if (!file.Status())
        return Fail(error, file.Status().message);
    wxString reason;
    // A failed write stops the encoder; its own message (the disk's reason) is the one to show.
    if (!EncodeImage(image, format, file, &reason, progress, samples))
        return Fail(error, file.Status() ? wxString::Format("Could not write \"%s\": %s.", path, reason)
                                         : file.Status().message);
    const WriteResult written = file.Commit();
    if (!written)
        return Fail(error, written.message);
    return true;
}
