// Helpers of the GUI tests: pumping the toolkit's events and reading back what a window shows.
#pragma once

#include <algorithm>

#include <functional>
#include <ostream>
#include <vector>

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/toplevel.h>
#include <wx/utils.h>
#include <wx/window.h>

// The colour of one pixel of a read-back picture.
inline wxColour At(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// Colours print as their components in failure messages.
inline void PrintTo(const wxColour& colour, std::ostream* out)
{
    *out << "(" << int(colour.Red()) << ", " << int(colour.Green()) << ", " << int(colour.Blue()) << ")";
}

// Pumps the toolkit until `done` holds or the time runs out; true when it holds.
inline bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 3000)
{
    const wxLongLong end = wxGetLocalTimeMillis() + timeoutMs;
    while (!done())
    {
        if (wxGetLocalTimeMillis() > end)
            return false;
        wxYield();
        wxMilliSleep(5);
    }
    return true;
}

// Pumps until the top-level window is the active one, where keys sent through the X server go: under a window
// manager once the manager has given it the keyboard (in its own time, later still on a busy machine), on a bare
// server once the pointer is inside it. True when it is.
inline bool WaitUntilActive(wxTopLevelWindow* window, int timeoutMs = 10000)
{
    return PumpUntil([window] { return window->IsActive(); }, timeoutMs);
}

// Work run from the event loop, as a menu command or a click runs: the tests have no loop of their own running,
// and what a command does with the events waiting at its end needs one.
inline void RunInEventLoop(wxWindow* window, const std::function<void()>& work)
{
    wxGUIEventLoop loop;
    window->CallAfter([&] {
        work();
        loop.Exit();
    });
    loop.Run();
}

// Pumps for a while, for events that should not come.
inline void PumpFor(int ms)
{
    PumpUntil([] { return false; }, ms);
}

// What the window's client area shows now, read back from the X server.
inline wxImage Capture(wxWindow* window)
{
    window->Update();
    const wxSize size = window->GetClientSize();
    wxBitmap bitmap(size);
    {
        wxClientDC screen(window);
        wxMemoryDC memory(bitmap);
        memory.Blit(0, 0, size.x, size.y, &screen, 0, 0);
    }
    return bitmap.ConvertToImage();
}

// Whether two captures show the same pixels.
inline bool SamePixels(const wxImage& a, const wxImage& b)
{
    return a.GetSize() == b.GetSize() &&
           std::equal(a.GetData(), a.GetData() + 3 * a.GetWidth() * a.GetHeight(), b.GetData());
}

// The first line of each message: the line that names what failed; the loader's reasons follow it.
inline std::vector<wxString> FirstLines(const std::vector<wxString>& messages)
{
    std::vector<wxString> lines;
    for (const wxString& message : messages)
        lines.push_back(message.BeforeFirst('\n'));
    return lines;
}

// Once a dialog of type D runs modally: `act` works on it as the user would and must end it.
template <class D>
class AnswerModal : public wxModalDialogHook
{
public:
    explicit AnswerModal(std::function<void(D&)> act) : m_act(std::move(act)) { Register(); }
    ~AnswerModal() override { Unregister(); }
    int m_shown = 0;

protected:
    int Enter(wxDialog* dialog) override
    {
        auto* typed = dynamic_cast<D*>(dialog);
        if (!typed)
            return wxID_NONE;
        ++m_shown;
        typed->CallAfter([this, typed] { m_act(*typed); });
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}

private:
    std::function<void(D&)> m_act;
};

// Answers every message box with `answer` (OK unless set) and keeps what it said, with the window it stood over and
// its style (buttons and icon), while it exists.
class MessageBoxCatcher : public wxModalDialogHook
{
public:
    MessageBoxCatcher() { Register(); }
    ~MessageBoxCatcher() override { Unregister(); }
    std::vector<wxString> messages;
    std::vector<wxWindow*> parents;
    std::vector<long> styles;
    int answer = wxID_OK;

protected:
    int Enter(wxDialog* dialog) override
    {
        // The toolkit's boxes and the program's own.
        auto* box = dynamic_cast<wxMessageDialogBase*>(dialog);
        if (!box)
            return wxID_NONE;
        messages.push_back(box->GetMessage());
        parents.push_back(box->GetParent());
        styles.push_back(box->GetMessageDialogStyle());
        return answer;
    }
    void Exit(wxDialog*) override {}
};
