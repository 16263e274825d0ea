/*
 * Draws skin pictures and the two-colour dashed keyboard mark. A picture button's mark lies on a
 * band two pixels around it in the parent: the focus handlers make the parent repaint that band,
 * and the parent's paint draws the mark there through DrawPictureKeyMark.
 */
#include "controls/CanvasDrawing.h"

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/pen.h>
#include <wx/window.h>

#include "skin/Skin.h"
#include "skin/SkinContrast.h"

void DrawPicture(wxDC& dc, const wxBitmap& picture, int x, int y, bool useMask)
{
    if (picture.IsOk())
        dc.DrawBitmap(picture, x, y, useMask);
}

void DrawKeyMark(wxDC& dc, const wxRect& rect, const wxColour& ground)
{
    // Before the skin is read (or with a control whose ground is unset) the colours may be unset: black dashes then.
    const wxColour dashes = ReadableOn(g_skinColours.Cinputsel.IsOk() ? g_skinColours.Cinputsel : *wxBLACK,
                                       ground.IsOk() ? ground : *wxWHITE);
    // The gaps are black or white, whichever contrasts more with the dash colour, so the two
    // colours alternate visibly.
    const wxColour gaps = ContrastRatio(dashes, *wxBLACK) >= ContrastRatio(dashes, *wxWHITE) ? *wxBLACK : *wxWHITE;
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(wxPen(gaps, 1, wxPENSTYLE_SOLID));
    dc.DrawRectangle(rect);
    // The solid pass lays the gap colour along the whole line, and the 2-on, 2-off dashes then
    // cover every other pair of pixels.
    wxPen dashed(dashes, 1, wxPENSTYLE_USER_DASH);
    static wxDash pattern[] = {2, 2};
    dashed.SetDashes(2, pattern);
    dc.SetPen(dashed);
    dc.DrawRectangle(rect);
}

wxRect PageButtonMarkRect(const wxWindow& button)
{
    return button.GetRect().Inflate(2);
}

void MarkKeyboardAroundPicture(wxWindow& button)
{
    const auto redraw = [&button](wxFocusEvent& event) {
        if (wxWindow* parent = button.GetParent())
            parent->RefreshRect(PageButtonMarkRect(button).Inflate(1));
        event.Skip();
    };
    button.Bind(wxEVT_SET_FOCUS, redraw);
    button.Bind(wxEVT_KILL_FOCUS, redraw);
}

void DrawPictureKeyMark(wxDC& dc, const wxWindow& button, const wxColour& ground)
{
    if (button.IsShown() && &button == wxWindow::FindFocus())
        DrawKeyMark(dc, PageButtonMarkRect(button), ground);
}
