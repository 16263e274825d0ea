#include "controls/MyHistoFrame.h"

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

void DrawHistogram(wxDC& dc, const wxSize& size, int surfaceHeight, const LevelBins& bins, float maxCount,
                   const SkinColours& colours)
{
    const int width = size.x;
    const int height = size.y;
    dc.SetBrush(wxBrush(colours.CE1bg));
    dc.SetPen(wxPen(colours.CE1bg, 2));
    dc.DrawRectangle(258, 0, width, height);

    dc.SetBrush(wxBrush(colours.CE1fg));
    dc.SetPen(wxPen(colours.CE1fg, 1));
    if (maxCount > 0.0f)
        for (int level = 0; level < kHistogramLevels - 1; ++level)
        {
            const int count = bins[static_cast<size_t>(level)];
            if (count <= 0)
                continue;
            const float top = static_cast<float>(surfaceHeight) - static_cast<float>(count) / maxCount * 100.0f - 1.0f;
            dc.DrawLine(level + 1, surfaceHeight - 1, level + 1, SaturateToInt(top, -1, surfaceHeight));
        }

    dc.SetPen(wxPen(colours.CE1fg, 2));
    dc.DrawLine(0, 0, 0, height);
    dc.DrawLine(0, height, width, height);
}
