#include "controls/DelayedProgress.h"

#include <algorithm>
#include <memory>
#include <optional>

#include <wx/progdlg.h>
#include <wx/time.h>

#include "controls/PausedWindows.h"

namespace {

// A task shorter than this shows no progress window at all.
constexpr long kProgressAfterMs = 300;

}  // namespace

TaskProgress DelayedProgressWindow(wxWindow* parent, const wxString& title, const wxString& message)
{
    struct Shown
    {
        wxLongLong started = wxGetLocalTimeMillis();
        // Made with the window, which disables the others, and gone after it.
        std::optional<KeyboardComesBack> keyboard;
        std::unique_ptr<wxProgressDialog> dialog;
    };
    // Shared by the copies of the callback.
    auto shown = std::make_shared<Shown>();
    return [shown, parent, title, message](int done, int total) {
        if (!shown->dialog && wxGetLocalTimeMillis() - shown->started > kProgressAfterMs)
        {
            shown->keyboard.emplace();
            shown->dialog = std::make_unique<wxProgressDialog>(
                title, message, std::max(total, 1), parent,
                wxPD_APP_MODAL | wxPD_CAN_ABORT | wxPD_AUTO_HIDE | wxPD_ELAPSED_TIME | wxPD_REMAINING_TIME);
        }
        if (!shown->dialog)
            return true;
        // A total of 0: how far the task is cannot be told, only that it goes on.
        if (total <= 0)
            return shown->dialog->Pulse();
        return shown->dialog->Update(std::clamp(done, 0, std::max(total - 1, 0)));
    };
}
