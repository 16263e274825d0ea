// Photographs for the plate tests, made in code: flat-coloured pictures, optionally with an EXIF block that gives
// a 35-mm focal length.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "imaging/ImageFile.h"
#include "plates/MyPlateImportDialog.h"
#include "support/TestSupport.h"

namespace platefixtures {

// A 24-bit picture of one colour.
inline FreeImagePtr SolidBytes(int width, int height, int r, int g, int b)
{
    FreeImagePtr image(FreeImage_Allocate(width, height, 24));
    for (int y = 0; y < height; ++y)
    {
        BYTE* line = FreeImage_GetScanLine(image.get(), y);
        for (int x = 0; x < width; ++x, line += 3)
        {
            line[FI_RGBA_RED] = static_cast<BYTE>(r);
            line[FI_RGBA_GREEN] = static_cast<BYTE>(g);
            line[FI_RGBA_BLUE] = static_cast<BYTE>(b);
        }
    }
    return image;
}

// The APP1 block of a camera that records `focal` as its 35-mm focal length: "Exif", a little-endian TIFF header,
// IFD0 pointing to the EXIF IFD, and there one FocalLengthIn35mmFilm (0xA405, SHORT). An orientation above 0
// goes into IFD0 as its Orientation (0x0112) tag, a SHORT or, as some writers store it, a LONG.
inline std::vector<std::uint8_t> ExifWithFocal(int focal, int orientation = 0, bool orientationAsLong = false)
{
    std::vector<std::uint8_t> bytes = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0};
    auto put16 = [&](int value) {
        bytes.push_back(static_cast<std::uint8_t>(value & 0xff));
        bytes.push_back(static_cast<std::uint8_t>((value >> 8) & 0xff));
    };
    auto put32 = [&](int value) {
        put16(value & 0xffff);
        put16((value >> 16) & 0xffff);
    };
    // IFD0 at 8: the orientation when given, then the EXIF IFD's offset (8 + 2 + 12 per entry + 4).
    const int entries = orientation > 0 ? 2 : 1;
    put16(entries);
    if (orientation > 0)
    {
        if (orientationAsLong)
            put16(0x0112), put16(4), put32(1), put32(orientation);
        else
            put16(0x0112), put16(3), put32(1), put16(orientation), put16(0);
    }
    put16(0x8769), put16(4), put32(1), put32(8 + 2 + 12 * entries + 4);
    put32(0);
    // The EXIF IFD.
    put16(1);
    put16(0xA405), put16(3), put32(1), put16(focal), put16(0);
    put32(0);
    return bytes;
}

// Writes a picture in a format; a focal length above 0 (and an orientation above 0) go into its EXIF.
inline void WritePicture(const wxString& path, FIBITMAP* image, FREE_IMAGE_FORMAT format, int focal = 0,
                         int orientation = 0, bool orientationAsLong = false)
{
    if (focal > 0)
    {
        std::vector<std::uint8_t> exif = ExifWithFocal(focal, orientation, orientationAsLong);
        FITAG* tag = FreeImage_CreateTag();
        FreeImage_SetTagKey(tag, "ExifRaw");
        FreeImage_SetTagLength(tag, static_cast<DWORD>(exif.size()));
        FreeImage_SetTagCount(tag, static_cast<DWORD>(exif.size()));
        FreeImage_SetTagType(tag, FIDT_BYTE);
        FreeImage_SetTagValue(tag, exif.data());
        FreeImage_SetMetadata(FIMD_EXIF_RAW, image, "ExifRaw", tag);
        FreeImage_DeleteTag(tag);
    }
    // Encoded in memory and written by the test itself, so the metadata goes along unchanged.
    FIMEMORY* memory = FreeImage_OpenMemory();
    ASSERT_TRUE(FreeImage_SaveToMemory(format, image, memory, 0));
    BYTE* data = nullptr;
    DWORD size = 0;
    FreeImage_AcquireMemory(memory, &data, &size);
    WriteFileBytes(path, std::string(reinterpret_cast<const char*>(data), size));
    FreeImage_CloseMemory(memory);
}

// Writes a JPEG (or, without a focal length, any format) of one colour; a focal length above 0 goes into its EXIF.
inline void WritePhoto(const wxString& path, int width, int height, int focal = 0,
                       FREE_IMAGE_FORMAT format = FIF_JPEG, int r = 200, int g = 40, int b = 30,
                       int orientation = 0)
{
    InitImageLibrary();
    FreeImagePtr image = SolidBytes(width, height, r, g, b);
    WritePicture(path, image.get(), format, focal, orientation);
}

