// The large panorama preview of the editing panel: the current map's picture shifted by the map's shift and the
// set's north direction, wrapping around at the edges, with one dot per light. While the main window places a
// light, pressing and dragging the left button moves that light's dot; every mouse event then travels on to the
// main window, which reads what happened from m_clickState.
#pragma once

#include <wx/bitmap.h>
#include <wx/validate.h>

#include "controls/MyDrawnControl.h"
#include "lights/LightShiftRules.h"
#include "lights/MarkerList.h"

class MyBigFrame : public MyDrawnControl, public MarkerList
{
public:
    MyBigFrame(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxPoint& pos, const wxSize& size,
               long style = wxBORDER_NONE, const wxValidator& validator = wxDefaultValidator,
               const wxString& name = "button");

    // The picture shown. Setting it does not repaint; Refresh() does.
    void SetBitmapLabel(const wxBitmap& bitmap) { m_picture = bitmap; }
    const wxBitmap& GetBitmapLabel() const { return m_picture; }

    // The map's shift as the view shows it (its u shift plus the north offset), and the same to the whole pixels
    // the current picture is drawn with (no shift on the icon page), in fractions of the view.
    MapViewShift ViewShift() const;
    MapViewShift DrawnShift() const;

    // The normal look; right after a mouse event of the placing mode, once, that event's look.
    void Draw(wxDC& dc) override;

    int m_shownMap = 0;          // MapKind of the picture shown; the icon page is never shifted
    float m_shiftU = 0.0f;       // the map's shift, in fractions of the view size
    float m_shiftV = 0.0f;
    double m_northOffset = 0.0;  // the set's North / 180, added to the horizontal shift
    int m_markersHidden = 1;     // 1: the dots are not drawn
    int m_clickMode = 0;         // 1 while presses and drags move the current dot
    int m_currentMarker = -1;    // the dot the mouse moves
    double m_clickX = -1.0;      // pixels of the last press, drag or release inside the view; -1 none
    double m_clickY = -1.0;
    double m_clickState = 0.0;   // the last mouse event: 0 nothing, 1 press or drag (or a press outside), 2 release
    // The sun as the main window handed it over; the view only keeps it.
    double m_sunU = 0.0;
    double m_sunV = 0.0;
    int m_sunRed = 0;
    int m_sunGreen = 0;
    int m_sunBlue = 0;

private:
    // How the next paint looks after a mouse event of the placing mode: the wrapped picture without guide lines,
    // the dots in full colour after a release and dimmed otherwise, whether or not they are hidden.
    enum class ClickLook
    {
        None,
        Dimmed,
        Full,
    };

    void OnMouse(wxMouseEvent& event);
    void DrawPicture(wxDC& dc, const wxSize& size, bool shifted) const;
    void DrawDots(wxDC& dc, const wxSize& size, bool dimmed) const;

    wxBitmap m_picture;
    ClickLook m_clickLook = ClickLook::None;

    wxDECLARE_EVENT_TABLE();
};
