// The collection browser's grid: one 70-pixel row per set that passes the filter, with its 50-pixel icon, name,
// author and comment. The grid holds the collection model; the browser fills it and reads the clicks.
#pragma once

#include <functional>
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

    // Forgets every thumbnail and failure, for a new scan.
    void ClearThumbnails();
    // Takes the sets of a later scan of the same collection (the rest of a large one read), with the thumbnails
    // made so far and their failures carried to their sets, and fits the scrolled height to them.
    void TakeFilledSets(CollectionModel&& scanned);

    std::vector<wxBitmap> entryThumb;  // entry order; released by the browser, not by the grid
    std::vector<char> thumbTried;      // entry order: 1 once the icon was decoded (or found missing)
    std::vector<char> thumbFailed;     // entry order: 1 for a set whose named icon gave no picture
    int thumbFailures = 0;             // how many of those since the last scan
    // Told the new count whenever thumbnails that were tried did not load.
    std::function<void(int failures)> onThumbnailFailures;

    // Told the entry the keyboard chose in the grid (the arrows, Page Up and Down, Home, End): the browser shows it
    // as a click on its row does. The row is brought into view first.
    std::function<void(int entry)> onKeyChoice;
    // Scrolls the least that shows the row of entry k whole.
    void ScrollToEntry(int entry);

    // Where the texts of the rows end: the window's width beside its scroll bar.
    int TextRight() const;
    // What the tooltip says over the row of entry k: its whole name and author when the row cuts either, else
    // nothing.
    wxString RowToolTip(int k) const;

private:
    void ShowToolTipAt(int x, int y);

    int m_toolTipEntry = -1;  // the entry whose row the tooltip speaks of; -1 for none

    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnFocus(wxFocusEvent& event);
    void OnWheel(wxMouseEvent& event);

    wxDECLARE_DYNAMIC_CLASS(MyBrowseCanvas);
    wxDECLARE_EVENT_TABLE();
};

// Where the texts of a row end in the grid as the browser makes it (335 pixels, less its scroll bar).
inline constexpr int kGridTextRight = 318;

// Draws the rows of the model that meet the scrolled band [top, bottom), in scrolled coordinates: row colours
// alternating over the drawn rows, the selected entry's row in the selection colour, each thumbnail on its
// square (crossed out where `failed` marks its icon as one that did not load), then the texts, a name or author
// too wide to end before `textRight` cut out of its middle. Without rows, the model's notice in their place.
void DrawCollectionGrid(wxDC& dc, const CollectionModel& model, const std::vector<wxBitmap>& thumbs, int top = 0,
                        int bottom = 1 << 30, const std::vector<char>* failed = nullptr,
                        int textRight = kGridTextRight);

// The browser's one line on the thumbnails of a scan that did not load; empty when all did.
wxString ThumbnailFailureNotice(int failures);
