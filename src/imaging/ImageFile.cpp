#include "imaging/ImageFile.h"
#include "imaging/LibraryMessages.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include <wx/ffile.h>
#include <wx/log.h>

#include "imaging/ExrCodec.h"
#include "imaging/FileReading.h"
#include "imaging/HdrCodec.h"
#include "imaging/ImageHeaderSize.h"
#include "imaging/PfmCodec.h"
#include "imaging/TiffCodec.h"
#include "imaging/ToneOperators.h"
#include "platform/FreshPages.h"
#include "platform/ParallelRows.h"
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

unsigned long long g_decodedByteLimit = 0;  // 0: half the machine's memory

// A refusal as the user reads it.
wxString CouldNotLoad(const wxString& path, const wxString& reason)
{
    return wxString::Format("Could not load \"%s\": %s.", path, reason);
}

// Why the file's declared size is refused, read without decoding pixels: by the library's own header-only load,
// or by our reading of the header for the formats whose decoders cannot stop before the pixels.
// The first megabyte of the file from where it stands, which holds the header of every format read here; the
// stream is left where it was.
std::string HeadOf(FILE* stream, std::size_t bytes = std::size_t{1} << 20)
{
    const long start = std::ftell(stream);
    std::string head(bytes, '\0');
    head.resize(std::fread(head.data(), 1, head.size(), stream));
    std::fseek(stream, start, SEEK_SET);
    return head;
}

// Why the library read no header of the file: a kind of its format that it never reads, named, else damage.
wxString HeaderRefusalReason(FREE_IMAGE_FORMAT type, FILE* stream)
{
    const std::string head = HeadOf(stream, 64);
    const std::string kind =
        KindTheLibraryDoesNotRead(type, reinterpret_cast<const unsigned char*>(head.data()), head.size());
    if (kind.empty())
        return DamagedReason();
    return wxString::Format("it is %s, a kind of picture the image library of this program does not read", kind);
}

wxString DeclaredSizeProblem(const wxString& path, FREE_IMAGE_FORMAT type, FILE* stream)
{
    const long start = std::ftell(stream);
    DeclaredImageSize declared;
    bool known = false;
    if (ReadsDeclaredSize(type))
    {
        const std::string head = HeadOf(stream);
        known = DeclaredSizeFromHeader(type, reinterpret_cast<const unsigned char*>(head.data()), head.size(),
                                       declared);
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
        return CouldNotLoad(path, HeaderRefusalReason(type, stream));
    const wxString reason = SizeReason(declared.width, declared.height, declared.bitsPerPixel);
    return reason.empty() ? reason : CouldNotLoad(path, reason);
}

// The image library's decoding of the file, or the reason it gives none. A picture the decoder made while it
// warned that the data were corrupt or cut short is refused as damaged: it would be grey where the data were lost.
FreeImagePtr DecodeFromHandle(FREE_IMAGE_FORMAT type, FILE* stream, wxString& reason, int flags)
{
    LibraryMessageWatch watch;
    FreeImagePtr image;
    bool outOfMemory = false;
    try
    {
        image.reset(FreeImage_LoadFromHandle(type, &FreeImageIoProcs, stream, flags));
    }
    catch (const std::bad_alloc&)
    {
        outOfMemory = true;
    }
    catch (const std::exception& error)  // the library's C++ decoders can let their exceptions through
    {
        watch.Add(error.what());
    }
    for (const std::string& message : watch.Messages())
    {
        outOfMemory = outOfMemory || message.find("llocation") != std::string::npos ||
                      message.find("emory") != std::string::npos;
        if (image && TellsOfDamagedData(message))
        {
            image.reset();
            reason = wxString::Format("the file is damaged (the decoder reports \"%s\")", wxString::FromUTF8(message));
            return image;
        }
    }
    if (!image)
        reason = outOfMemory ? OutOfMemoryReason() : DamagedReason();
    return image;
}

// The format's own reader's decision on the file; the image library's, with the size its header declares
// checked first, for the rest.
FreeImagePtr DecodeFile(FREE_IMAGE_FORMAT type, const wxString& path, FILE* stream, ProgressSink* progress,
                        int jpegFlags, PfmGrey grey, const RowsFilled& filled, wxString& problem)
{
    FreeImagePtr image;
    FileReading reading = FileReading::ToLibrary();
    if (type == FIF_EXR)
        reading = ReadExrFile(stream, image, progress);
    else if (type == FIF_HDR)
        reading = ReadHdrFile(stream, image, progress, filled);
    else if (type == FIF_PFM)
        reading = ReadPfmFile(stream, grey, image, progress, filled);
    else if (type == FIF_TIFF)
        reading = ReadTiffFile(stream, image, progress);
    if (reading.plan == FileReading::Plan::Decoded)
        return image;
    image.reset();
    if (reading.plan == FileReading::Plan::Refused)
    {
        problem = CouldNotLoad(path, reading.reason);
        return image;
    }
    std::fseek(stream, 0, SEEK_SET);
    problem = DeclaredSizeProblem(path, type, stream);
    if (!problem.empty())
        return image;
    std::fseek(stream, 0, SEEK_SET);
    wxString reason;
    image = DecodeFromHandle(type, stream, reason, type == FIF_JPEG ? jpegFlags : 0);
    if (!image)
        problem = CouldNotLoad(path, reason);
    return image;
}

// DecodeFile, with the errors of the machine told as the file's problem: memory that ran out, and a thread the
// system would not start for the decoders that work on all cores.
FreeImagePtr DecodeTelling(FREE_IMAGE_FORMAT type, const wxString& path, FILE* stream, ProgressSink* progress,
                           int jpegFlags, PfmGrey grey, const RowsFilled& filled, wxString& problem)
{
    try
    {
        return DecodeFile(type, path, stream, progress, jpegFlags, grey, filled, problem);
    }
    catch (const std::bad_alloc&)
    {
        problem = CouldNotLoad(path, OutOfMemoryReason());
    }
    catch (const std::system_error& error)
    {
        problem = ThreadRefusedFailure(path, error);
    }
    return nullptr;
}

}  // namespace

