/*
 * Paints the collection grid as a scrolled window, holding the model it inherits together with
 * per-entry thumbnail state (bitmaps, tried flags, failed flags and a failure count), all kept in
 * entry order. Each paint finds the rows in view, decodes only their untried thumbnails, then
 * draws the grid over the visible band. When a later scan replaces the model, TakeFilledSets
 * carries that state to the entries' new indices, and ClearThumbnails resets it for a new scan.
 * Keys move the selection, scroll it into view and report it through onKeyChoice. Clicks store
 * their scrolled position and go to the parent, and hovering shows a tooltip only over rows whose
 * texts are cut.
 */
#include "browser/MyBrowseCanvas.h"

#include <algorithm>

#include <wx/dc.h>
#include <wx/dcclient.h>
#include <wx/arrstr.h>
#include <wx/control.h>

#include "platform/TextCase.h"
#include "skin/SkinContrast.h"
#include "controls/CanvasDrawing.h"
#include "controls/EventPassing.h"
#include "skin/PlateThumbnail.h"
#include "skin/Skin.h"
#include "skin/SkinFonts.h"

wxIMPLEMENT_DYNAMIC_CLASS(MyBrowseCanvas, wxScrolledWindow);

namespace {

// Left edges of a row's name and author lines. FitRowTexts subtracts each from the right edge to
// get the width that line may use.
constexpr int kNameLeft = 80;
constexpr int kAuthorLeft = 90;

// The fonts of a row's three text lines. The grid and the tooltip each build their own, so the
// tooltip measures cuts with the same fonts the grid draws with.
struct GridFonts
{
    wxFont name = SkinFont(10, wxFONTWEIGHT_BOLD);
    wxFont comment = SkinFont(kSkinLabelPoints);
    wxFont author = SkinFont(kSkinLabelPoints, wxFONTWEIGHT_BOLD);
};

// The name and author of a row as drawn: each cut out of its middle where it would run past `right`.
struct RowTexts
{
    wxString name;
    wxString author;
    bool cut = false;
};

// Measuring goes through the caller's function, so painting measures on its DC and the tooltip on
// the window. k must index entryName, while a shorter author vector counts as an empty author.
// With right 318, the name gets 318 - 80 = 238 pixels and the author 228. `cut` is set only when
// CutInMiddle actually changed either string.
RowTexts FitRowTexts(const CollectionModel& model, int k, int right, const GridFonts& fonts,
                     const std::function<int(const wxString& text, const wxFont& font)>& measure)
{
    const size_t slot = static_cast<size_t>(k);
    RowTexts texts;
    const wxString& name = model.entryName[slot];
    const wxString author = slot < model.entryAuthor.size() ? model.entryAuthor[slot] : wxString();
    texts.name = CutInMiddle(name, right - kNameLeft, [&](const wxString& text) { return measure(text, fonts.name); });
    texts.author =
        CutInMiddle(author, right - kAuthorLeft, [&](const wxString& text) { return measure(text, fonts.author); });
    texts.cut = texts.name != name || texts.author != author;
    return texts;
}

}  // namespace

wxBEGIN_EVENT_TABLE(MyBrowseCanvas, wxScrolledWindow)
    EVT_PAINT(MyBrowseCanvas::OnPaint)
    EVT_MOUSE_EVENTS(MyBrowseCanvas::OnMouse)
    EVT_KEY_DOWN(MyBrowseCanvas::OnKeyDown)
    EVT_SET_FOCUS(MyBrowseCanvas::OnFocus)
    EVT_KILL_FOCUS(MyBrowseCanvas::OnFocus)
wxEND_EVENT_TABLE()

MyBrowseCanvas::MyBrowseCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxScrolledWindow(parent, id, pos, size, wxTAB_TRAVERSAL | wxHSCROLL | wxVSCROLL, "test canvas")
{
    // The paint handler clears and fills the whole window itself, so the background is not erased
    // before each paint.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetScrollRate(10, 10);
    // A provisional scrolled size, in use until FitVirtualSizeToEntries sizes it to the drawn
    // rows.
    SetVirtualSize(300, 2000);
}

MyBrowseCanvas::~MyBrowseCanvas() = default;

int MyBrowseCanvas::MatchesFilter(int k) const
{
    return ::MatchesFilter(*this, k) ? 1 : 0;
}

void MyBrowseCanvas::FitVirtualSizeToEntries()
{
    // The height is the number of drawn rows, not of entries: 25 rows that pass the filter give 25
    // × kGridRowHeight.
    SetVirtualSize(300, static_cast<int>(DrawnRows(*this).size()) * kGridRowHeight);
}

