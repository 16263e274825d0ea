// The placemark list of the degree dialog: one 20-pixel row per placemark of a kml file, showing its name. A press
// selects a row (also one below the last) and queues ID_ROW_SELECTED to the list, which repaints and hands it to
// the dialog.
#pragma once

#include <utility>
#include <vector>

#include <wx/scrolwin.h>

#include "geo/GeoCore.h"

class MyKltCanvas : public wxScrolledWindow
{
public:
    // Builds no window: for the toolkit's creation by class name.
    MyKltCanvas() = default;
    MyKltCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);
    ~MyKltCanvas() override;

    static constexpr int kRowHeight = 20;

    std::vector<wxString> placemarkName;
    std::vector<double> placemarkLat;
    std::vector<double> placemarkLong;
    int m_clickX = 0;  // last press, in scrolled (virtual) coordinates
    int m_clickY = 0;
    int placemarkCount = 0;
    int m_selectedRow = -1;  // row of the last press, also past the last row; -1 before the first

    // Replaces the placemarks, with no row selected: the row picked in an earlier file names nothing in this one.
    // An import that found some sets the list's scroll height to their rows; one that found none keeps the old
    // one.
    void SetPlacemarks(std::vector<Placemark> placemarks);
    bool IsPlacemark(int row) const { return row >= 0 && row < placemarkCount; }

    // The rows from `first` up to, not including, `end` (held to the list) on any DC, in virtual coordinates.
    void DrawRows(wxDC& dc, int first, int end) const;
    // The rows that meet the window's client area at its scroll position: [first, end).
    std::pair<int, int> VisibleRows() const;

private:
    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);

    wxDECLARE_DYNAMIC_CLASS(MyKltCanvas);
    wxDECLARE_EVENT_TABLE();
};
