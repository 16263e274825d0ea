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
// goes into IFD0 as its Orientation (0x0112, SHORT) tag.
inline std::vector<std::uint8_t> ExifWithFocal(int focal, int orientation = 0)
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
        put16(0x0112), put16(3), put32(1), put16(orientation), put16(0);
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
                         int orientation = 0)
{
    if (focal > 0)
    {
        std::vector<std::uint8_t> exif = ExifWithFocal(focal, orientation);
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
