/*
 * Shows the lights as a scrolling list of rounded bands with labels, value boxes and a colour
 * swatch, followed by an "Add Light" row. One set of six text editors serves every band: selecting
 * a light moves them over its band and fills them, and their text events write straight into that
 * light's arrays, and for U and V into the preview's dots. Mouse presses go through
 * LightListMouseRule, which decides adding, selecting, deleting, placing, choosing a colour or
 * passing the event up; changes to the list are announced with an ID_LIGHTS_CHANGED command.
 */
#include "lights/MyLightCanvas.h"

#include <algorithm>

#include <wx/colordlg.h>
#include <wx/dcclient.h>
#include <wx/textctrl.h>

#include "skin/Skin.h"
#include "skin/SkinContrast.h"
#include "skin/SkinFonts.h"
#include "controls/CanvasDrawing.h"
#include "controls/DrawnControlRules.h"
#include "controls/EventPassing.h"
#include "controls/WholeText.h"
#include "document/SetFileLines.h"
#include "lights/MyBigFrame.h"
#include "skin/MainWindowIds.h"
#include "platform/Saturate.h"

wxIMPLEMENT_DYNAMIC_CLASS(MyLightCanvas, wxScrolledWindow);

wxBEGIN_EVENT_TABLE(MyLightCanvas, wxScrolledWindow)
    EVT_PAINT(MyLightCanvas::OnPaint)
    EVT_ERASE_BACKGROUND(MyLightCanvas::OnEraseBackground)
    EVT_MOUSE_EVENTS(MyLightCanvas::OnMouse)
    EVT_TEXT(ID_LIGHT_NAME_TEXT, MyLightCanvas::OnNameText)
    EVT_TEXT(ID_LIGHT_COMMENT_TEXT, MyLightCanvas::OnCommentText)
    EVT_TEXT(ID_LIGHT_COLOR_TEXT, MyLightCanvas::OnColorText)
    EVT_TEXT(ID_LIGHT_MULTI_TEXT, MyLightCanvas::OnMultiText)
    EVT_TEXT(ID_LIGHT_U_TEXT, MyLightCanvas::OnUText)
    EVT_TEXT(ID_LIGHT_V_TEXT, MyLightCanvas::OnVText)
    EVT_BUTTON(ID_SUN_PLACE, MyLightCanvas::OnPlaceToggle)
    EVT_BUTTON(ID_LIGHTS_CHANGED, MyLightCanvas::PassEventToParent)
wxEND_EVENT_TABLE()

namespace {

// The colour box is narrowed by its swatch: "255 255 255" fits it only in the skin's smaller font.
const wxFont& ColourFont()
{
    return SmallListFont();
}

// Fills the box and its outline in the input background colour, then writes the text 3 pixels in
// from the left; empty text leaves only the filled box.
void DrawValueBox(wxDC& dc, const wxRect& box, const wxString& text, const SkinColours& colours)
{
    dc.SetBrush(wxBrush(colours.Cinputbg));
    dc.SetPen(wxPen(colours.Cinputbg, 1));
    dc.DrawRectangle(box);
    if (text.empty())
        return;
    dc.SetTextForeground(colours.Cinputfg);
    dc.DrawText(text, box.x + 3, box.y);
}

}  // namespace

