#include "controls/OpenerWait.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include "controls/MessageBox.h"
#include "controls/PausedWindows.h"

namespace {

// An opener that starts within this time shows no notice: it would only flash.
constexpr int kNoticeDelayMs = 250;

// What the opener's thread and the waiting window share.
struct OpenerWaitState
{
    std::mutex guard;
    bool started = false;
    bool ended = false;
    bool gaveUp = false;  // the window no longer waits: a failure is told when it comes
    std::optional<OpenFailure> failure;
};

// A notice without a button: a Return meant for the answer that has not come yet must press nothing. Escape or
// its close box stop the waiting.
wxDialog* MakeNotice(wxWindow* parent, const wxString& what, bool& stop)
{
    auto* notice = new wxDialog(parent, wxID_ANY, "Tessaro", wxDefaultPosition, wxDefaultSize,
                                wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, kOpenerNoticeName);
    auto* text = new wxStaticText(notice, wxID_ANY, wxEmptyString);
    text->SetLabelText("Opening " + what + " ...\nThe program waits until the desktop's opener has started (Escape: "
                       "go on without waiting).");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(text, 0, wxALL, 16);
    notice->SetSizerAndFit(sizer);
    notice->CentreOnParent();
    notice->Bind(wxEVT_CLOSE_WINDOW, [&stop](wxCloseEvent&) { stop = true; });
    notice->Bind(wxEVT_CHAR_HOOK, [&stop](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE)
            stop = true;
    });
    return notice;
}

// Runs the events until the opener runs or ends, the user stops waiting or the time is up.
void WaitWithNotice(wxWindow* parent, const wxString& what, OpenerWaitState& state, int waitMs)
{
    bool stop = false;
    wxDialog* notice = MakeNotice(parent, what, stop);
    {
        const PausedWindows others(notice);
        const wxBusyCursor busy;
        const auto began = std::chrono::steady_clock::now();
        for (;;)
        {
            {
                const std::lock_guard<std::mutex> lock(state.guard);
                if (state.started || state.ended)
                    break;
            }
            const auto waited = std::chrono::steady_clock::now() - began;
            if (stop || waited >= std::chrono::milliseconds(waitMs))
                break;
            if (!notice->IsShown() && waited >= std::chrono::milliseconds(kNoticeDelayMs))
                notice->Show();
            if (wxTheApp)
                wxTheApp->Yield(true);
            wxMilliSleep(10);
        }
        // Gone before the windows come back, so that the keyboard goes back to the window that had it.
        notice->Hide();
    }
    notice->Destroy();
}

}  // namespace

void WaitForOpener(wxWindow* parent, const wxString& what, const std::function<void(const OpenerWatch& watch)>& start,
                   const std::function<OpenerAnswer(const OpenFailure& failure)>& describe, int waitMs)
{
    auto state = std::make_shared<OpenerWaitState>();
    wxWindow* window = parent ? wxGetTopLevelParent(parent) : nullptr;
    OpenerWatch watch;
    watch.started = [state] {
        const std::lock_guard<std::mutex> lock(state->guard);
        state->started = true;
    };
    watch.ended = [state, describe, window](const std::optional<OpenFailure>& failure) {
        const std::lock_guard<std::mutex> lock(state->guard);
        state->ended = true;
        state->failure = failure;
        if (state->gaveUp && failure)
        {
            const OpenerAnswer answer = describe(*failure);
            ShowMessageBoxLater(window, answer.message, answer.style);
        }
    };
    start(watch);
    WaitWithNotice(parent, what, *state, waitMs);
    std::optional<OpenFailure> failure;
    {
        const std::lock_guard<std::mutex> lock(state->guard);
        state->gaveUp = !state->ended;
        failure = state->failure;
    }
    if (failure)
    {
        const OpenerAnswer answer = describe(*failure);
        ShowMessageBox(parent, answer.message, "Tessaro", answer.style);
    }
}
