// The About box: our picture with the credit lines drawn over it, closed by a left press anywhere in it.
#pragma once

#include <vector>

#include <wx/dialog.h>

class wxDC;

// The picture's size; the box is made this size.
inline constexpr int kAboutWidth = 350;
inline constexpr int kAboutHeight = 450;

// The picture's top in a drawing area of the given height: centred, the half difference truncated toward zero.
int AboutPictureTop(int areaHeight);

struct AboutLine
{
    int y;
    wxString text;
};

// The texts in drawing order, each at x 10: our own credit line at a fixed height, the others moving with the
// picture.
std::vector<AboutLine> AboutLines(int areaHeight);

class MyAboutDialog : public wxDialog
{
public:
    MyAboutDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxSize(kAboutWidth, kAboutHeight), long style = wxSTAY_ON_TOP,
                  const wxString& name = "About");

    // Paints the box into a drawing area of the given size.
    static void Draw(wxDC& dc, const wxSize& size);

private:
    void OnPaint(wxPaintEvent& event);
    void CloseOnEvent(wxMouseEvent& event);

    wxDECLARE_EVENT_TABLE();
};