RowRange MyBrowseCanvas::RowsInView() const
{
    int x = 0;
    int top = 0;
    // Unscrolling the client's top-left corner gives the scrolled y of the window's top edge.
    CalcUnscrolledPosition(0, 0, &x, &top);
    return VisibleRows(*this, top, top + GetClientSize().y);
}

// entryThumb is resized, which keeps bitmaps already made, but a flag vector of the wrong size is
// reset whole.
void MyBrowseCanvas::MakeThumbnails(int first, int end)
{
    const std::vector<int>& drawn = DrawnRows(*this);
    const size_t n = static_cast<size_t>(entryCount);
    if (entryThumb.size() != n)
        entryThumb.resize(n);
    if (thumbTried.size() != n)
        thumbTried.assign(n, 0);
    if (thumbFailed.size() != n)
        thumbFailed.assign(n, 0);
    std::vector<int> entries;
    std::vector<wxString> files;
    for (int row = std::max(first, 0); row < end && row < static_cast<int>(drawn.size()); ++row)
    {
        const size_t k = static_cast<size_t>(drawn[static_cast<size_t>(row)]);
        // An entry is marked as tried before it loads, so each entry is decoded at most once per
        // scan, even when decoding fails.
        if (k >= n || k >= entryIconFile.size() || thumbTried[k])
            continue;
        thumbTried[k] = 1;
        entries.push_back(static_cast<int>(k));
        files.push_back(entryIconFile[k]);
    }
    if (files.empty())
        return;
    // Decoded side by side; the bitmaps are made here, on the GUI thread.
    const std::vector<wxImage> images = LoadPlateThumbnailImages(files, 50);
    const int failuresBefore = thumbFailures;
    for (size_t j = 0; j < images.size(); ++j)
    {
        const size_t k = static_cast<size_t>(entries[j]);
        // A picture that failed leaves an empty bitmap in the slot. thumbCount counts every
        // attempt, failed ones included.
        entryThumb[k] = images[j].IsOk() ? wxBitmap(images[j]) : wxBitmap();
        ++thumbCount;
        // A set without an icon line has nothing to load; one whose icon is missing or damaged is marked.
        if (!images[j].IsOk() && k < entryHasIcon.size() && entryHasIcon[k])
        {
            thumbFailed[k] = 1;
            ++thumbFailures;
        }
    }
    // The callback fires only when this batch added failures, not once per paint.
    if (thumbFailures != failuresBefore && onThumbnailFailures)
        onThumbnailFailures(thumbFailures);
}

void MyBrowseCanvas::ClearThumbnails()
{
    entryThumb.clear();
    thumbTried.clear();
    thumbFailed.clear();
    thumbFailures = 0;
    // Reporting zero lets the browser drop its failure notice for the new scan.
    if (onThumbnailFailures)
        onThumbnailFailures(0);
}

// moved[k] is read as the new index of old entry k, negative when that set is gone. Only tried
// entries carry over, so untried ones are decoded later, when painted. Example: old entry 3 tried,
// with moved[3] = 5, gives tried[5] = 1 and thumbs[5] = the old bitmap. thumbCount is recounted
// from what carried over.
void MyBrowseCanvas::TakeFilledSets(CollectionModel&& scanned)
{
    const std::vector<int> moved = TakeScannedSets(*this, std::move(scanned));
    const size_t n = static_cast<size_t>(entryCount);
    // The fresh vectors are sized to the new entry count, so no old index can reach past it.
    std::vector<wxBitmap> thumbs(n);
    std::vector<char> tried(n, 0);
    std::vector<char> failed(n, 0);
    int failures = 0;
    int made = 0;
    for (size_t k = 0; k < moved.size() && k < thumbTried.size(); ++k)
    {
        if (!thumbTried[k] || moved[k] < 0)
            continue;
        const size_t j = static_cast<size_t>(moved[k]);
        tried[j] = 1;
        ++made;
        if (k < entryThumb.size())
            thumbs[j] = entryThumb[k];
        if (k < thumbFailed.size() && thumbFailed[k])
        {
            failed[j] = 1;
            ++failures;
        }
    }
    entryThumb = std::move(thumbs);
    thumbTried = std::move(tried);
    thumbFailed = std::move(failed);
    thumbCount = made;
    // The listener hears only of a changed count, whether it went up or down.
    if (failures != thumbFailures)
    {
        thumbFailures = failures;
        if (onThumbnailFailures)
            onThumbnailFailures(thumbFailures);
    }
    FitVirtualSizeToEntries();
}

