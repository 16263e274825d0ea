// The histogram panel beside the editing panel: one bar per brightness level of the current map, the tallest
// 100 pixels high, over a coloured zone that marks the levels above 256. It only shows; it swallows the mouse,
// so it never clicks.
#pragma once

#include "controls/MyDrawnControl.h"
#include "imaging/Histogram.h"

struct SkinColours;

class MyHistoFrame : public MyDrawnControl
{
public:
    MyHistoFrame(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = wxBORDER_NONE,
                 const wxValidator& validator = wxDefaultValidator, const wxString& name = wxControlNameStr);

    void Draw(wxDC& dc) override;

    LevelBins m_levelBins{};  // sampled pixels per level 0 to 350
    float m_maxCount = 0.0f;  // the count drawn 100 pixels high; 0 draws no bars

private:
    void OnMouse(wxMouseEvent& event);

    wxDECLARE_EVENT_TABLE();
};

// The panel's picture: the panel is size.x x size.y, the surface drawn on surfaceHeight high. Levels 0 to 349
// get bars, at x = level + 1 on a panel of kHistogramLevels pixels or more, closer together on a narrower one (the tallest of the
// levels sharing a column is drawn); level 350 is counted but has no column.
void DrawHistogram(wxDC& dc, const wxSize& size, int surfaceHeight, const LevelBins& bins, float maxCount,
                   const SkinColours& colours);