MyLightCanvas::MyLightCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    // The paint covers the whole surface itself, so there is nothing to erase first.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Create(parent, id, pos, size, style, "test canvas");
    SetScrollRate(10, 10);
    // The virtual size starts as the window size; LightCountChanged sets it from the number of
    // lights.
    SetVirtualSize(size);

    // Ids, starting texts and editors follow the order of LightEditorPlaces and LightEditorTexts,
    // and the six members are taken by index below; changing one order means changing all of them.
    const std::array<int, kLightEditorCount> ids = {ID_LIGHT_NAME_TEXT, ID_LIGHT_COLOR_TEXT, ID_LIGHT_MULTI_TEXT,
                                                    ID_LIGHT_U_TEXT,    ID_LIGHT_V_TEXT,     ID_LIGHT_COMMENT_TEXT};
    const std::array<const char*, kLightEditorCount> texts = {"", "0 0 0", "0.0", "", "", ""};
    const auto places = LightEditorPlaces(0);
    std::array<wxTextCtrl*, kLightEditorCount> editors{};
    for (size_t i = 0; i < editors.size(); ++i)
    {
        // The colour editor is 15 pixels narrower, as is the colour value box DrawLightList draws.
        const int width = ids[i] == ID_LIGHT_COLOR_TEXT ? m_editWidth - 15 : m_editWidth;
        editors[i] = new wxTextCtrl(this, ids[i], texts[i], wxPoint(places[i].x, places[i].y), wxSize(width, 15),
                                    wxBORDER_NONE | wxTE_PROCESS_ENTER, wxDefaultValidator, "text");
        editors[i]->SetFont(ids[i] == ID_LIGHT_COLOR_TEXT ? ColourFont() : ListFont());
        editors[i]->SetForegroundColour(g_skinColours.Cinputfg);
        editors[i]->SetBackgroundColour(g_skinColours.Cinputbg);
        editors[i]->Hide();
    }
    m_nameEdit = editors[0];
    m_colorEdit = editors[1];
    m_multiEdit = editors[2];
    m_uEdit = editors[3];
    m_vEdit = editors[4];
    m_commentEdit = editors[5];

    // m_chooseColour is what ChooseSelectedColour calls; this default opens the full colour dialog
    // at the given colour and yields nothing when it is cancelled.
    m_chooseColour = [this](const wxColour& start) -> std::optional<wxColour> {
        wxColourData data;
        data.SetChooseFull(true);
        data.SetColour(start);
        wxColourDialog dialog(this, &data);
        dialog.SetTitle("Choose Color");
        if (dialog.ShowModal() != wxID_OK)
            return std::nullopt;
        return dialog.GetColourData().GetColour();
    };
}

MyLightCanvas::~MyLightCanvas()
{
    ClearLights();
}

std::array<wxTextCtrl*, kLightEditorCount> MyLightCanvas::Editors() const
{
    return {m_nameEdit, m_colorEdit, m_multiEdit, m_uEdit, m_vEdit, m_commentEdit};
}

void MyLightCanvas::LightCountChanged()
{
    if (!m_nameEdit)
        return;  // made by class name: no window
    // One band per light plus 30 pixels for the Add Light row.
    SetVirtualSize(160, kLightBandHeight * m_lightCount + 30);
    // When the selection no longer names a light the editors are hidden, but m_selectedLight is
    // left as it is, unlike HideEditControls.
    if (!IsLight(m_selectedLight))
        for (wxTextCtrl* editor : Editors())
            editor->Hide();
}

void MyLightCanvas::HideEditControls()
{
    // The null checks let this run before the editors exist; the selection is cleared either way,
    // and a repaint happens only once there are editors.
    for (wxTextCtrl* editor : Editors())
        if (editor)
            editor->Hide();
    m_selectedLight = -1;
    if (m_nameEdit)
        Refresh();
}

void MyLightCanvas::SelectLight(int row)
{
    const auto places = LightEditorPlaces(row);
    const auto texts = LightEditorTexts(*this, row);
    const auto editors = Editors();
    for (size_t i = 0; i < editors.size(); ++i)
    {
        editors[i]->Hide();
        // LightEditorPlaces gives list coordinates; CalcScrolledPosition moves them to where the
        // band appears at the current scroll.
        editors[i]->Move(CalcScrolledPosition(wxPoint(places[i].x, places[i].y)));
        // A name or comment from the set file is bounded as the main window's texts are; a bounded one cannot be
        // edited, so the cut text never replaces the whole.
        if (editors[i] == m_nameEdit)
            ShowStoredText(*editors[i], texts[i], kShownTextLimit, false);
        else if (editors[i] == m_commentEdit)
            ShowStoredText(*editors[i], texts[i], kCommentShownLimit, false);
        else
            editors[i]->ChangeValue(texts[i]);
        editors[i]->Show();
        editors[i]->Refresh();
    }
    m_selectedLight = row;
}

