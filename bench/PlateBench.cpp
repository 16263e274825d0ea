// Background plates from real-sized photographs: the import of a camera JPEG, and a set of many plates with
// photographs of their own.
#include <cstdio>

#include <wx/app.h>
#include <wx/utils.h>

#include "BenchSupport.h"
#include "EditorWindowBench.h"
#include "imaging/ImageFile.h"
#include "imaging/DisplayBitmap.h"
#include "platform/Paths.h"
#include "platform/SafeFile.h"
#include "plates/PlateImportRules.h"
#include "setdoc/MyFrame.h"

namespace {

// A camera-sized JPEG (45 megapixels) with some detail, so the decoder has real work.
wxString CameraJpeg(const wxString& folder)
{
    // 8256 x 5504 is 45,441,024 pixels.
    const int width = 8256;
    const int height = 5504;
    FreeImagePtr image(FreeImage_Allocate(width, height, 24));
    for (int y = 0; y < height; ++y)
    {
        BYTE* line = FreeImage_GetScanLine(image.get(), y);
        // The image is 24 bits per pixel, so each pixel takes three bytes.
        for (int x = 0; x < width; ++x, line += 3)
        {
            // Each channel varies from pixel to pixel, which gives the JPEG encoder detail to
            // keep. For example, at x 1, y 2: red 13, green 3, blue 10.
            line[FI_RGBA_RED] = static_cast<BYTE>((x * 7 + y * 3) & 0xff);
            line[FI_RGBA_GREEN] = static_cast<BYTE>((x ^ y) & 0xff);
            line[FI_RGBA_BLUE] = static_cast<BYTE>((y * 5) & 0xff);
        }
    }
    const wxString path = JoinPath(folder, "camera.jpg");
    SaveImage(image.get(), path, FIF_JPEG);
    return path;
}

}  // namespace

// What the import does before its dialog shows: the photograph decoded, its previews and thumbnail made.
TESSARO_BENCH("plate import of a 45-megapixel JPEG, full decode", [](BenchRun& run) {
    // The photograph is built here, not taken from the input, so the 8192-wide input is skipped.
    if (FreeImage_GetWidth(run.Input()) == 8192)
        return run.Skip("one input is enough");
    const wxString path = CameraJpeg(run.Folder());
    run.Time([&] {
        // The whole 45-megapixel picture is decoded, and both the preview and the thumbnail are
        // made from it.
        FreeImagePtr image = LoadImageFile(path);
        FreeImagePtr preview = MakePlatePreviewPicture(image.get());
        FreeImagePtr thumb = MakeSquareThumbnail(image.get(), kPlateThumbSide);
    });
});

// The second name must match the first bench's name exactly, since this timing is held against it.
TESSARO_BENCH_VS("plate import of a 45-megapixel JPEG, decoded at the size it needs",
                 "plate import of a 45-megapixel JPEG, full decode", [](BenchRun& run) {
    if (FreeImage_GetWidth(run.Input()) == 8192)
        return run.Skip("one input is enough");
    const wxString path = CameraJpeg(run.Folder());
    run.Time([&] {
        // The preview width is passed to the load, and the preview and thumbnail are made from the
        // photo it returns.
        PlatePhoto photo = LoadPlatePhoto(path, kPlatePreviewWidth);
        FreeImagePtr preview = MakePlatePreviewPicture(photo.image.get());
        FreeImagePtr thumb = MakeSquareThumbnail(photo.image.get(), kPlateThumbSide);
    });
});

TESSARO_BENCH("open a set of 1,000 plates with 1,000 different 64x48 photos (editor window)", [](BenchRun& run) {
    if (FreeImage_GetWidth(run.Input()) == 8192)
        return run.Skip("one input is enough");
    if (!StartWindowsHere())
        return run.Skip("needs a display");
    std::vector<wxString> lines = {"[Header]", "Name = \"Plates\""};
    for (int i = 0; i < 1000; ++i)
    {
        FreeImagePtr photo(FreeImage_Allocate(64, 48, 24));
        // A different colour each, so no two files hold the same bytes.
        for (int y = 0; y < 48; ++y)
        {
            BYTE* line = FreeImage_GetScanLine(photo.get(), y);
            for (int x = 0; x < 64; ++x, line += 3)
            {
                // Red holds i's low byte and green starts at (i >> 8) * 60, which is at most 180,
                // plus x below 64, so green never wraps. For example, i 300 gives red 44 and green
                // 60 + x; no two i share both.
                line[FI_RGBA_RED] = static_cast<BYTE>(i & 0xff);
                line[FI_RGBA_GREEN] = static_cast<BYTE>((i >> 8) * 60 + x);
                line[FI_RGBA_BLUE] = static_cast<BYTE>(y * 5);
            }
        }
        // The names run from p0000.jpg to p0999.jpg, and the plate sections are numbered from 1.
        const wxString name = wxString::Format("p%04d.jpg", i);
        SaveImage(photo.get(), JoinPath(run.Folder(), name), FIF_JPEG);
        lines.push_back(wxString::Format("[Plate%d]", i + 1));
        lines.push_back("PLATEfile = \"" + name + "\"");
        lines.push_back("PLATEthumb = \"" + name + "\"");
        lines.push_back("PLATEhfov  = 40.000000");
        lines.push_back("PLATEwidth = 64");
        lines.push_back("PLATEheight = 48");
    }
    const wxString set = JoinPath(run.Folder(), "plates.vxl");
    // The set file is written with CRLF line endings.
    WriteTextFileCrlf(set, lines);
    TimeOpeningInEditor(run, set, "1,000 plates of their own photos");
});
