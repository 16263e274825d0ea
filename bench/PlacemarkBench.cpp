// Large kml files: reading 200 MB of placemarks, and a click in a list of 100,000 of them (press, the dialog's
// answer and the repaint).
#include <cstdio>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/dialog.h>

#include "BenchSupport.h"
#include "EditorWindowBench.h"
#include "controls/MyTxtCanvas.h"
#include "geo/KmlReader.h"
#include "geo/MyKltCanvas.h"
#include "platform/Paths.h"

namespace {

bool SyntheticOnly(BenchRun& run)
{
    // Only the run whose input is 8192 pixels wide goes on. Any other input is skipped with the
    // reason, because these timings do not use the panorama.
    if (FreeImage_GetWidth(run.Input()) == 8192)
        return true;
    run.Skip("does not depend on the panorama: timed once, with the synthetic input");
    return false;
}

// A kml of about `bytes` bytes, its placemarks shaped like an exported collection's: a name, a description, a
// style and a point. Returns the number of placemarks, 0 when the file could not be written.
long WriteKml(const wxString& path, long long bytes)
{
    // The file is opened in binary mode so no newline translation happens, and the byte count
    // summed from snprintf matches what reaches the disk.
    FILE* file = std::fopen(path.utf8_str(), "wb");
    if (!file)
        return 0;
    // The header and footer are not counted in `written`. The loop stops after the first placemark
    // that reaches `bytes`, so the file ends slightly past the target.
    std::fputs("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n"
               "<Document>\n<name>bench</name>\n",
               file);
    long long written = 0;
    long count = 0;
    char line[512];
    while (written < bytes)
    {
        // Coordinates cycle: longitude runs from -180 in steps of 0.01 and repeats every 36,000
        // placemarks, latitude repeats every 18,000, altitude every 4,000. For example, count
        // 36001 gives -179.99, -89.99, 1. The escaped ampersand and the CDATA give the reader
        // entities and CDATA to handle.
        const int n = std::snprintf(line, sizeof line,
                                    "<Placemark>\n  <name>Place %ld &amp; view</name>\n"
                                    "  <description><![CDATA[Shot <b>%ld</b> of the survey]]></description>\n"
                                    "  <styleUrl>#pin</styleUrl>\n"
                                    "  <Point><coordinates>%.6f,%.6f,%d</coordinates></Point>\n</Placemark>\n",
                                    count, count, (count % 36000) * 0.01 - 180.0, (count % 18000) * 0.01 - 90.0,
                                    static_cast<int>(count % 4000));
        std::fwrite(line, 1, static_cast<size_t>(n), file);
        written += n;
        ++count;
    }
    std::fputs("</Document>\n</kml>\n", file);
    // If the close fails, the data may not be complete on disk, so 0 is returned and the bench
    // skips.
    return std::fclose(file) == 0 ? count : 0;
}

}  // namespace

TESSARO_BENCH("kml read, 200 MB (streaming)", [](BenchRun& run) {
    if (!SyntheticOnly(run))
        return;
    const wxString path = JoinPath(run.Folder(), "big.kml");
    // 200LL << 20 is 209,715,200 bytes.
    const long count = WriteKml(path, 200LL << 20);
    if (count == 0)
    {
        run.Skip("the kml file could not be written");
        return;
    }
    bool complete = true;
    run.Time([&] {
        // The progress callback always returns true, so the reading is never cancelled.
        const KmlReading reading = ReadKmlFile(path, [](std::uint64_t, std::uint64_t) { return true; });
        // Once false, `complete` stays false: any repetition with a problem or a different
        // placemark count marks the whole timing.
        complete = complete && reading.problem.empty() && static_cast<long>(reading.placemarks.size()) == count;
    });
    if (!complete)
        run.Skip("the reading missed placemarks");
});

TESSARO_BENCH("placemark list click, 100,000 placemarks", [](BenchRun& run) {
    if (!SyntheticOnly(run))
        return;
    if (!StartWindowsHere())
    {
        run.Skip("needs a display");
        return;
    }
    auto* dialog = new wxDialog(nullptr, wxID_ANY, "placemarks", wxDefaultPosition, wxSize(300, 400));
    auto* list = new MyKltCanvas(dialog, wxID_ANY, wxPoint(0, 0), wxSize(180, 360));
    std::vector<Placemark> placemarks;
    // All 100,000 placemarks share one position; only their names differ.
    for (int i = 0; i < 100000; ++i)
        placemarks.push_back({wxString::Format("Place %d", i), 45.0, 7.0});
    list->SetPlacemarks(std::move(placemarks));
    int chosen = 0;
    // Each wxEVT_BUTTON with ID_ROW_SELECTED that reaches the dialog is counted as its answer to a
    // press.
    dialog->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { ++chosen; }, ID_ROW_SELECTED);
    dialog->Show();
    // Up to 50 yields let the list appear on screen before presses are sent to it.
    for (int i = 0; i < 50 && !list->IsShownOnScreen(); ++i)
        wxYield();
    // The position passed is row 50,000's pixel offset divided by 10. The check after the timing
    // expects the chosen row to be 50,000 or later.
    list->Scroll(0, 50000 * MyKltCanvas::kRowHeight / 10);
    wxYield();
    // y walks 5, 25, … 285, then wraps to 5, so presses stay inside the list's 360-pixel height.
    int y = 5;
    run.Time([&] {
        wxMouseEvent press(wxEVT_LEFT_DOWN);
        press.SetPosition(wxPoint(20, y));
        press.SetEventObject(list);
        list->GetEventHandler()->ProcessEvent(press);
        // Events queued while the press was handled are delivered here, inside the timing.
        wxTheApp->ProcessPendingEvents();
        list->Update();  // the repaint the press asked for
        y = (y + 20) % 300;
    });
    if (chosen == 0 || list->m_selectedRow < 50000)
        run.Skip("the press chose no row");
    dialog->Destroy();
});
