#include "browser/MyBrowseCanvas.h"

#include <wx/dc.h>
#include <wx/dcclient.h>

#include "skin/SkinContrast.h"
#include "controls/CanvasDrawing.h"
#include "controls/EventPassing.h"
#include "skin/Skin.h"
#include "skin/SkinFonts.h"

wxIMPLEMENT_DYNAMIC_CLASS(MyBrowseCanvas, wxScrolledWindow);

wxBEGIN_EVENT_TABLE(MyBrowseCanvas, wxScrolledWindow)
    EVT_PAINT(MyBrowseCanvas::OnPaint)
    EVT_MOUSE_EVENTS(MyBrowseCanvas::OnMouse)
wxEND_EVENT_TABLE()

MyBrowseCanvas::MyBrowseCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxScrolledWindow(parent, id, pos, size, wxTAB_TRAVERSAL | wxHSCROLL | wxVSCROLL, "test canvas")
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetScrollRate(10, 10);
    SetVirtualSize(300, 2000);
}

MyBrowseCanvas::~MyBrowseCanvas() = default;

int MyBrowseCanvas::MatchesFilter(int k) const
{
    return ::MatchesFilter(*this, k) ? 1 : 0;
}

void MyBrowseCanvas::FitVirtualSizeToEntries()
{
    SetVirtualSize(300, entryCount * kGridRowHeight);
}

void MyBrowseCanvas::OnPaint(wxPaintEvent& /*event*/)
{
    wxPaintDC dc(this);
    DoPrepareDC(dc);
    // Rows end at x 350; the rest of a wider window is the background.
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    DrawCollectionGrid(dc, *this, entryThumb);
}

void MyBrowseCanvas::OnMouse(wxMouseEvent& event)
{
    if (event.LeftDown() || event.ButtonDClick())
    {
        CalcUnscrolledPosition(event.GetX(), event.GetY(), &clickX, &clickY);
        PassEventToParent(event);
        return;
    }
    // Everything else stays here, with the window's own handling (wheel scrolling) left in place.
    event.Skip();
}

void DrawCollectionGrid(wxDC& dc, const CollectionModel& model, const std::vector<wxBitmap>& thumbs)
{
    const wxFont nameFont = SkinFont(10, wxFONTWEIGHT_BOLD);
    const wxFont commentFont = SkinFont(kSkinLabelPoints);
    const wxFont authorFont = SkinFont(kSkinLabelPoints, wxFONTWEIGHT_BOLD);
    const SkinColours& colours = g_skinColours;
    const std::vector<int> drawn = DrawnEntries(model);

    for (size_t row = 0; row < drawn.size(); ++row)
    {
        const int k = drawn[row];
        const int y = static_cast<int>(row) * kGridRowHeight;
        wxColour colour = row % 2 == 0 ? colours.CE1bg : colours.CE2bg;
        if (k == model.selectedEntry)
            colour = colours.Cinputsel;
        dc.SetPen(wxPen(colour, 1, wxPENSTYLE_SOLID));
        dc.SetBrush(wxBrush(colour, wxBRUSHSTYLE_SOLID));
        dc.DrawRectangle(0, y, 350, kGridRowHeight);
        dc.SetPen(wxPen(colours.CE1bg, 1, wxPENSTYLE_SOLID));
        dc.SetBrush(wxBrush(colours.CE1bg, wxBRUSHSTYLE_SOLID));
        dc.DrawRectangle(10, y + 10, 50, 50);
        const size_t slot = static_cast<size_t>(k);
        if (slot < thumbs.size())
            DrawPicture(dc, thumbs[slot], 10, y + 10, false);
    }

    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    for (size_t row = 0; row < drawn.size(); ++row)
    {
        const size_t k = static_cast<size_t>(drawn[row]);
        dc.SetTextForeground(ListRowTextColour(colours, drawn[row] == model.selectedEntry));
        const int y = static_cast<int>(row) * kGridRowHeight;
        // Texts from set files are drawn as they stand: DrawText interprets no character of them.
        dc.SetFont(nameFont);
        dc.DrawText(model.entryName[k], 80, y + 2);
        dc.SetFont(authorFont);
        dc.DrawText(model.entryAuthor[k], 90, y + 20);
        dc.SetFont(commentFont);
        const CommentLines comment = SplitGridComment(model.entryComment[k]);
        dc.DrawText(comment.first, 80, y + 36);
        if (!comment.second.empty())
            dc.DrawText(comment.second, 80, y + 50);
    }
}
