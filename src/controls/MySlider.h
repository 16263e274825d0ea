// A value slider: while a mouse button is held over it the pointer's x position sets m_value between m_min and
// m_min + m_range, and the value is written as text into the linked field, whose text handler runs before the
// drag goes on. A left press and release over the slider also clicks. It draws only a bar (style 0) or a
// marker (style 1) in the bar colour on its background; the number shows in the linked field alone.
//
// Owners set m_linkedText, m_min, m_range, m_style, the bar colour and m_value after construction; to move the
// slider from code, write m_value and Refresh().
#pragma once

#include "controls/DrawnControlRules.h"
#include "controls/MyDrawnControl.h"

class wxTextCtrl;

// The size of the main window's sliders, 138 x 15 once the main window is built; the object-map and plate-import
// dialogs size their sliders from it.
extern wxSize SliderSize;

class MySlider : public MyDrawnControl
{
public:
    // The bitmap only sizes the control and may be invalid.
    MySlider(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxPoint& pos = wxDefaultPosition,
             const wxSize& size = wxDefaultSize, long style = wxBORDER_NONE,
             const wxValidator& validator = wxDefaultValidator, const wxString& name = wxControlNameStr);

    void Draw(wxDC& dc) override;

    wxTextCtrl* m_linkedText = nullptr;  // receives the value during a drag
    double m_value = 0.0;
    double m_min = 0.0;
    int m_style = 0;                     // 0 bar from the left end, 1 narrow marker
    int m_altDown = 0;                   // Alt held in the last drag event; cleared by any other mouse event
    int m_altDrag = 0;                   // Alt held in the last drag event; outlasts the release
    double m_range = 1.0;                // maximum minus minimum; 0 becomes 1.0 at the next paint
    int m_barRed = 0, m_barGreen = 0, m_barBlue = 0;
    void SetBarColour(const wxColour& colour);
    int m_width = 0, m_height = 0;       // size at the last paint (at construction before it); the drag uses it

private:
    void OnMouse(wxMouseEvent& event);
    void DrawBar(wxDC& dc, const SliderBar& bar, const SliderColour& colour);

    // A drag step shows its bar at once, in the plain bar colour, through the paint it asks for; should that
    // paint not come before the owner moves the slider, the owner's value wins.
    bool m_dragPaintPending = false;
    double m_dragValue = 0.0;
    SliderBar m_dragBar;

    wxDECLARE_EVENT_TABLE();
};
