// A small square showing one colour; a left press opens the colour dialog on it. It never clicks: the press is
// kept for the dialog, so owners learn nothing when the colour changes and read m_colour when they need it.
// Owners that set a colour from code write m_colour and refresh. Tab reaches it, and Space or Return opens the
// dialog as the press does.
#pragma once

#include <functional>
#include <optional>

#include <wx/colour.h>

#include "controls/MyDrawnControl.h"

// Asks the user for a colour, starting at `start`: the colour chosen, or nothing when the user cancelled.
using ColourChooser = std::function<std::optional<wxColour>(const wxColour& start)>;

// The system's colour dialog, titled "Choose Color", without a parent window.
std::optional<wxColour> ChooseColourWithDialog(const wxColour& start);

// What every swatch asks; tests put their own answer here.
extern ColourChooser g_colourChooser;

class MyColorButton : public MyDrawnControl
{
public:
    // Each component keeps its low 8 bits (300 gives 44). The bitmap is never drawn and may be invalid.
    MyColorButton(wxWindow* parent, wxWindowID id, int red, int green, int blue, const wxBitmap& bitmap,
                  const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                  long style = wxBORDER_NONE, const wxValidator& validator = wxDefaultValidator,
                  const wxString& name = wxControlNameStr);

    // The colour inside a one-pixel black frame.
    void Draw(wxDC& dc) override;

    int m_dialogOpen = 0;  // 3 while this swatch's colour dialog is open
    wxColour m_colour;     // always opaque

protected:
    wxColour KeyMarkGround() const override { return m_colour; }

private:
    void OnMouse(wxMouseEvent& event);
    void OnKey(wxKeyEvent& event);
    // Asks for a new colour, unless this swatch is asking already.
    void ChooseColour();

    wxDECLARE_EVENT_TABLE();
};
