/*
 * Holds a kml file's placemarks as three parallel vectors (name, latitude, longitude) of equal
 * length and paints them as a scrolled list of fixed-height rows. SetPlacemarks fills the vectors
 * and sizes the scroll area, and OnPaint draws only the rows VisibleRows finds on screen, through
 * DrawRows. A left press or double click stores the virtual click point and its row, then queues
 * ID_ROW_SELECTED, which the constructor's binding sends to RefreshAndPassToParent.
 */
#include "geo/MyKltCanvas.h"

#include <algorithm>

#include <wx/dcclient.h>

#include "skin/SkinContrast.h"
#include "controls/EventPassing.h"
#include "controls/MyTxtCanvas.h"
#include "platform/Saturate.h"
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
    // The rows are as wide as the list: a sideways bar would only cover the last row.
    ShowScrollbars(wxSHOW_SB_NEVER, wxSHOW_SB_DEFAULT);
    Bind(wxEVT_BUTTON, &RefreshAndPassToParent, ID_ROW_SELECTED);
}

MyKltCanvas::~MyKltCanvas()
{
    placemarkName.clear();
    placemarkLat.clear();
    placemarkLong.clear();
}

void MyKltCanvas::SetPlacemarks(std::vector<Placemark> placemarks)
{
    placemarkName.clear();
    placemarkLat.clear();
    placemarkLong.clear();
    placemarkName.reserve(placemarks.size());
    placemarkLat.reserve(placemarks.size());
    placemarkLong.reserve(placemarks.size());
    for (Placemark& placemark : placemarks)
    {
        placemarkName.push_back(std::move(placemark.name));
        placemarkLat.push_back(placemark.latitude);
        placemarkLong.push_back(placemark.longitude);
    }
    // Cached from the vectors; IsPlacemark and VisibleRows test rows against it.
    placemarkCount = static_cast<int>(placemarkName.size());
    m_selectedRow = -1;
    if (placemarkCount > 0)
        SetVirtualSize(180, SaturateToInt(static_cast<double>(placemarkCount) * kRowHeight));
    Refresh();
}

std::pair<int, int> MyKltCanvas::VisibleRows() const
{
    int top = 0;
    int unused = 0;
    // top is the virtual y shown at the client area's top edge.
    CalcUnscrolledPosition(0, 0, &unused, &top);
    const int height = GetClientSize().y;
    const int first = std::max(0, top / kRowHeight);
    // Rounds up so a partly shown last row is drawn: with top 45 and height 100, first is 2 and
    // end is (45 + 100 + 19) / 20 = 8, so rows 2 to 7 (pixels 40 to 159) cover pixels 45 to 144.
    const int end = std::min(placemarkCount, (std::max(0, top) + height + kRowHeight - 1) / kRowHeight);
    return {first, std::max(first, end)};
}

void MyKltCanvas::DrawRows(wxDC& dc, int first, int end) const
{
    const SkinColours& colours = g_skinColours;
    dc.SetFont(SkinFont(kSkinLabelPoints));
    dc.SetTextForeground(colours.Cinputfg);
    end = std::min(end, static_cast<int>(placemarkName.size()));
    for (int i = std::max(0, first); i < end; ++i)
    {
        const int y = kRowHeight * i;
        // The selected row's colour wins over the alternating stripes of even and odd rows.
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
    // Only the rows on screen: a list of 100,000 placemarks repaints as fast as one of ten.
    const auto [first, end] = VisibleRows();
    DrawRows(dc, first, end);
}

void MyKltCanvas::OnMouse(wxMouseEvent& event)
{
    if (event.GetEventType() == wxEVT_MOUSEWHEEL && event.GetWheelAxis() == wxMOUSE_WHEEL_VERTICAL)
    {
        // One notch moves three rows, or a page where the system asks for pages; Scroll stops at either end.
        const int delta = event.GetWheelDelta() > 0 ? event.GetWheelDelta() : 120;
        // Integer division drops part notches: a rotation of -240 with delta 120 gives -2, and a
        // rotation of 60 gives 0.
        const int notches = event.GetWheelRotation() / delta;
        const int pageRows = std::max(1, GetClientSize().y / kRowHeight);
        const int rows = event.GetLinesPerAction() == -1 || event.IsPageScroll() ? pageRows : 3;
        int x = 0;
        int y = 0;
        GetViewStart(&x, &y);
        int unitX = 0;
        int unitY = 0;
        GetScrollPixelsPerUnit(&unitX, &unitY);
        // Rows become scroll units: 2 notches of 3 rows at 20 pixels, with 10 pixels per unit, are
        // 12 units. A positive rotation lowers y and scrolls up.
        const int units = unitY > 0 ? notches * rows * kRowHeight / unitY : 0;
        Scroll(x, std::max(0, y - units));
    }
    if (event.LeftDown() || event.ButtonDClick())
    {
        CalcUnscrolledPosition(event.GetX(), event.GetY(), &m_clickX, &m_clickY);
        // Integer division: virtual y 45 falls in row 2.
        m_selectedRow = m_clickY / kRowHeight;
        QueueCommand(*this, ID_ROW_SELECTED);
    }
    // Every mouse event ends here: the list scrolls only as above.
}