void MyLightCanvas::MoveEditors(int row)
{
    const auto places = LightEditorPlaces(row);
    const auto editors = Editors();
    for (size_t i = 0; i < editors.size(); ++i)
        editors[i]->Move(CalcScrolledPosition(wxPoint(places[i].x, places[i].y)));
}

void MyLightCanvas::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    // The area is cleared before DoPrepareDC shifts the origin, so scrolling does not offset the
    // clear.
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    DoPrepareDC(dc);
    // top is the list y of the client's first row; only bands meeting top .. top + client height
    // are drawn.
    const int top = CalcUnscrolledPosition(wxPoint(0, 0)).y;
    DrawLightList(dc, *this, g_skinColours, g_skinBitmaps, m_editWidth, top, top + GetClientSize().y);
    // When m_relayoutEditors is 1 and a light is selected, the editors follow the band once and
    // the flag drops to 0.
    if (m_relayoutEditors == 1 && IsLight(m_selectedLight))
    {
        MoveEditors(m_selectedLight);
        m_relayoutEditors = 0;
    }
}

void MyLightCanvas::OnEraseBackground(wxEraseEvent&)
{
}

void MyLightCanvas::OnMouse(wxMouseEvent& event)
{
    const wxEventType type = event.GetEventType();
    // Each wheel event scrolls 10 units, which at the 10-pixel scroll rate is 100 pixels, whatever
    // the rotation's size, and never above the top; the event still goes on to the rule below.
    if (type == wxEVT_MOUSEWHEEL)
    {
        const int start = GetViewStart().y;
        if (event.GetWheelRotation() < 0)
            Scroll(-1, start + 10);
        else if (event.GetWheelRotation() > 0)
            Scroll(-1, std::max(0, start - 10));
    }

    const wxPoint at = CalcUnscrolledPosition(event.GetPosition());
    const bool press = type == wxEVT_LEFT_DOWN || event.ButtonDClick(wxMOUSE_BTN_ANY);
    // Unscrolled positions let the rule work in list coordinates whatever the scroll offset.
    const LightListMouse rule = LightListMouseRule(at.x, at.y, press, m_lightCount, m_selectedLight, m_placingOn,
                                                   m_editWidth);
    if (rule.add)
    {
        AddLight("Light", 0, 0, 0, 0.0, 0.0, 0.0, "");
        Refresh();
        // Down to the end of the list, so the new light and the "Add Light" row are in view.
        const int hidden = GetVirtualSize().y - GetClientSize().y;
        // Rounded up to whole 10-pixel scroll units: 95 hidden pixels give unit 10, 100 pixels
        // down, which reaches the end.
        Scroll(-1, std::max(0, (hidden + 9) / 10));
        QueueCommand(*this, ID_LIGHTS_CHANGED);
    }
    // Checked after adding, so one event can both add and pass up; it returns before any selection
    // or box action.
    if (rule.passUp)
    {
        ::PassEventToParent(event);
        return;
    }
    // When the rule both selects and names a box, the box then acts on the light just selected.
    if (rule.select >= 0)
        SelectLight(rule.select);

    switch (rule.box)
    {
    case LightBox::Delete:
        if (IsLight(m_selectedLight))
        {
            DeleteLight(m_selectedLight);
            Refresh();
            QueueCommand(*this, ID_LIGHTS_CHANGED);
        }
        break;
    case LightBox::Place:
        // The queued ID_SUN_PLACE command reaches OnPlaceToggle through the event table.
        QueueCommand(*this, ID_SUN_PLACE);
        break;
    case LightBox::Swatch:
        ChooseSelectedColour();
        break;
    case LightBox::None:
        break;
    }
}

