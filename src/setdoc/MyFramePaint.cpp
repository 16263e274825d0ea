#include <wx/bmpbuttn.h>
#include <wx/dcclient.h>
#include <wx/textctrl.h>

#include "controls/CanvasDrawing.h"
#include "controls/WholeText.h"
#include "document/SetFileLines.h"
#include "setdoc/PanelRules.h"
#include "skin/Skin.h"
#include "skin/SkinFonts.h"
#include "setdoc/MyFrame.h"

// The frame's own surface: the left band with its grey edge, the rule above the editing panel and the captions
// of the page buttons. The frame's background style leaves all erasing to this handler.
void MyFrame::OnPaint(wxPaintEvent& /*event*/)
{
    wxPaintDC dc(this);
    PrepareDC(dc);
    const wxSize size = GetClientSize();
    const int w = size.x;
    const int h = size.y;

    dc.SetTextForeground(g_skinColours.CE1fg);
    dc.SetTextBackground(g_skinColours.CE1bg);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();

    // Only the band's right edge, at x 78, lies inside the window.
    dc.SetPen(*wxMEDIUM_GREY_PEN);
    dc.SetBrush(wxBrush(g_skinColours.CE1bg));
    dc.DrawRectangle(-1, -1, 80, h + 2);

    dc.SetPen(*wxMEDIUM_GREY_PEN);
    dc.DrawLine(100, 300, w - 200, 300);

    dc.SetPen(wxPen(g_skinColours.CE1fg, 1));
    dc.SetFont(SkinFont(kSkinLabelPoints));
    dc.SetTextForeground(g_skinColours.CE1fg);
    dc.SetTextBackground(g_skinColours.CE1bg);
    static const struct
    {
        const char* text;
        int y;
    } captions[] = {{"Icon", 55}, {"Background", 135}, {"Enviroment", 215}, {"Reflection", 295}, {"Plates", 375}};
    for (const auto& caption : captions)
        dc.DrawText(caption.text, 10, caption.y);

    // The page button with the keyboard is marked around its picture, on the band: the toolkit's own mark lies
    // inside the button, on the picture, where it may not show at all.
    for (const wxWindow* button : {m_iconButton, m_bgButton, m_envButton, m_refButton, m_platesButton})
        if (button)
            DrawPictureKeyMark(dc, *button, g_skinColours.CE1bg);

    // With notification, so the name field's handler stores the name back on every paint. The toolkit leaves an
    // unchanged text alone, so this does not repaint the frame again; a name beyond the field's bound already
    // shows as much as it ever does, cut, and is left alone.
    if (!m_nameText)
        return;
    const wxString shown = m_nameText->GetValue();
    if (!KeepsStoredText(m_header.name, shown, false, kShownTextLimit) && shown != m_header.name)
        ShowFieldText(m_nameText, m_header.name);
}

// Every paint writes the set's name into its field, so the field must keep the set's name up to date as the user
// types, or a repaint would take back what was typed.
void MyFrame::OnNameText(wxCommandEvent& event)
{
    StoreFieldText(m_header.name, event);
    if (m_nameText && m_nameText->IsEditable())
        TipWholeFieldText(*m_nameText);
}
