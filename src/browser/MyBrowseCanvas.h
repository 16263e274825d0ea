// The collection browser's grid: one 70-pixel row per set that passes the filter, with its 50-pixel icon, name,
// author and comment. The grid holds the collection model; the browser fills it and reads the clicks.
#pragma once

#include <vector>

#include <wx/bitmap.h>
#include <wx/scrolwin.h>

#include "browser/CollectionScan.h"

class wxDC;

class MyBrowseCanvas : public wxScrolledWindow, public CollectionModel
{
public:
    MyBrowseCanvas() = default;  // for the run-time class information: no window
    MyBrowseCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);
    ~MyBrowseCanvas() override;

    int MatchesFilter(int k) const;
    // The scrolled height follows the number of rows drawn: called whenever a scan or the filter changed it.
    void FitVirtualSizeToEntries();
    // Makes the thumbnails of the drawn rows [first, end) that were not tried yet, side by side. The rows out of
    // sight are left for when they come into view: a large collection opens without decoding every icon.
    void MakeThumbnails(int first, int end);
    // The drawn rows the window shows now.
    RowRange RowsInView() const;

    std::vector<wxBitmap> entryThumb;  // entry order; released by the browser, not by the grid
    std::vector<char> thumbTried;      // entry order: 1 once the icon was decoded (or found missing)

private:
    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnWheel(wxMouseEvent& event);

    wxDECLARE_DYNAMIC_CLASS(MyBrowseCanvas);
    wxDECLARE_EVENT_TABLE();
};

// Draws the rows of the model that meet the scrolled band [top, bottom), in scrolled coordinates: row colours
// alternating over the drawn rows, the selected entry's row in the selection colour, each thumbnail on its
// square, then the texts. Without rows, the model's notice in their place.
void DrawCollectionGrid(wxDC& dc, const CollectionModel& model, const std::vector<wxBitmap>& thumbs, int top = 0,
                        int bottom = 1 << 30);