wxString ThumbnailFailureNotice(int failures)
{
    // Zero or a negative count gives no notice, and exactly one takes the singular wording.
    if (failures <= 0)
        return wxString();
    return wxString::Format(failures == 1 ? "%d thumbnail could not be loaded (crossed out in the list)."
                                          : "%d thumbnails could not be loaded (crossed out in the list).",
                            failures);
}

void MyBrowseCanvas::OnPaint(wxPaintEvent& /*event*/)
{
    const RowRange rows = RowsInView();
    // Thumbnails are made before the DC opens, so the rows painted in this pass already have their
    // bitmaps.
    MakeThumbnails(rows.first, rows.end);
    wxPaintDC dc(this);
    // Shifts the origin so that the grid can be drawn in scrolled coordinates.
    DoPrepareDC(dc);
    // Rows end at x 350; the rest of a wider window is the background.
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    int x = 0;
    int top = 0;
    CalcUnscrolledPosition(0, 0, &x, &top);
    DrawCollectionGrid(dc, *this, entryThumb, top, top + GetClientSize().y, &thumbFailed, TextRight());
    if (HasFocus())
    {
        // Where the keyboard is: the chosen row, or the whole grid while none is chosen.
        const int row = RowOfEntry(*this, selectedEntry);
        // The selected row is outlined 1 pixel inside its edges, at most 350 pixels wide. With no
        // selection, the visible client area shrunk by 1 pixel is outlined instead.
        const wxRect mark = row >= 0 ? wxRect(1, row * kGridRowHeight + 1, std::min(350, GetClientSize().x) - 2,
                                              kGridRowHeight - 2)
                                     : wxRect(wxPoint(0, top), GetClientSize()).Deflate(1);
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.SetPen(wxPen(ListRowTextColour(g_skinColours, row >= 0), 1, wxPENSTYLE_DOT));
        dc.DrawRectangle(mark);
    }
}

// Scrolls only when the row sticks out. Example with 70-pixel rows: rowTop 700, top 0 and height
// 300 give wanted = 770 - 300 = 470. At 10 pixels a unit that rounds up to unit 47, while a target
// above rounds down.
void MyBrowseCanvas::ScrollToEntry(int entry)
{
    const int row = RowOfEntry(*this, entry);
    if (row < 0)
        return;
    int x = 0;
    int top = 0;
    CalcUnscrolledPosition(0, 0, &x, &top);
    const int rowTop = row * kGridRowHeight;
    const int height = GetClientSize().y;
    int wanted = top;
    if (rowTop < top)
        wanted = rowTop;
    else if (rowTop + kGridRowHeight > top + height)
        wanted = rowTop + kGridRowHeight - height;
    if (wanted == top)
        return;
    int unitX = 1;
    int unitY = 1;
    GetScrollPixelsPerUnit(&unitX, &unitY);
    // Keeps the division from being by zero when the window has no scroll rate.
    unitY = std::max(unitY, 1);
    // Whole scroll units: rounded toward the row, so that it ends inside the window.
    Scroll(-1, wanted < top ? wanted / unitY : (wanted + unitY - 1) / unitY);
    Refresh();
}

void MyBrowseCanvas::OnKeyDown(wxKeyEvent& event)
{
    // One row less than fits in the window, at least 1: a client four rows high moves three.
    const int page = std::max(GetClientSize().y / kGridRowHeight - 1, 1);
    // Home and End are given as a move past every row.
    constexpr int kAll = 1 << 30;
    int rows = 0;
    switch (event.GetKeyCode())
    {
    case WXK_UP:
    case WXK_NUMPAD_UP:
        rows = -1;
        break;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
        rows = 1;
        break;
    case WXK_PAGEUP:
    case WXK_NUMPAD_PAGEUP:
        rows = -page;
        break;
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_PAGEDOWN:
        rows = page;
        break;
    case WXK_HOME:
    case WXK_NUMPAD_HOME:
        rows = -kAll;
        break;
    case WXK_END:
    case WXK_NUMPAD_END:
        rows = kAll;
        break;
    default:
        break;
    }
    // Keys that are not movement, and movement keys with modifiers, go on to other handlers.
    if (rows == 0 || event.HasAnyModifiers())
    {
        event.Skip();
        return;
    }
    const int entry = EntryMovedBy(*this, selectedEntry, rows);
    // A negative result means no entry to move to, and the view stays as it is.
    if (entry < 0)
        return;
    ScrollToEntry(entry);
    if (onKeyChoice)
        onKeyChoice(entry);
    Refresh();
}

