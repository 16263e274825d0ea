#include "controls/ClientFoot.h"

#include <algorithm>
#include <vector>

#include <wx/weakref.h>
#include <wx/window.h>

namespace {

struct KeptWindow
{
    wxWeakRef<wxWindow> window;  // a dialog may destroy a kept window before itself
    wxRect rect;  // where it stood at the client size the distances were taken at
};

}  // namespace

void KeepToClientFoot(wxWindow& parent, std::initializer_list<wxWindow*> windows, FootRule rule)
{
    std::vector<KeptWindow> kept;
    for (wxWindow* window : windows)
        if (window)
            kept.push_back({window, window->GetRect()});
    const wxSize then = parent.GetClientSize();
    parent.Bind(wxEVT_SIZE, [&parent, kept = std::move(kept), then, rule](wxSizeEvent& event) {
        event.Skip();
        const wxSize change = parent.GetClientSize() - then;
        for (const KeptWindow& k : kept)
        {
            wxWindow* window = k.window;
            if (!window)
                continue;
            if (rule == FootRule::Stretch)
            {
                // The window may have been moved or widened since; only its bottom follows the foot.
                const wxRect now = window->GetRect();
                window->SetSize(now.x, now.y, now.width, std::max(0, k.rect.GetBottom() + change.y - now.y + 1));
                continue;
            }
            const int x = rule == FootRule::MoveWithRight ? k.rect.x + change.x : window->GetPosition().x;
            window->Move(x, k.rect.y + change.y);
        }
        parent.Refresh();
    });
}
