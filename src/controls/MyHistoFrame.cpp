#include "controls/MyHistoFrame.h"

#include <algorithm>
#include <vector>

#include <wx/dc.h>

#include "skin/Skin.h"
#include "platform/Saturate.h"

wxBEGIN_EVENT_TABLE(MyHistoFrame, MyDrawnControl)
    EVT_MOUSE_EVENTS(MyHistoFrame::OnMouse)
wxEND_EVENT_TABLE()

MyHistoFrame::MyHistoFrame(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxPoint& pos,
                           const wxSize& size, long style, const wxValidator& validator, const wxString& name)
{
    SetBitmapSize(bitmap);
    Create(parent, id, pos, size, style, validator, name);
    SetBackgroundColour(g_skinColours.Cinputbg);
}

void MyHistoFrame::Draw(wxDC& dc)
{
    MyDrawnControl::Draw(dc);
    DrawHistogram(dc, GetClientSize(), dc.GetSize().y, m_levelBins, m_maxCount, g_skinColours);
}

// Not skipped: the base never sees a press or release, so the panel makes no click.
void MyHistoFrame::OnMouse(wxMouseEvent&)
{
}

namespace {

// The column of a level: level + 1 on a panel of 351 pixels or more; a narrower panel draws levels 0 to 349 over
// its width, so every level stays in view.
int LevelColumn(int level, int width)
{
    const int span = std::min(width, kHistogramLevels) - 2;
    return 1 + level * span / (kHistogramLevels - 2);
}

}  // namespace

void DrawHistogram(wxDC& dc, const wxSize& size, int surfaceHeight, const LevelBins& bins, float maxCount,
                   const SkinColours& colours)
{
    const int width = size.x;
    const int height = size.y;
    dc.SetBrush(wxBrush(colours.CE1bg));
    dc.SetPen(wxPen(colours.CE1bg, 2));
    dc.DrawRectangle(LevelColumn(257, width), 0, width, height);

    dc.SetBrush(wxBrush(colours.CE1fg));
    dc.SetPen(wxPen(colours.CE1fg, 1));
    if (maxCount > 0.0f)
    {
        // Levels that share a column show the largest of their counts.
        std::vector<int> columns(static_cast<size_t>(std::max(width, 2)), 0);
        for (int level = 0; level < kHistogramLevels - 1; ++level)
        {
            const auto x = static_cast<size_t>(LevelColumn(level, width));
            if (x < columns.size())
                columns[x] = std::max(columns[x], bins[static_cast<size_t>(level)]);
        }
        for (size_t x = 0; x < columns.size(); ++x)
        {
            const int count = columns[x];
            if (count <= 0)
                continue;
            const float top = static_cast<float>(surfaceHeight) - static_cast<float>(count) / maxCount * 100.0f - 1.0f;
            const int column = static_cast<int>(x);
            dc.DrawLine(column, surfaceHeight - 1, column, SaturateToInt(top, -1, surfaceHeight));
        }
    }

    dc.SetPen(wxPen(colours.CE1fg, 2));
    dc.DrawLine(0, 0, 0, height);
    dc.DrawLine(0, height, width, height);
}