void MyBrowseCanvas::OnFocus(wxFocusEvent& event)
{
    // Repaints so the dotted focus mark appears or goes. Skip keeps the default focus handling.
    Refresh();
    event.Skip();
}

int MyBrowseCanvas::TextRight() const
{
    // Four pixels short of the client width, but never under 120: a width of 200 gives 196, and
    // one of 100 gives 120.
    return std::max(GetClientSize().x - 4, kNameLeft + 40);
}

// Returns empty for an index out of range or a row shown whole, so only cut rows get a tooltip.
// The author is trimmed at both ends, and a blank one leaves the name alone.
wxString MyBrowseCanvas::RowToolTip(int k) const
{
    if (k < 0 || k >= entryCount || static_cast<size_t>(k) >= entryName.size())
        return wxString();
    const auto measure = [this](const wxString& text, const wxFont& font) {
        int width = 0;
        GetTextExtent(text, &width, nullptr, nullptr, nullptr, &font);
        return width;
    };
    const RowTexts texts = FitRowTexts(*this, k, TextRight(), GridFonts(), measure);
    if (!texts.cut)
        return wxString();
    const size_t slot = static_cast<size_t>(k);
    wxString author = slot < entryAuthor.size() ? entryAuthor[slot] : wxString();
    author.Trim(true).Trim(false);
    return author.empty() ? entryName[slot] : entryName[slot] + "\n" + author;
}

void MyBrowseCanvas::ShowToolTipAt(int x, int y)
{
    int scrolledX = 0;
    int scrolledY = 0;
    CalcUnscrolledPosition(x, y, &scrolledX, &scrolledY);
    const int k = ::HitTest(*this, scrolledY);
    // The same entry as last time keeps the current tooltip instead of setting it again on each
    // mouse move.
    if (k == m_toolTipEntry)
        return;
    m_toolTipEntry = k;
    const wxString tip = RowToolTip(k);
    if (tip.empty())
        UnsetToolTip();
    else
        SetToolTip(tip);
}

// A zero wheel delta is taken as 120. Example: rotation 240 with 3 lines per action gives 2
// notches and 6 units up. A turn smaller than a notch still moves one step in its direction, and
// the view never scrolls above unit 0.
void MyBrowseCanvas::OnWheel(wxMouseEvent& event)
{
    // Lines of the scroll rate, as many as the desktop gives a notch, over the whole height however long.
    const int delta = event.GetWheelDelta() > 0 ? event.GetWheelDelta() : 120;
    const int notches = event.GetWheelRotation() / delta;
    const int steps = (notches != 0 ? notches : (event.GetWheelRotation() > 0 ? 1 : -1)) *
                      std::max(event.GetLinesPerAction(), 1);
    int x = 0;
    int y = 0;
    GetViewStart(&x, &y);
    Scroll(x, std::max(0, y - steps));
    Refresh();
}

void MyBrowseCanvas::OnMouse(wxMouseEvent& event)
{
    // Only the vertical wheel is handled here, and a horizontal wheel falls through to Skip.
    if (event.GetEventType() == wxEVT_MOUSEWHEEL && event.GetWheelAxis() == wxMOUSE_WHEEL_VERTICAL)
    {
        OnWheel(event);
        return;
    }
    if (event.Moving() || event.Entering())
        ShowToolTipAt(event.GetX(), event.GetY());
    if (event.LeftDown() || event.ButtonDClick())
    {
        // The arrows go on from the row clicked.
        if (event.LeftDown())
            SetFocus();
        // Stores the click in scrolled coordinates in clickX and clickY before the event is passed
        // on to the parent.
        CalcUnscrolledPosition(event.GetX(), event.GetY(), &clickX, &clickY);
        PassEventToParent(event);
        return;
    }
    // Everything else stays here, with the window's own handling (wheel scrolling) left in place.
    event.Skip();
}

