#include "imaging/ImageFile.h"

#include <cstdio>
#include <new>
#include <string>

#include <OpenEXR/openexr.h>
#include <wx/ffile.h>
#include <wx/log.h>

#include "imaging/ToneOperators.h"
#include "platform/Paths.h"
#include "platform/SafeFile.h"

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

void RouteLibraryMessage(FREE_IMAGE_FORMAT format, const char* message)
{
    const char* name = format == FIF_UNKNOWN ? "image library" : FreeImage_GetFormatFromFIF(format);
    wxLogInfo("%s: %s", wxString::FromUTF8(name ? name : "image library"), wxString::FromUTF8(message));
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

bool SizeIsSane(long long width, long long height)
{
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           width * height <= kMaxImagePixels;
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
bool ExrFileLooksSound(const wxString& path)
{
    exr_context_initializer_t init = EXR_DEFAULT_CONTEXT_INITIALIZER;
    init.max_image_width = kMaxImageSide;
    init.max_image_height = kMaxImageSide;
    init.max_tile_width = kMaxImageSide;
    init.max_tile_height = kMaxImageSide;
    init.flags = EXR_CONTEXT_FLAG_SILENT_HEADER_PARSE | EXR_CONTEXT_FLAG_DISABLE_CHUNK_RECONSTRUCTION;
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
        if (!SizeIsSane(width, height))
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

// The size the file declares, read without decoding pixels; true when the format cannot tell (the decoder
// then checks what it allocates itself).
bool DeclaredSizeIsSane(FREE_IMAGE_FORMAT type, FILE* stream)
{
    if (!FreeImage_FIFSupportsNoPixels(type))
        return true;
    const long start = std::ftell(stream);
    FreeImagePtr header(FreeImage_LoadFromHandle(type, &FreeImageIoProcs, stream, FIF_LOAD_NOPIXELS));
    std::fseek(stream, start, SEEK_SET);
    return header && SizeIsSane(FreeImage_GetWidth(header.get()), FreeImage_GetHeight(header.get()));
}

FreeImagePtr DecodeFromHandle(FREE_IMAGE_FORMAT type, FILE* stream)
{
    try
    {
        return FreeImagePtr(FreeImage_LoadFromHandle(type, &FreeImageIoProcs, stream, 0));
    }
    catch (const std::exception& error)  // the library's C++ decoders can let bad_alloc through
    {
        RouteLibraryMessage(type, error.what());
        return nullptr;
    }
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
}

FREE_IMAGE_FORMAT DetectImageFileType(const wxString& path)
{
    wxFFile file;
    if (!OpenForReading(path, file))
        return FIF_UNKNOWN;
    return FreeImage_GetFileTypeFromHandle(&FreeImageIoProcs, file.fp(), 0);
}

FreeImagePtr LoadImageFile(const wxString& path)
{
    wxFFile file;
    if (!OpenForReading(path, file))
        return nullptr;
    const FREE_IMAGE_FORMAT type = FreeImage_GetFileTypeFromHandle(&FreeImageIoProcs, file.fp(), 0);
    if (type == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(type))
        return nullptr;
    const bool sound = type == FIF_EXR ? ExrAttributesFitInFile(file.fp()) && ExrFileLooksSound(path)
                                       : DeclaredSizeIsSane(type, file.fp());
    std::fseek(file.fp(), 0, SEEK_SET);
    if (!sound)
    {
        wxLogInfo("Not loading \"%s\": the file is damaged or too large.", path);
        return nullptr;
    }
    FreeImagePtr image = DecodeFromHandle(type, file.fp());
    file.Close();
    if (image && !SizeIsSane(FreeImage_GetWidth(image.get()), FreeImage_GetHeight(image.get())))
        return nullptr;
    return image;
}

FIBITMAP* AsFloatRgb(FIBITMAP* source, FreeImagePtr& converted)
{
    if (!source)
        return nullptr;
    if (FreeImage_GetImageType(source) == FIT_RGBF)
        return source;
    converted.reset(FreeImage_ConvertToRGBF(source));
    return converted.get();
}

FreeImagePtr FloatRgbCopy(FIBITMAP* source)
{
    if (!source)
        return nullptr;
    if (FreeImage_GetImageType(source) == FIT_RGBF)
        return FreeImagePtr(FreeImage_Clone(source));
    return FreeImagePtr(FreeImage_ConvertToRGBF(source));
}

FreeImagePtr LoadFloatImage(const wxString& path)
{
    FreeImagePtr image = LoadImageFile(path);
    if (!image || FreeImage_GetImageType(image.get()) == FIT_RGBF)
        return image;
    return FreeImagePtr(FreeImage_ConvertToRGBF(image.get()));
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
    const int height = static_cast<int>(FreeImage_GetHeight(image));
    for (int y = 0; y < height; ++y)
    {
        BYTE* pixel = FreeImage_GetScanLine(image, y);
        for (int x = 0; x < width; ++x, pixel += 4)
            pixel[FI_RGBA_ALPHA] = 255;
    }
}

// The image as the format stores it: `owned` holds a converted copy when one was needed, otherwise the image
// itself is returned (a float image going to a float format is never copied).
FIBITMAP* PrepareForFormat(FIBITMAP* image, FREE_IMAGE_FORMAT format, FreeImagePtr& owned)
{
    if (IsFloatFormat(format))
    {
        if (FreeImage_GetImageType(image) == FIT_RGBF)
            return image;
        owned.reset(FreeImage_ConvertToRGBF(image));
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
        owned.reset(FreeImage_ConvertTo24Bits(eightBit));
        return owned.get();
    }
    owned.reset(FreeImage_ConvertTo32Bits(eightBit));
    if (owned)
        MakeOpaque(owned.get());
    return owned.get();
}

bool Fail(wxString* error, const wxString& message)
{
    if (error)
        *error = message;
    return false;
}

}  // namespace

bool SaveImage(FIBITMAP* image, const wxString& path, FREE_IMAGE_FORMAT format, wxString* error)
{
    const bool known = format == FIF_JPEG || format == FIF_PNG || format == FIF_TARGA || format == FIF_TIFF ||
                       IsFloatFormat(format);
    if (!image || !known)
        return Fail(error, wxString::Format("Could not write \"%s\": the image or its format is not supported.", path));

    FreeImagePtr converted;
    FIBITMAP* output = PrepareForFormat(image, format, converted);
    if (!output)
        return Fail(error, wxString::Format("Could not write \"%s\": the image could not be converted.", path));

    FIMEMORY* memory = FreeImage_OpenMemory();
    const bool encoded = memory && FreeImage_SaveToMemory(format, output, memory, 0);
    BYTE* data = nullptr;
    DWORD size = 0;
    if (encoded)
        FreeImage_AcquireMemory(memory, &data, &size);
    WriteResult written;
    if (encoded && size > 0)
        written = WriteFileSafely(path, data, size);
    if (memory)
        FreeImage_CloseMemory(memory);
    if (!encoded || size == 0)
        return Fail(error, wxString::Format("Could not write \"%s\": the image could not be encoded.", path));
    if (!written)
        return Fail(error, written.message);
    return true;
}
