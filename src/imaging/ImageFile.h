// The one way images enter and leave the program: through wxFFile handles and the image library's callbacks
// (so any UTF-8 file name works), with the file type taken from the contents, never the extension.
#pragma once

#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

#include <wx/string.h>

#include "imaging/FileReading.h"
#include "imaging/Progress.h"
#include "platform/FreeImageHandle.h"
#include "platform/SafeFile.h"

// The library's input/output callbacks over a C stream; filled once before any image is touched.
extern FreeImageIO FreeImageIoProcs;
unsigned DLL_CALLCONV FreeImageReadProc(void* buffer, unsigned size, unsigned count, fi_handle handle);
unsigned DLL_CALLCONV FreeImageWriteProc(void* buffer, unsigned size, unsigned count, fi_handle handle);
int DLL_CALLCONV FreeImageSeekProc(fi_handle handle, long offset, int origin);
long DLL_CALLCONV FreeImageTellProc(fi_handle handle);

// Fills FreeImageIoProcs, initialises the library and routes its messages to the log. Safe to call twice.
void InitImageLibrary();

// The path of the image most recently loaded or saved by the loaders that keep it.
extern wxString LastImagePath;

// Largest width or height, and largest pixel count, the program accepts before allocating an image.
inline constexpr int kMaxImageSide = 65536;
inline constexpr long long kMaxImagePixels = 1LL << 28;  // 16384 x 16384

// The largest decoded image, in bytes, the loader allocates: half the machine's physical memory. A test may set
// another limit; 0 restores the machine's.
unsigned long long DecodedImageByteLimit();
void SetDecodedImageByteLimit(unsigned long long bytes);

// Loads an image file as the library decodes it (no conversion). No image for a missing, unknown, corrupt,
// incomplete or oversized file, or when memory runs out; then *failure (when given) holds one sentence naming the
// file and the reason, fit to show the user as it is. The type comes from the contents; OpenEXR, Radiance and PFM
// files go to readers of their own, which decide how they are read, the rest to the image library. The size the
// header declares is checked before any pixel is allocated, and a picture the decoder made while warning that
// data were lost (a cut or corrupt JPEG) is refused as damaged. Decoders that work in chunks report to `progress`.
// `jpegFlags` go to the library's decoder when the file is a JPEG (its EXIF rotation, and a requested size in the
// upper 16 bits, which the decoder meets by scaling while it decodes); other types decode as always. `filled`
// goes to the readers that tell of their rows as they fill them (see RowsFilled).
FreeImagePtr LoadImageFile(const wxString& path, wxString* failure = nullptr, ProgressSink* progress = nullptr,
                           int jpegFlags = 0, const RowsFilled& filled = {});

// The failure of a picture's load when the system would not start a thread for the work on it, one sentence
// naming the file, as LoadImageFile gives its failures.
wxString ThreadRefusedFailure(const wxString& path, const std::system_error& error);

// Why LoadImageFile would give no image, as far as the file's header tells without decoding any pixel (a missing
// file, an unknown type, a damaged or oversized header); empty when the header is sound.
wxString ImageHeaderProblem(const wxString& path);

// The type the library recognises in the file's contents, FIF_UNKNOWN when none (or no file).
FREE_IMAGE_FORMAT DetectImageFileType(const wxString& path);

// Loads any image file as a floating-point RGB image (three floats per pixel, bottom row first).
// The same failures as LoadImageFile, with their reason in *failure.
FreeImagePtr LoadFloatImage(const wxString& path, wxString* failure = nullptr, ProgressSink* progress = nullptr);

// A new float RGB image from an image of any other type. Float inputs keep every value as it is, above 1,
// negative, NaN or infinite (alpha dropped, grey copied to all three channels; doubles beyond the float range
// saturate); the library converts the integer types. No image when the type has no RGB form.
FreeImagePtr ConvertToFloatRgb(FIBITMAP* source);

// A float RGB image for read-only use: the source itself when it already is one, else a converted copy held
// in `converted`.
FIBITMAP* AsFloatRgb(FIBITMAP* source, FreeImagePtr& converted);

// A new float RGB image with the source's pixels, for a result the caller owns apart from the source.
FreeImagePtr FloatRgbCopy(FIBITMAP* source);

// FreeImage_Clone, with the rows of a float, 24- or 32-bit image copied on all threads onto fresh pages: the same
// pixels, resolution, metadata, colour profile and background colour. Palette images go to the library's clone.
FreeImagePtr CopyImage(FIBITMAP* image);

// What the library's conversions and rescales carry from an image to the image made from it: its resolution
// and metadata.
void CopyResolutionAndMetadata(FIBITMAP* from, FIBITMAP* to);

// Extension (no dot) for an output format index; empty for an index outside the table.
wxString LdrFormatExtension(int index);
wxString HdrFormatExtension(int index);
// The library format names for the same indexes ("jpeg" and "hdr" for an index outside the table).
const char* LdrFormatName(int index);
const char* HdrFormatName(int index);
// A format drop-down's item: the image library's description and extensions of a format name, as
// "description (extensions)".
wxString FormatItemText(const char* formatName);

// How EXR stores float pixels. Fitted: half floats when every finite value lies within the half range, 32-bit
// floats when any lies beyond it, so no finite value is ever written as infinity. Full: always 32-bit floats, for
// files whose pixels must come back bit for bit. HDR and PFM store the same either way.
enum class FloatSamples
{
    Fitted,
    Full,
};

// The bytes SaveImage writes for a float RGB image as HDR, EXR (PIZ, scanlines, samples as `samples` says) or
// PFM; false for another format or type, or when memory runs out.
bool EncodeFloatFile(FIBITMAP* floatRgb, FREE_IMAGE_FORMAT format, std::vector<std::uint8_t>& bytes,
                     ProgressSink* progress = nullptr, FloatSamples samples = FloatSamples::Fitted);
bool EncodeFloatFile(FIBITMAP* floatRgb, FREE_IMAGE_FORMAT format, ByteSink& sink, ProgressSink* progress = nullptr,
                     FloatSamples samples = FloatSamples::Fitted);

// Writes the image at the deepest depth the format takes: jpeg 24 bits; png, TARGA and tiff 24 bits for
// 24-bit input, else 32 bits with every alpha 255; hdr, EXR and pfm as float RGB. Float input to an 8-bit
// format goes through the straight tone operator first. The file is written through the safe writer as it is
// encoded: on any failure the old file stays and the result is false (with one message in *error).
// HDR, EXR (PIZ) and PFM are encoded on all threads and report to `progress`.
bool SaveImage(FIBITMAP* image, const WritePlace& place, FREE_IMAGE_FORMAT format, wxString* error = nullptr,
               ProgressSink* progress = nullptr, FloatSamples samples = FloatSamples::Fitted);
// The bytes SaveImage writes, prepared the same way, for a caller that writes several files at once. False with no
// bytes when there is no image, the format is not supported, memory runs out or the library cannot convert or
// encode it; *reason (when given) then says which, as a phrase for a message.
bool EncodeImage(FIBITMAP* image, FREE_IMAGE_FORMAT format, std::vector<std::uint8_t>& bytes,
                 wxString* reason = nullptr, ProgressSink* progress = nullptr,
                 FloatSamples samples = FloatSamples::Fitted);
// The same bytes laid down in `sink` as they are produced (a streamed file holds only a bounded buffer beside the
// image); the sink's own failure also makes the result false.
bool EncodeImage(FIBITMAP* image, FREE_IMAGE_FORMAT format, ByteSink& sink, wxString* reason = nullptr,
                 ProgressSink* progress = nullptr, FloatSamples samples = FloatSamples::Fitted);
