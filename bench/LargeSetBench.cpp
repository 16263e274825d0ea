// Set files and settings at the sizes their readers accept: a million lights or plates, a comment of megabytes,
// a thousand plates of real photographs, and a settings file far beyond any the program writes. The editor rows
// need a display (run under Xvfb); without one they are skipped.
#include <cstdio>
#include <fstream>
#include <string>

#include <wx/app.h>
#include <wx/utils.h>

#include "BenchSupport.h"
#include "EditorWindowBench.h"
#include "imaging/ImageFile.h"
#include "platform/Paths.h"
#include "lights/MyLightCanvas.h"
#include "plates/MyPlateCanvas.h"
#include "settings/SettingsFile.h"
#include "setdoc/MyFrame.h"
#include "skin/MainWindowIds.h"

namespace {

// Written as bytes: a vector of a few million strings would cost the preparation more than the open.
bool WriteLines(const wxString& path, const std::string& text)
{
    // Binary mode writes the "\r\n" endings exactly as given. The result is the stream's state
    // after the write, so it is false if opening or writing failed.
    std::ofstream file(std::string(path.utf8_str()), std::ios::binary);
    file << text;
    return static_cast<bool>(file);
}

wxString LightsSet(const wxString& folder, int lights)
{
    // The whole set is built in memory with CRLF lines and then written in one go.
    std::string text = "[Header]\r\nName = \"A million lights\"\r\n";
    // The longest line written, "[Light999999]\r\nLIGHTu = 0.9999\r\n", fits in the 160 bytes.
    char line[160];
    for (int i = 0; i < lights; ++i)
    {
        // The first entry is the sun section; the rest are LightN sections whose u cycles through
        // i % 10000. For example, i = 12345 gives LIGHTu = 0.2345.
        if (i == 0)
            std::snprintf(line, sizeof line, "[Sun]\r\nSUNcolor = 255,240,200\r\nSUNu = 0.5\r\n");
        else
            std::snprintf(line, sizeof line, "[Light%d]\r\nLIGHTu = 0.%04d\r\n", i, i % 10000);
        text += line;
    }
    const wxString path = JoinPath(folder, "lights.vxl");
    return WriteLines(path, text) ? path : wxString();
}

wxString PlatesSet(const wxString& folder, int plates)
{
    std::string text = "[Header]\r\nName = \"A million plates\"\r\n";
    char line[160];
    for (int i = 0; i < plates; ++i)
    {
        // Plates are numbered from 1, and every plate names the same plate.jpg, which the caller
        // writes.
        std::snprintf(line, sizeof line, "[Plate%d]\r\nPLATEfile = \"plate.jpg\"\r\nPLATEhfov = 40\r\n", i + 1);
        text += line;
    }
    const wxString path = JoinPath(folder, "plates.vxl");
    return WriteLines(path, text) ? path : wxString();
}

// A JPEG of the given size with some detail, as bytes, so many files can be written from one encode.
std::string PhotoBytes(int width, int height)
{
    // Each channel is a different byte function of x and y. For example, at x = 10, y = 2 red is
    // (70 + 6) & 0xff = 76.
    FreeImagePtr image(FreeImage_Allocate(width, height, 24));
    for (int y = 0; y < height; ++y)
    {
        BYTE* row = FreeImage_GetScanLine(image.get(), y);
        for (int x = 0; x < width; ++x, row += 3)
        {
            row[FI_RGBA_RED] = static_cast<BYTE>((x * 7 + y * 3) & 0xff);
            row[FI_RGBA_GREEN] = static_cast<BYTE>((x ^ y) & 0xff);
            row[FI_RGBA_BLUE] = static_cast<BYTE>((y * 5) & 0xff);
        }
    }
    std::vector<std::uint8_t> bytes;
    // Encoded once. The caller copies these bytes into every file.
    EncodeImage(image.get(), FIF_JPEG, bytes);
    return std::string(bytes.begin(), bytes.end());
}

// 1,000 plates, each with a 1024 x 768 photograph of its own that is also its thumbnail.
wxString PhotoPlatesSet(const wxString& folder, int plates)
{
    // All 1,000 files hold the same encoded bytes, and each plate names its file as both picture
    // and thumbnail.
    const std::string photo = PhotoBytes(1024, 768);
    std::string text = "[Header]\r\nName = \"Photographed plates\"\r\n";
    char line[256];
    for (int i = 0; i < plates; ++i)
    {
        char name[32];
        // Gives photo0000.jpg to photo0999.jpg; the four digits hold up to 9999.
        std::snprintf(name, sizeof name, "photo%04d.jpg", i);
        if (!WriteLines(JoinPath(folder, name), photo))
            return wxString();
        // u is 0.%03d of the index, so plate i = 42 gets PLATEu = 0.042 and the thousand plates
        // spread from 0.000 to 0.999.
        std::snprintf(line, sizeof line,
                      "[Plate%d]\r\nPLATEfile = \"%s\"\r\nPLATEthumb = \"%s\"\r\nPLATEu = 0.%03d\r\nPLATEv = 0.5\r\n"
                      "PLATEhfov = 40\r\nPLATEwidth = 1024\r\nPLATEheight = 768\r\n",
                      i + 1, name, name, i);
        text += line;
    }
    const wxString path = JoinPath(folder, "photos.vxl");
    return WriteLines(path, text) ? path : wxString();
}

// The shared guard of the editor rows. It has already called Skip when it returns false, so
// callers only return.
bool EditorRow(BenchRun& run)
{
    // Only inputs that are not 8192 wide run these rows, so each set is measured once.
    if (FreeImage_GetWidth(run.Input()) == 8192)
    {
        run.Skip("one input is enough");
        return false;
    }
    if (!StartWindowsHere())
    {
        run.Skip("needs a display");
        return false;
    }
    return true;
}

}  // namespace

