/*
 * Drives a flat bar whose width shows progress. Start shows it with no length, Step and
 * StepPercent set its width and height 8 from the percent, and Finish empties and hides it. Each
 * of these repaints at once.
 */
#include "controls/WaitButton.h"

#include <wx/dc.h>

#include "controls/DrawnControlRules.h"

WaitButton::WaitButton(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxPoint& pos,
                       const wxSize& size, long style, const wxValidator& validator, const wxString& name)
{
    SetBitmapSize(bitmap);
    Create(parent, id, pos, size, style, validator, name);
}

void WaitButton::Draw(wxDC& dc)
{
    MyDrawnControl::Draw(dc);
    // Until some progress is set, only the base control's drawing shows. After that, the whole
    // client area is filled, so the width alone shows progress.
    if (m_progress > 0.0)
    {
        const wxColour fill(120, 160, 200);
        dc.SetBrush(wxBrush(fill));
        dc.SetPen(wxPen(fill, 0));
        dc.DrawRectangle(wxPoint(0, 0), GetClientSize());
    }
}

void WaitButton::Start()
{
    SetSize(0, 0);
    Show();
    RepaintNow();
}

void WaitButton::Step(long long done, long long total)
{
    m_progress = WaitProgressPercent(done, total);
    SetSize(WaitBarWidth(m_progress), 8);
    RepaintNow();
}

bool WaitButton::StepPercent(double percent)
{
    m_progress = percent;
    const int width = WaitBarWidth(percent);
    const wxSize size = GetSize();
    // If two reports give the same width from WaitBarWidth and the height is already 8, nothing is
    // resized or repainted.
    if (width == size.x && size.y == 8)
        return false;
    SetSize(width, 8);
    RepaintNow();
    return true;
}

void WaitButton::Finish()
{
    // The height is kept, so only the length goes back to zero.
    SetSize(0, GetSize().y);
    RepaintNow();
    Hide();
}

void WaitButton::RepaintNow()
{
    // Refresh only queues a paint, and Update carries it out now, while a blocking loop holds the
    // event loop.
    Refresh();
    Update();
}
