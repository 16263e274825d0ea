#include "makeset/WaitBarProgress.h"

#include <wx/app.h>

#include "controls/WaitButton.h"

namespace {

// The event loop does not run during an operation: let only paint and the like through, so the bar shows while
// no input reaches the windows.
void LetPaintsThrough()
{
    if (wxTheApp)
        wxTheApp->SafeYieldFor(nullptr, wxEVT_CATEGORY_UI);
}

}  // namespace

void WaitBarProgress::Begin()
{
    if (!m_bar)
        return;
    m_bar->m_progress = 0.0;
    m_bar->Start();
    LetPaintsThrough();
}

void WaitBarProgress::Progress(double percent)
{
    if (m_bar && m_bar->StepPercent(percent))
        LetPaintsThrough();
}

void WaitBarProgress::End()
{
    if (!m_bar)
        return;
    m_bar->Finish();
    m_bar->m_progress = 0.0;
}