namespace {

// A notice line by line, each shortened in the middle (a long folder path) to the width of the rows.
void DrawNotice(wxDC& dc, const wxString& notice)
{
    constexpr int kLeft = 12;
    // 335 - 2 × 12 = 311 pixels for each line.
    constexpr int kWidth = 335 - 2 * kLeft;
    dc.SetFont(SkinFont(kSkinLabelPoints));
    dc.SetTextForeground(g_skinColours.Cfg);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const int lineHeight = dc.GetCharHeight() + 2;
    int y = 20;
    // With '\0' as the escape character, a backslash in the notice is kept as it stands and does
    // not join lines.
    for (const wxString& line : wxSplit(notice, '\n', '\0'))
    {
        dc.DrawText(wxControl::Ellipsize(line, dc, wxELLIPSIZE_MIDDLE, kWidth), kLeft, y);
        y += lineHeight;
    }
}

}  // namespace

void DrawCollectionGrid(wxDC& dc, const CollectionModel& model, const std::vector<wxBitmap>& thumbs, int top,
                        int bottom, const std::vector<char>* failed, int textRight)
{
    const GridFonts fonts;
    const SkinColours& colours = g_skinColours;
    // The notice stands in for the rows only when there are no entries. Once any entry exists, the
    // notice is not drawn.
    if (model.entryCount == 0 && !model.notice.empty())
    {
        DrawNotice(dc, model.notice);
        return;
    }
    const std::vector<int>& drawn = DrawnRows(model);
    const RowRange rows = VisibleRows(model, top, bottom);

    // The first pass draws backgrounds, squares and pictures for every visible row. All texts
    // follow in the second pass.
    for (size_t row = static_cast<size_t>(rows.first); row < static_cast<size_t>(rows.end); ++row)
    {
        const int k = drawn[row];
        const int y = static_cast<int>(row) * kGridRowHeight;
        // Colours alternate by drawn row, not by entry index, so they still alternate when the
        // filter hides entries.
        wxColour colour = row % 2 == 0 ? colours.CE1bg : colours.CE2bg;
        if (k == model.selectedEntry)
            colour = colours.Cinputsel;
        dc.SetPen(wxPen(colour, 1, wxPENSTYLE_SOLID));
        dc.SetBrush(wxBrush(colour, wxBRUSHSTYLE_SOLID));
        dc.DrawRectangle(0, y, 350, kGridRowHeight);
        dc.SetPen(wxPen(colours.CE1bg, 1, wxPENSTYLE_SOLID));
        dc.SetBrush(wxBrush(colours.CE1bg, wxBRUSHSTYLE_SOLID));
        // The square under the picture shows when the bitmap is empty or smaller than 50 pixels.
        dc.DrawRectangle(10, y + 10, 50, 50);
        const size_t slot = static_cast<size_t>(k);
        if (slot < thumbs.size())
            DrawPicture(dc, thumbs[slot], 10, y + 10, false);
        if (failed && slot < failed->size() && (*failed)[slot])
        {
            // The icon did not load: the square is crossed out in the text colour, not left as an empty box.
            dc.SetPen(wxPen(ListRowTextColour(colours, k == model.selectedEntry), 2, wxPENSTYLE_SOLID));
            // The cross runs 6 pixels inside each edge of the 50-pixel square.
            dc.DrawLine(16, y + 16, 54, y + 54);
            dc.DrawLine(54, y + 16, 16, y + 54);
        }
    }

    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    for (size_t row = static_cast<size_t>(rows.first); row < static_cast<size_t>(rows.end); ++row)
    {
        const size_t k = static_cast<size_t>(drawn[row]);
        dc.SetTextForeground(ListRowTextColour(colours, drawn[row] == model.selectedEntry));
        const int y = static_cast<int>(row) * kGridRowHeight;
        // Texts from set files are drawn as they stand: DrawText interprets no character of them. A name too long
        // for the row keeps its start and its end; the row's tooltip holds the whole of it.
        const RowTexts texts =
            FitRowTexts(model, drawn[row], textRight, fonts, [&dc](const wxString& text, const wxFont& font) {
                int width = 0;
                dc.GetTextExtent(text, &width, nullptr, nullptr, nullptr, &font);
                return width;
            });
        dc.SetFont(fonts.name);
        dc.DrawText(texts.name, kNameLeft, y + 2);
        dc.SetFont(fonts.author);
        dc.DrawText(texts.author, kAuthorLeft, y + 20);
        dc.SetFont(fonts.comment);
        // SplitGridComment gives at most two lines, and the second is drawn only when it is not
        // empty.
        const CommentLines comment = SplitGridComment(model.entryComment[k]);
        dc.DrawText(comment.first, 80, y + 36);
        if (!comment.second.empty())
            dc.DrawText(comment.second, 80, y + 50);
    }
}
