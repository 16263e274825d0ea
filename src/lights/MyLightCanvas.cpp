#include "lights/MyLightCanvas.h"

MyLightCanvas::MyLightCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxScrolledWindow(parent, id, pos, size, style, "test canvas")
{
}