void MyLightCanvas::ChooseSelectedColour()
{
    const int light = m_selectedLight;
    if (!IsLight(light) || !m_chooseColour)
        return;
    const auto i = static_cast<size_t>(light);
    // Channels are cut to their low byte for the dialog's start colour, with full alpha.
    const wxColour start(LowByte(lightRed[i]), LowByte(lightGreen[i]), LowByte(lightBlue[i]), 255);
    const std::optional<wxColour> chosen = m_chooseColour(start);
    // The dialog ran its own event loop: make sure the light is still there.
    if (!chosen || !IsLight(light))
        return;
    lightRed[i] = chosen->Red();
    lightGreen[i] = chosen->Green();
    lightBlue[i] = chosen->Blue();
    // The colour field shows the light's numbers; silently, as its own handler would only store them again.
    if (m_selectedLight == light)
        m_colorEdit->ChangeValue(LightEditorTexts(*this, light)[1]);
    Refresh();
    QueueCommand(*this, ID_LIGHTS_CHANGED);
}

void MyLightCanvas::OnNameText(wxCommandEvent& event)
{
    if (IsLight(m_selectedLight))
        lightName[static_cast<size_t>(m_selectedLight)] = event.GetString();
}

void MyLightCanvas::OnCommentText(wxCommandEvent& event)
{
    if (IsLight(m_selectedLight))
        lightComment[static_cast<size_t>(m_selectedLight)] = event.GetString();
}

void MyLightCanvas::OnColorText(wxCommandEvent& event)
{
    const wxString text = event.GetString();
    // An empty field changes nothing; only a successful parse is copied back into the light,
    // though the canvas repaints either way.
    if (text.empty() || !IsLight(m_selectedLight))
        return;
    const auto i = static_cast<size_t>(m_selectedLight);
    ColourTriple colour{lightRed[i], lightGreen[i], lightBlue[i]};
    if (ParseColourText(text, colour))
    {
        lightRed[i] = colour.red;
        lightGreen[i] = colour.green;
        lightBlue[i] = colour.blue;
    }
    Refresh();
}

void MyLightCanvas::OnMultiText(wxCommandEvent& event)
{
    double value = 0.0;
    // Text ParseWholeNumber rejects keeps the old factor.
    if (IsLight(m_selectedLight) && ParseWholeNumber(event.GetString(), value))
        lightMulti[static_cast<size_t>(m_selectedLight)] = value;
}

void MyLightCanvas::OnUText(wxCommandEvent& event)
{
    StorePosition(event.GetString(), lightU, &MarkerList::markerU);
}

void MyLightCanvas::OnVText(wxCommandEvent& event)
{
    StorePosition(event.GetString(), lightV, &MarkerList::markerV);
}

// Stores a parsed position into the given light array and, through the member pointer, into the
// matching preview dot, so one routine serves both U and V.
void MyLightCanvas::StorePosition(const wxString& text, std::vector<double>& positions,
                                  std::vector<double> MarkerList::*markerPositions)
{
    double value = 0.0;
    if (!IsLight(m_selectedLight) || !ParseWholeNumber(text, value))
        return;
    const auto i = static_cast<size_t>(m_selectedLight);
    positions[i] = value;
    if (!m_markerView)
        return;
    // The dot is written only when the preview has one at this index, yet the preview repaints
    // either way.
    if (m_markerView->IsMarker(m_selectedLight))
        (m_markerView->*markerPositions)[i] = value;
    m_markerView->Refresh();
}

void MyLightCanvas::OnPlaceToggle(wxCommandEvent& event)
{
    // The placing light is taken from the selection before HideEditControls resets it to -1; any
    // value other than 1 turns placing on.
    m_placingLight = m_selectedLight;
    m_placingOn = m_placingOn == 1 ? 0 : 1;
    HideEditControls();
    PassEventToParent(event);
}

