#include "geo/MyKltCanvas.h"

#include <wx/dcclient.h>

#include "skin/SkinContrast.h"
#include "controls/EventPassing.h"
#include "controls/MyTxtCanvas.h"
#include "skin/Skin.h"
#include "skin/SkinFonts.h"

wxIMPLEMENT_DYNAMIC_CLASS(MyKltCanvas, wxScrolledWindow);

wxBEGIN_EVENT_TABLE(MyKltCanvas, wxScrolledWindow)
    EVT_PAINT(MyKltCanvas::OnPaint)
    EVT_MOUSE_EVENTS(MyKltCanvas::OnMouse)
wxEND_EVENT_TABLE()

MyKltCanvas::MyKltCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxScrolledWindow(parent, id, pos, size, wxSUNKEN_BORDER | wxTAB_TRAVERSAL, "test canvas")
{
    SetScrollRate(10, 10);
    SetVirtualSize(size);
    Bind(wxEVT_BUTTON, &RefreshAndPassToParent, ID_ROW_SELECTED);
}

MyKltCanvas::~MyKltCanvas()
{
    placemarkName.clear();
    placemarkLat.clear();
    placemarkLong.clear();
}

void MyKltCanvas::SetPlacemarks(const std::vector<Placemark>& placemarks)
{
    placemarkName.clear();
    placemarkLat.clear();
    placemarkLong.clear();
    for (const Placemark& placemark : placemarks)
    {
        placemarkName.push_back(placemark.name);
        placemarkLat.push_back(placemark.latitude);
        placemarkLong.push_back(placemark.longitude);
    }
    placemarkCount = static_cast<int>(placemarks.size());
    if (placemarkCount > 0)
        SetVirtualSize(180, placemarkCount * kRowHeight);
    Refresh();
}

void MyKltCanvas::DrawRows(wxDC& dc) const
{
    const SkinColours& colours = g_skinColours;
    dc.SetFont(SkinFont(kSkinLabelPoints));
    dc.SetTextForeground(colours.Cinputfg);
    for (int i = 0; i < static_cast<int>(placemarkName.size()); ++i)
    {
        const int y = kRowHeight * i;
        const wxColour& colour = i == m_selectedRow ? colours.Cinputsel : (i % 2 == 0 ? colours.CE1bg : colours.CE2bg);
        dc.SetPen(wxPen(colour, 1, wxPENSTYLE_SOLID));
        dc.SetBrush(wxBrush(colour, wxBRUSHSTYLE_SOLID));
        // Wider than the list, so every row reaches its right edge.
        dc.DrawRectangle(0, y, 350, kRowHeight);
        dc.SetTextForeground(ListRowTextColour(colours, i == m_selectedRow));
        dc.DrawText(placemarkName[static_cast<size_t>(i)], 10, y + 2);
    }
}

void MyKltCanvas::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    DoPrepareDC(dc);
    DrawRows(dc);
}

void MyKltCanvas::OnMouse(wxMouseEvent& event)
{
    if (event.GetEventType() == wxEVT_MOUSEWHEEL && event.GetLinesPerAction() == -1)
    {
        int x = 0;
        int y = 0;
        GetViewStart(&x, &y);
        Scroll(x, y + 10);
    }
    if (event.LeftDown() || event.ButtonDClick())
    {
        CalcUnscrolledPosition(event.GetX(), event.GetY(), &m_clickX, &m_clickY);
        m_selectedRow = m_clickY / kRowHeight;
        QueueCommand(*this, ID_ROW_SELECTED);
    }
    // Every mouse event ends here: the list scrolls only as above.
}
