// What the editor costs while the user only moves the mouse over a large set: a motion event and the idle event
// after it, on a set of 3,000 lights; against it, a key press, after which the title's mark is worked out again
// (what every idle event cost before), on that set and on one of 500,000 lights; and a keystroke in the Name
// field of a set whose name is 5 MB, and in the Author field of one whose comment is 10 MB. These need a display
// (run under Xvfb); without one they are skipped.
#include <vector>

#include <wx/app.h>
#include <wx/textctrl.h>

#include "BenchSupport.h"
#include "EditorWindowBench.h"
#include "platform/Paths.h"
#include "platform/SafeFile.h"
#include "setdoc/MyFrame.h"

namespace {

wxString WriteLightSet(const wxString& folder, int lights)
{
    std::vector<wxString> lines = {"[Header]", "Name = \"Many lights\""};
    for (int i = 0; i < lights; ++i)
    {
        lines.push_back(i == 0 ? wxString("[Sun]") : wxString::Format("[Light%d]", i));
        lines.push_back(i == 0 ? wxString("SUNcolor = 255,240,200") : wxString("LIGHTcolor = 10,20,30"));
        lines.push_back(wxString::Format("%s = 0.%04d", i == 0 ? "SUNu" : "LIGHTu", i % 10000));
        lines.push_back(wxString::Format("%s = 0.%04d", i == 0 ? "SUNv" : "LIGHTv", (i * 7) % 10000));
    }
    const wxString path = JoinPath(folder, "lights.vxl");
    WriteTextFileCrlf(path, lines);
    return path;
}

const char* const kKeysOnLights = "title mark: 100 key presses with their idle events on a 3,000-light set";

// The editor with the set open, settled.
MyFrame* OpenInEditor(BenchRun& run, const wxString& set)
{
    MyFrame* frame = StartEditor();
    Pump(200);
    frame->ReadSetFile(set, run.Folder());
    Pump(200);
    return frame;
}

void Idle(MyFrame* frame)
{
    wxIdleEvent idle;
    idle.SetEventObject(frame);
    frame->ProcessWindowEvent(idle);
}

// A keystroke as the window sees one: the text it adds, the key's release, and the idle event after them.
void Keystroke(MyFrame* frame, wxTextCtrl* field, const wxString& text)
{
    field->SetInsertionPointEnd();
    field->WriteText(text);
    wxKeyEvent key(wxEVT_KEY_UP);
    key.SetEventObject(field);
    field->ProcessWindowEvent(key);
    Idle(frame);
}

// One keystroke at a time in a field of the header of a set with the lines given.
void TimeKeystrokes(BenchRun& run, const std::vector<wxString>& setLines, wxTextCtrl* MyFrame::*field)
{
    if (FreeImage_GetWidth(run.Input()) == 8192)
        return run.Skip("one input is enough");
    if (!StartWindowsHere())
        return run.Skip("needs a display");
    const wxString path = JoinPath(run.Folder(), "long text.vxl");
    WriteTextFileCrlf(path, setLines);
    MyFrame* frame = OpenInEditor(run, path);
    int typed = 0;
    run.Time([&] { Keystroke(frame, frame->*field, typed++ % 2 == 0 ? "x" : "y"); });
}

void TimeKeysOnLights(BenchRun& run, int lights)
{
    if (FreeImage_GetWidth(run.Input()) == 8192)
        return run.Skip("one input is enough");
    if (!StartWindowsHere())
        return run.Skip("needs a display");
    MyFrame* frame = OpenInEditor(run, WriteLightSet(run.Folder(), lights));
    run.Time([&] {
        for (int i = 0; i < 100; ++i)
        {
            wxKeyEvent key(wxEVT_KEY_UP);
            key.SetEventObject(frame);
            frame->ProcessWindowEvent(key);
            Idle(frame);
        }
    });
}

}  // namespace

TESSARO_BENCH(kKeysOnLights, [](BenchRun& run) { TimeKeysOnLights(run, 3000); });

// The same on a set 170 times as large: the mark's comparison must not grow with the set as writing its text did.
TESSARO_BENCH("title mark: 100 key presses with their idle events on a 500,000-light set",
              [](BenchRun& run) { TimeKeysOnLights(run, 500000); });

TESSARO_BENCH("title mark: one keystroke in the Name field of a set whose name is 5 MB", [](BenchRun& run) {
    TimeKeystrokes(run, {"[Header]", "Name = \"" + wxString('n', 5000000) + "\""}, &MyFrame::m_nameText);
});

// A keystroke elsewhere must not write the long text again to decide the title's mark.
TESSARO_BENCH("title mark: one keystroke in the Author field of a set whose comment is 10 MB", [](BenchRun& run) {
    TimeKeystrokes(run, {"[Header]", "Name = \"Long comment\"", "Comment = \"" + wxString('c', 10000000) + "\""},
                   &MyFrame::m_authorText);
});

// 100 mouse moves over the window, each followed by the idle event the toolkit sends when the queue runs dry.
TESSARO_BENCH_VS("idle: 100 mouse moves with their idle events on a 3,000-light set (editor window)",
              kKeysOnLights, [](BenchRun& run) {
                  if (FreeImage_GetWidth(run.Input()) == 8192)
                      return run.Skip("one input is enough");
                  if (!StartWindowsHere())
                      return run.Skip("needs a display");
                  MyFrame* frame = OpenInEditor(run, WriteLightSet(run.Folder(), 3000));
                  int x = 0;
                  run.Time([&] {
                      for (int i = 0; i < 100; ++i)
                      {
                          wxMouseEvent motion(wxEVT_MOTION);
                          motion.SetPosition(wxPoint(100 + (x++ % 400), 100));
                          motion.SetEventObject(frame);
                          frame->ProcessWindowEvent(motion);
                          Idle(frame);
                      }
                  });
              });