// Event-table target for ID_LIGHTS_CHANGED; the global scope makes it call the free function
// rather than itself.
void MyLightCanvas::PassEventToParent(wxCommandEvent& event)
{
    ::PassEventToParent(event);
}

// Draws in list coordinates: the Add Light row below the last band always, and bands only for the
// rows RowsInBand finds between visibleTop and visibleBottom. Labels and value boxes sit at the
// places LightEditorPlaces gives, so the hidden editors line up with the drawn boxes.
void DrawLightList(wxDC& dc, const LightList& lights, const SkinColours& colours, const SkinBitmaps& bitmaps,
                   int editWidth, int visibleTop, int visibleBottom)
{
    dc.SetFont(ListFont());
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    // Example: an edit width of 100 gives 185-pixel bands, with the placing button drawn at x 165.
    const int panelWidth = editWidth + 85;

    // The Add Light row starts where the band after the last light would: with 3 lights, at 3 band
    // heights.
    const int addRow = kLightBandHeight * lights.m_lightCount;
    dc.SetBrush(wxBrush(colours.CE1bg));
    dc.SetPen(wxPen(colours.CE1bg, 1));
    dc.DrawRoundedRectangle(0, addRow, panelWidth, 22, 5);
    DrawPicture(dc, bitmaps.llbuttonoff, 10, addRow, true);
    dc.SetTextForeground(ReadableOn(colours.Cfg, colours.CE1bg));
    dc.DrawText("Add Light", editWidth + 20, addRow + 4);

    static const char* const labels[] = {"Light Name", "Color", "Multiply", "Pos U", "Pos V", "Comment"};
    const RowRange rows = RowsInBand(visibleTop, visibleBottom, kLightBandHeight, lights.m_lightCount);
    for (int i = rows.first; i < rows.end; ++i)
    {
        const auto k = static_cast<size_t>(i);
        const int top = kLightBandHeight * i;
        dc.SetBrush(wxBrush(colours.CE1bg));
        dc.SetPen(wxPen(colours.CE1bg, 1));
        dc.DrawRoundedRectangle(0, top, panelWidth, 127, 5);
        DrawPicture(dc, bitmaps.llbuttonoff, 10, top, true);
        // The placing button's picture is different for the one light being placed while placing
        // is on.
        const bool placing = i == lights.m_placingLight && lights.m_placingOn == 1;
        DrawPicture(dc, placing ? bitmaps.llbuttonmouseoff : bitmaps.llbuttonmouseon, editWidth + 65, top, true);

        dc.SetTextForeground(colours.Cfg);
        dc.SetFont(ListFont());
        const auto places = LightEditorPlaces(i);
        for (size_t row = 0; row < places.size(); ++row)
            dc.DrawText(labels[row], 10, places[row].y);

        dc.SetBrush(wxBrush(wxColour(LowByte(lights.lightRed[k]), LowByte(lights.lightGreen[k]),
                                     LowByte(lights.lightBlue[k]))));
        dc.SetPen(wxPen(*wxBLACK, 1));
        dc.DrawRoundedRectangle(75, top + 44, 10, 10, 3);

        const auto texts = LightEditorTexts(lights, i);
        for (size_t row = 0; row < places.size(); ++row)
        {
            const bool colourRow = row == 1;
            const wxRect box(places[row].x, places[row].y, colourRow ? editWidth - 15 : editWidth, 15);
            // Name and comment, the first and last rows, go through LightBoxText; the other rows
            // are shown as LightEditorTexts gives them.
            const bool literal = row == 0 || row == kLightEditorCount - 1;
            dc.SetFont(colourRow ? ColourFont() : ListFont());
            DrawValueBox(dc, box, literal ? LightBoxText(texts[row]) : texts[row], colours);
        }
    }
}