wxString ThreadRefusedFailure(const wxString& path, const std::system_error& error)
{
    return CouldNotLoad(path, wxString::Format("the system would not start a thread to read it (%s)",
                                               wxString::FromUTF8(error.what())));
}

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
    RouteImageLibraryMessages();
}

FREE_IMAGE_FORMAT DetectImageFileType(const wxString& path)
{
    wxFFile file;
    if (!OpenRegularFileForReading(path, file))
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
    int error = 0;
    if (!OpenRegularFileForReading(path, file, &error))
        return CouldNotLoad(path, CannotOpenReason(error));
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
    // An EXR file's header and chunk table are its own reader's to judge, as it reads them.
    if (type == FIF_EXR)
        return wxString();
    // So is a Radiance header: the image library's knows only the usual orientation, and called the seven others
    // damaged although they read.
    if (type == FIF_HDR)
    {
        const FileReading header = JudgeHdrHeader(HeadOf(file.fp()));
        if (header.plan == FileReading::Plan::Refused)
            return CouldNotLoad(path, header.reason);
        if (header.plan == FileReading::Plan::Decoded)
            return wxString();
    }
    // A TIFF is judged by the reader that reads it, never by the image library.
    if (type == FIF_TIFF)
    {
        const FileReading header = JudgeTiffHeader(file.fp());
        return header.plan == FileReading::Plan::Refused ? CouldNotLoad(path, header.reason) : wxString();
    }
    return DeclaredSizeProblem(path, type, file.fp());
}

