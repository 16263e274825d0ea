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
    // The scrolled height follows the number of sets: called whenever a scan changed it.
    void FitVirtualSizeToEntries();

    std::vector<wxBitmap> entryThumb;  // entry order; released by the browser, not by the grid

private:
    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);

    wxDECLARE_DYNAMIC_CLASS(MyBrowseCanvas);
    wxDECLARE_EVENT_TABLE();
};

// Draws the rows of the model in scrolled coordinates: row colours alternating over the drawn rows, the selected
// entry's row in the selection colour, each thumbnail on its square, then the texts.
void DrawCollectionGrid(wxDC& dc, const CollectionModel& model, const std::vector<wxBitmap>& thumbs);
