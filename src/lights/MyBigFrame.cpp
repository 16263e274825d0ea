#include "lights/MyBigFrame.h"

// The picture is handed over again by every panel refresh, which also shows the view; it is not kept here.
MyBigFrame::MyBigFrame(wxWindow* parent, wxWindowID id, const wxBitmap& /*bitmap*/, const wxPoint& pos,
                       const wxSize& size, long style, const wxValidator& validator, const wxString& name)
    : wxControl(parent, id, pos, size, style, validator, name)
{
}
