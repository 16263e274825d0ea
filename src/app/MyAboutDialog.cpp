/*
 * Paints the About box by hand on every paint event. Draw clears to the skin background and puts
 * the skin folder's picture at the left edge, centred vertically by AboutPictureTop. It then
 * writes AboutLines at heights taken from the same area height, so most text moves with the
 * picture. The box takes the keyboard itself and closes on a left press through the shared
 * CloseOnEvent helper.
 */
#include "app/MyAboutDialog.h"

#include <wx/dcclient.h>
#include <wx/log.h>

#include "controls/DialogKeys.h"
#include "skin/Skin.h"
#include "skin/SkinFonts.h"
#include "controls/CanvasDrawing.h"
#include "controls/EventPassing.h"
#include "platform/Paths.h"

wxBEGIN_EVENT_TABLE(MyAboutDialog, wxDialog)
    EVT_LEFT_DOWN(MyAboutDialog::CloseOnEvent)
    EVT_PAINT(MyAboutDialog::OnPaint)
wxEND_EVENT_TABLE()

int AboutPictureTop(int areaHeight)
{
    // Height 500 gives 25 and 449 gives 0, because -1 / 2 truncates. An area shorter than the
    // picture gives a negative top: 440 gives -5.
    return (areaHeight - kAboutHeight) / 2;
}

std::vector<AboutLine> AboutLines(int areaHeight)
{
    const int y0 = AboutPictureTop(areaHeight);
    return {
        // The only line that stays put: it sits in the picture's lower band whatever the box's height.
        {410, wxString::FromUTF8("\xC2\xA9 2026 the Tessaro developers")},
        {y0 + 110, "Many thanks to everyone who tested Tessaro"},
        {y0 + 125, "and helped it along with suggestions and bug reports,"},
        {y0 + 140, "and to all who contributed code, pictures"},
        {y0 + 155, "and documentation."},
        {y0 + 185, "This software uses wxWidgets"},
        {y0 + 200, "released under wxwindows library licence 3.0"},
        {y0 + 215, "Thanks to the wxWidgets developers for the toolkit."},
        {y0 + 245, "This software uses the FreeImage open source image library."},
        {y0 + 260, "See the FreeImage documentation for details."},
        {y0 + 275, "FreeImage is used under the  FIPL, version 1.0"},
    };
}

MyAboutDialog::MyAboutDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                             const wxSize& size, long style, const wxString& name)
    : wxDialog(parent, id, title, pos, size, style, name)
{
    // The paint handler covers the whole area itself, so no separate background erase runs before
    // it.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // The box has no child to take the keyboard: it takes it itself, so that Escape reaches it.
    SetCanFocus(true);
    SetFocus();
    AnswerEscapeAndReturn(*this, wxID_NONE);
}

void MyAboutDialog::Draw(wxDC& dc, const wxSize& size)
{
    wxBitmap picture;
    {
        // Silences the library's error log while the picture is looked for and loaded; a missing
        // or unreadable file leaves the bitmap invalid.
        wxLogNull quiet;  // without its picture the box still shows its texts
        const wxString path = SkinFolder() + kAboutPictureName;
        if (IsRegularFile(path))
            picture.LoadFile(path, wxBITMAP_TYPE_PNG);
    }
    dc.SetBackground(wxBrush(g_skinColours.Cbg, wxBRUSHSTYLE_SOLID));
    dc.SetTextForeground(g_skinColours.Cfg);
    dc.Clear();
    DrawPicture(dc, picture, 0, AboutPictureTop(size.y), false);
    dc.SetFont(SkinFont(kSkinLabelPoints));
    dc.SetTextForeground(wxColour(20, 20, 20));
    for (const AboutLine& line : AboutLines(size.y))
        dc.DrawText(line.text, 10, line.y);
}

void MyAboutDialog::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    Draw(dc, GetClientSize());
}

// The global scope qualifier reaches the free helper; the bare name would call this member again.
void MyAboutDialog::CloseOnEvent(wxMouseEvent& event)
{
    ::CloseOnEvent(event);
}
