// Opening big sets in the running editor: many plates naming one picture, and many lights and plates at once with
// a page switch. These need a display (run under Xvfb); without one they are skipped.
#include <cstdio>

#include <wx/app.h>
#include <wx/utils.h>

#include "BenchSupport.h"
#include "EditorWindowBench.h"
#include "imaging/ImageFile.h"
#include "platform/Paths.h"
#include "platform/SafeFile.h"
#include "setdoc/MyFrame.h"
#include "skin/MainWindowIds.h"

namespace {

// A small JPEG, as a photographed plate's stand-in.
wxString SmallJpeg(const wxString& folder)
{
    // The picture is 16 x 12 at 24 bits, saved with the contents it was allocated with.
    FreeImagePtr image(FreeImage_Allocate(16, 12, 24));
    const wxString path = JoinPath(folder, "plate.jpg");
    SaveImage(image.get(), path, FIF_JPEG);
    return path;
}

wxString WriteSet(const wxString& folder, int lights, int plates)
{
    std::vector<wxString> lines = {"[Header]", "Name = \"Big\""};
    for (int i = 0; i < lights; ++i)
    {
        // Light 0 becomes the [Sun] section with SUN keys; the others are [Light1] onward with
        // LIGHT keys.
        lines.push_back(i == 0 ? wxString("[Sun]") : wxString::Format("[Light%d]", i));
        lines.push_back(i == 0 ? wxString("SUNcolor = 255,240,200") : wxString("LIGHTcolor = 10,20,30"));
        // The u value is i modulo 10,000 as four digits, so light 37 gets "LIGHTu = 0.0037". With
        // 10,000 lights, no two values repeat.
        lines.push_back(wxString::Format("%s = 0.%04d", i == 0 ? "SUNu" : "LIGHTu", i % 10000));
    }
    for (int i = 0; i < plates; ++i)
    {
        lines.push_back(wxString::Format("[Plate%d]", i + 1));
        // Every plate names the same file, plate.jpg.
        lines.push_back("PLATEfile = \"plate.jpg\"");
        lines.push_back("PLATEthumb = \"plate.jpg\"");
        lines.push_back("PLATEhfov  = 40.000000");
    }
    const wxString path = JoinPath(folder, "big.vxl");
    WriteTextFileCrlf(path, lines);
    return path;
}

}  // namespace

TESSARO_BENCH("open a set of 1,000 plates naming one file (editor window)", [](BenchRun& run) {
    if (FreeImage_GetWidth(run.Input()) == 8192)
        return run.Skip("one input is enough");
    if (!StartWindowsHere())
        return run.Skip("needs a display");
    // The plate picture is written before the set, so its file exists when the plates are read.
    SmallJpeg(run.Folder());
    const wxString set = WriteSet(run.Folder(), 0, 1000);
    TimeOpeningInEditor(run, set, "1,000 plates");
});

TESSARO_BENCH("page switch with 10,000 lights and 10,000 plates (editor window)", [](BenchRun& run) {
    if (FreeImage_GetWidth(run.Input()) == 8192)
        return run.Skip("one input is enough");
    if (!StartWindowsHere())
        return run.Skip("needs a display");
    SmallJpeg(run.Folder());
    const wxString set = WriteSet(run.Folder(), 10000, 10000);
    MyFrame* frame = StartEditor();
    // The editor starts before the clock, so its start-up is left out of the printed opening time.
    Pump(200);
    // The opening is timed by wall clock only to print it; run.Time measures just the page
    // switches below.
    const wxLongLong start = wxGetLocalTimeMillis();
    frame->ReadSetFile(set, run.Folder());
    frame->Update();
    wxYield();
    std::fprintf(stderr, "  10,000 lights and plates: opened in %.2f s\n",
                 (wxGetLocalTimeMillis() - start).ToDouble() / 1000.0);
    const int pages[] = {ID_MAP_BACKGROUND, ID_MAP_ENVIRONMENT, ID_MAP_PLATES, ID_MAP_REFLECTION, ID_MAP_ICON};
    size_t next = 0;
    // `next` cycles through the five pages, so each timed call shows a different page from the one
    // before it.
    run.Time([&] { ShowPage(*frame, pages[next++ % std::size(pages)]); });
});