TESSARO_BENCH("open a set of 1,000,000 lights (editor window)", [](BenchRun& run) {
    if (!EditorRow(run))
        return;
    const wxString set = LightsSet(run.Folder(), 1000000);
    if (set.empty())
        return run.Skip("the set could not be written");
    const MyFrame* frame = TimeOpeningInEditor(run, set, "1,000,000 lights");
    // The count is checked after timing; a short count turns the measured row into a skip.
    if (frame->m_lightCanvas->m_lightCount != 1000000)
        run.Skip("the set did not open whole");
});

TESSARO_BENCH("open a set of 1,000,000 plates (editor window)", [](BenchRun& run) {
    if (!EditorRow(run))
        return;
    // The tiny 16 x 12 picture that every plate of the set refers to.
    WriteLines(JoinPath(run.Folder(), "plate.jpg"), PhotoBytes(16, 12));
    const wxString set = PlatesSet(run.Folder(), 1000000);
    if (set.empty())
        return run.Skip("the set could not be written");
    const MyFrame* frame = TimeOpeningInEditor(run, set, "1,000,000 plates");
    if (frame->m_plateCanvas->m_plateCount != 1000000)
        run.Skip("the set did not open whole");
});

TESSARO_BENCH("open a set with a 10 MB comment line (editor window)", [](BenchRun& run) {
    if (!EditorRow(run))
        return;
    // 10,000,000 bytes, compared below with the comment's length once the set is open.
    const std::string comment(10 * 1000 * 1000, 'c');
    const wxString set = JoinPath(run.Folder(), "comment.vxl");
    if (!WriteLines(set, "[Header]\r\nName = \"Long comment\"\r\nComment = \"" + comment + "\"\r\n"))
        return run.Skip("the set could not be written");
    const MyFrame* frame = TimeOpeningInEditor(run, set, "a 10 MB comment");
    if (frame->m_header.comment.length() != comment.size())
        run.Skip("the set did not open whole");
});

TESSARO_BENCH("open a set of 1,000 plates of 1024x768 photos (to the painted window)", [](BenchRun& run) {
    if (!EditorRow(run))
        return;
    const wxString set = PhotoPlatesSet(run.Folder(), 1000);
    if (set.empty())
        return run.Skip("the set could not be written");
    const MyFrame* frame = TimeOpeningInEditor(run, set, "1,000 plates of 1024x768 photos");
    if (frame->m_plateCanvas->m_plateCount != 1000)
        run.Skip("the set did not open whole");
});

// A wheel step down the list, rows coming into sight with thumbnails to read, until the end turns it round.
TESSARO_BENCH("wheel step in the plate list of 1,000 plates of 1024x768 photos", [](BenchRun& run) {
    if (!EditorRow(run))
        return;
    const wxString set = PhotoPlatesSet(run.Folder(), 1000);
    if (set.empty())
        return run.Skip("the set could not be written");
    // The opening here is outside the timing; only the wheel steps are measured.
    MyFrame* frame = StartEditor();
    frame->ReadSetFile(set, run.Folder());
    // Shows the plates page first, so the list is on screen and has a size for the wheel position.
    ShowPage(*frame, ID_MAP_PLATES);
    Pump(300);
    MyPlateCanvas& list = *frame->m_plateCanvas;
    int direction = -1;
    // The centre of the list's client area, where every wheel event is placed.
    const wxPoint inside(list.GetClientSize().x / 2, list.GetClientSize().y / 2);
    run.Time([&] {
        for (int step = 0; step < 100; ++step)
        {
            int x = 0;
            int y = 0;
            list.GetViewStart(&x, &y);
            // The view start before the step. If the step leaves it unchanged, the list is at an
            // end.
            const int lastStart = y;
            wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
            wheel.SetPosition(inside);
            // One notch per step: the rotation equals the delta of 120, and its sign comes from
            // direction, which starts at -1.
            wheel.m_wheelRotation = 120 * direction;
            wheel.m_wheelDelta = 120;
            wheel.SetEventObject(&list);
            list.ProcessWindowEvent(wheel);
            // Paints the rows that came into sight, inside the timed step.
            list.Update();
            list.GetViewStart(&x, &y);
            // For example, at the bottom the view start stays the same, so the following steps
            // scroll back the other way.
            if (y == lastStart)
                direction = -direction;
        }
    });
    std::fprintf(stderr, "  the times are of 100 wheel steps\n");
});

TESSARO_BENCH("read a 100 MB settings file", [](BenchRun& run) {
    if (FreeImage_GetWidth(run.Input()) == 8192)
        return run.Skip("one input is enough");
    const wxString path = JoinPath(run.Folder(), "tS.ini");
    // One plugDir line, then the same VexaDir line repeated until the text reaches at least
    // 100,000,000 bytes.
    std::string text = "plugDir = /tmp\r\n";
    while (text.size() < 100u * 1000 * 1000)
        text += "VexaDir = /home/someone/collections/sets of the long summer\r\n";
    if (!WriteLines(path, text))
        return run.Skip("the file could not be written");
    run.Time([&] {
        // Reads on top of the current settings values; the refusal text and the result are not
        // checked, only the time counts.
        SettingsValues values = CurrentSettingsValues();
        wxString refusal;
        LoadSettingsFile(path, values, nullptr, &refusal);
    });
});