// A camera's portrait photograph as it stores it: `width` x `height` on its side, tagged "rotate 90 clockwise"
// (orientation 6), red in its left half and blue in its right, so the upright picture is red on top.
inline void WriteSidewaysPhoto(const wxString& path, int width, int height, int focal)
{
    InitImageLibrary();
    FreeImagePtr image = SolidBytes(width, height, 0, 0, 255);
    for (int y = 0; y < height; ++y)
    {
        BYTE* line = FreeImage_GetScanLine(image.get(), y);
        for (int x = 0; x < width / 2; ++x, line += 3)
        {
            line[FI_RGBA_RED] = 255;
            line[FI_RGBA_BLUE] = 0;
        }
    }
    WritePicture(path, image.get(), FIF_JPEG, focal, 6);
}

// An uncompressed RGB TIFF of `width` x `height` stored pixels, red in its left half and blue in its right with a
// green 16 x 16 corner where its first row and column meet (so a mirrored picture shows), whose
// own Orientation tag (0x0112) holds `orientation` and whose EXIF IFD gives `focal` as the 35-mm focal length: the
// way a scanner or a raw converter writes a turned photograph. `ycbcr` stores the pixels as YCbCr, which the image
// library decodes another way than RGB.
inline void WriteTurnedTiff(const wxString& path, int width, int height, int orientation, int focal,
                            bool ycbcr = false)
{
    std::string tiff = "II*";
    tiff += '\0';
    auto put16 = [&](std::uint32_t v) {
        tiff += static_cast<char>(v & 0xff);
        tiff += static_cast<char>((v >> 8) & 0xff);
    };
    auto put32 = [&](std::uint32_t v) {
        put16(v & 0xffff);
        put16(v >> 16);
    };
    auto entry = [&](int tag, int type, std::uint32_t count, std::uint32_t value) {
        put16(tag), put16(type), put32(count);
        type == 3 && count == 1 ? (put16(value), put16(0)) : put32(value);
    };
    const std::uint32_t entries = ycbcr ? 13 : 12;
    const std::uint32_t exifIfd = 8 + 2 + 12 * entries + 4;
    const std::uint32_t bitsAt = exifIfd + 2 + 12 + 4;
    const std::uint32_t pixelsAt = bitsAt + 6;
    const std::uint32_t bytes = static_cast<std::uint32_t>(width * height * 3);
    put32(8);
    put16(entries);
    entry(256, 4, 1, static_cast<std::uint32_t>(width));
    entry(257, 4, 1, static_cast<std::uint32_t>(height));
    entry(258, 3, 3, bitsAt);
    entry(259, 3, 1, 1);  // no compression
    entry(262, 3, 1, ycbcr ? 6 : 2);
    entry(273, 4, 1, pixelsAt);
    entry(274, 3, 1, static_cast<std::uint32_t>(orientation));
    entry(277, 3, 1, 3);
    entry(278, 4, 1, static_cast<std::uint32_t>(height));
    entry(279, 4, 1, bytes);
    entry(284, 3, 1, 1);  // interleaved
    if (ycbcr)
        entry(530, 3, 2, 1 | (1 << 16));  // no subsampling
    entry(0x8769, 4, 1, exifIfd);
    put32(0);
    put16(1);
    entry(0xA405, 3, 1, static_cast<std::uint32_t>(focal));
    put32(0);
    put16(8), put16(8), put16(8);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const int colour = x < 16 && y < 16 ? 1 : x < width / 2 ? 0 : 2;  // red, green, blue
            static const char* const kRgb[3] = {"\xff\0\0", "\0\xff\0", "\0\0\xff"};
            static const char* const kYCbCr[3] = {"\x4c\x55\xff", "\x96\x2c\x15", "\x1d\xff\x6b"};
            tiff.append(ycbcr ? kYCbCr[colour] : kRgb[colour], 3);
        }
    WriteFileBytes(path, tiff);
}

// The goexif package's sample photograph (tools/setup.sh installs it).
inline const char* const kGoexifSample = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/sample1.jpg";

// The "Import Plate" dialog as the plates page opens it, with the photo loaded; not shown yet.
inline MyPlateImportDialog* OpenImportDialog(wxWindow* parent, const wxString& photo, const wxString& setFolder)
{
    auto* dialog = new MyPlateImportDialog(parent, wxID_ANY, "Import Plate", wxDefaultPosition, wxSize(520, 600),
                                           wxDEFAULT_DIALOG_STYLE, "Import Plate");
    dialog->m_setFolder = setFolder;
    dialog->m_platePath = photo;
    dialog->ChoosePlateFile();
    return dialog;
}

}  // namespace platefixtures