namespace {

// LoadImageFile, with a grey float map made float RGB as it is read when `grey` asks for it.
FreeImagePtr LoadDecoded(const wxString& path, wxString* failure, ProgressSink* progress, int jpegFlags,
                         PfmGrey grey, const RowsFilled& filled = {})
{
    FreeImagePtr image;
    wxFFile file;
    FREE_IMAGE_FORMAT type = FIF_UNKNOWN;
    wxString problem = OpenImageStream(path, file, type);
    // A file that opened is of a known type.
    if (file.IsOpened())
    {
        image = DecodeTelling(type, path, file.fp(), progress, jpegFlags, grey, filled, problem);
        file.Close();
        // A decoder that ignored the size it was checked for still gives no image beyond the limits.
        if (image && problem.empty())
        {
            const wxString reason = SizeReason(FreeImage_GetWidth(image.get()), FreeImage_GetHeight(image.get()),
                                               FreeImage_GetBPP(image.get()));
            if (!reason.empty())
            {
                problem = CouldNotLoad(path, reason);
                image.reset();
            }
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

FreeImagePtr LoadImageFile(const wxString& path, wxString* failure, ProgressSink* progress, int jpegFlags,
                           const RowsFilled& filled)
{
    return LoadDecoded(path, failure, progress, jpegFlags, PfmGrey::AsFloat, filled);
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
    // The library's own scaling of 16-bit pixels, on all threads.
    case FIT_UINT16:
        return FloatRowsFrom<std::uint16_t>(source, [](std::uint16_t in, FIRGBF& out) {
            const float value = static_cast<float>(in) / 65535.0F;
            out = FIRGBF{value, value, value};
        });
    case FIT_RGB16:
        return FloatRowsFrom<FIRGB16>(source, [](const FIRGB16& in, FIRGBF& out) {
            out = FIRGBF{static_cast<float>(in.red) / 65535.0F, static_cast<float>(in.green) / 65535.0F,
                         static_cast<float>(in.blue) / 65535.0F};
        });
    case FIT_RGBA16:
        return FloatRowsFrom<FIRGBA16>(source, [](const FIRGBA16& in, FIRGBF& out) {
            out = FIRGBF{static_cast<float>(in.red) / 65535.0F, static_cast<float>(in.green) / 65535.0F,
                         static_cast<float>(in.blue) / 65535.0F};
        });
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
    FreeImagePtr floats;
    wxString problem = CouldNotLoad(path, OutOfMemoryReason());
    try
    {
        floats = ConvertToFloatRgb(image.get());
    }
    catch (const std::system_error& error)
    {
        problem = ThreadRefusedFailure(path, error);
    }
    if (!floats && failure)
        *failure = problem;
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

namespace {

// EncodeFloatFile, with memory that runs out thrown as std::bad_alloc.
bool EncodeFloatFileThrowing(FIBITMAP* floatRgb, FREE_IMAGE_FORMAT format, ByteSink& sink, ProgressSink* progress,
                             FloatSamples samples)
{
    if (!floatRgb || FreeImage_GetImageType(floatRgb) != FIT_RGBF)
        return false;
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
    return false;
}

}  // namespace

bool EncodeFloatFile(FIBITMAP* floatRgb, FREE_IMAGE_FORMAT format, ByteSink& sink, ProgressSink* progress,
                     FloatSamples samples)
{
    try
    {
        return EncodeFloatFileThrowing(floatRgb, format, sink, progress, samples);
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
    if (!known)
        return Fail(reason, "its format is not supported");
    // Where the program makes no picture, the library gave it no memory for one (a page of set creation, a
    // thumbnail): the picture's absence is no fault of its format.
    if (!image)
        return Fail(reason, "there is no picture to write: there was not enough memory to make it");

    FreeImagePtr converted;
    FIBITMAP* output = nullptr;
    try
    {
        output = PrepareForFormat(image, format, converted);
    }
    catch (const std::bad_alloc&)
    {
        output = nullptr;
    }
    // The program's own pixel types always convert, given the memory.
    if (!output)
        return Fail(reason, FreeImage_GetImageType(image) == FIT_BITMAP || IsFloatImage(image)
                                ? wxString("there is not enough memory to convert the picture")
                                : wxString("the picture's pixel type could not be converted"));

    // The float formats have encoders of our own that work on all threads and hand their bytes on as they come;
    // the rest go to the library, whose files are small enough to be held whole.
    bool encoded = false;
    try
    {
        if (IsFloatFormat(format))
            encoded = EncodeFloatFileThrowing(output, format, sink, progress, samples);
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
        return Fail(reason, "there is not enough memory to encode the picture");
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

bool SaveImage(FIBITMAP* image, const WritePlace& place, FREE_IMAGE_FORMAT format, wxString* error,
               ProgressSink* progress, FloatSamples samples)
{
    const wxString& path = place.Path();
    StreamedFile file(place);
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
