#include "controls/MessageBox.h"

#include <algorithm>
#include <memory>

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/display.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/time.h>
#include <wx/toplevel.h>
#include <wx/tokenzr.h>

#include "platform/TextCase.h"

namespace {

const wxString kEllipsis = wxString::FromUTF8("\xE2\x80\xA6");

constexpr int kMargin = 12;
// What the window manager adds around a dialog (its frame on each side) and what a box holds besides its text
// (title bar, buttons, margins), so that the whole box stays inside the screen's free area.
constexpr int kFrameAllowance = 16;
constexpr int kChromeHeight = 140;

// The free area of the screen the box opens on (the desktop's panels left out).
wxRect ScreenArea(const wxWindow* parent)
{
    const int index = parent ? wxDisplay::GetFromWindow(parent) : wxNOT_FOUND;
    return wxDisplay(static_cast<unsigned>(index == wxNOT_FOUND ? 0 : index)).GetClientArea();
}

// The text broken into rows of at most `width` pixels, each line of it on its own: at blanks and after "/" where it
// can, inside a word or name where it must. Nothing is cut, and blanks stay where a row was broken at them, so
// the rows joined give back the text to its last character.
wxString WrapRows(const wxWindow& window, const wxString& text, int width)
{
    // No character is narrower than a pixel, so a start longer than the row in characters cannot fit, and a long
    // name is never measured whole for every row.
    const TextMeasure measure = [&window, width](const wxString& part) {
        return static_cast<int>(part.length()) > width ? width + 1 : window.GetTextExtent(part).x;
    };
    // A line is wrapped a few rows at a time, so that a name of megabytes costs its length, not its length times
    // its rows: of each piece all rows but the last are kept, which the piece's end may have broken early.
    const size_t piece = 4 * static_cast<size_t>(width);
    wxString rows;
    wxStringTokenizer lines(text, "\n", wxTOKEN_RET_EMPTY_ALL);
    for (bool first = true; lines.HasMoreTokens(); first = false)
    {
        const wxString line = lines.GetNextToken();
        rows << (first ? "" : "\n");
        size_t start = 0;
        while (line.length() - start > piece)
        {
            const wxString wrapped = WrapAtWords(line.Mid(start, piece), width, kEveryLine, measure, LineBlanks::Keep).text;
            // A piece all of blanks is one row: kept whole.
            const int last = wrapped.Find('\n', true);
            const wxString kept = last == wxNOT_FOUND ? wrapped : wrapped.Left(static_cast<size_t>(last));
            rows << kept << "\n";
            start += kept.length() - static_cast<size_t>(kept.Freq('\n'));
        }
        rows << WrapAtWords(line.Mid(start), width, kEveryLine, measure, LineBlanks::Keep).text;
    }
    return rows;
}

// What the window manager's title bar takes to show the title whole: the title in a bold font a size larger than
// the box's, as title bars draw it, between the bar's own picture and buttons. Narrower, a box as short as "Really
// Quit ?" shows its title cut ("Te...aro").
constexpr int kTitleBarButtons = 120;
int TitleBarWidth(const wxWindow& box, const wxString& title)
{
    wxFont font = box.GetFont().Bold();
    font.SetFractionalPointSize(font.GetFractionalPointSize() * 1.25);
    wxMemoryDC measure;  // measures before the box is shown
    measure.SetFont(font);
    return measure.GetTextExtent(title).x + kTitleBarButtons;
}

int ToMessageBoxAnswer(int id)
{
    switch (id)
    {
    case wxID_YES:
        return wxYES;
    case wxID_NO:
        return wxNO;
    case wxID_CANCEL:
        return wxCANCEL;
    default:
        return wxOK;
    }
}

}  // namespace

wxString BoundedMessage(const wxString& message)
{
    const wxArrayString lines = wxStringTokenize(message, "\n", wxTOKEN_RET_EMPTY_ALL);
    if (lines.size() <= static_cast<size_t>(kMessageRows))
        return message;
    // One row is kept for the line that counts the rest.
    const size_t shown = kMessageRows - 1;
    wxString bounded;
    for (size_t i = 0; i < shown; ++i)
        bounded << lines[i] << "\n";
    bounded << kEllipsis << " and " << (lines.size() - shown) << " more";
    return bounded;
}

MyMessageDialog::MyMessageDialog(wxWindow* parent, const wxString& message, const wxString& caption, long style)
    : wxMessageDialogBase(parent, message, caption, style)
{
}

int MyMessageDialog::ShowModal()
{
    // Built here, as the toolkit's box is, so that labels and texts set after construction count.
    if (!m_text)
        Build();
    return wxDialog::ShowModal();
}

void MyMessageDialog::Build()
{
    wxDialog::Create(m_parent, wxID_ANY, m_caption, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE);
    const wxRect area = ScreenArea(m_parent);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    int besideText = 2 * kMargin + 2 * kFrameAllowance;
    if (GetEffectiveIcon() != wxICON_NONE)
    {
        const wxBitmap icon = wxArtProvider::GetMessageBoxIcon(static_cast<int>(GetEffectiveIcon()));
        row->Add(new wxStaticBitmap(this, wxID_ANY, icon), 0, wxRIGHT | wxALIGN_TOP, kMargin);
        besideText += icon.GetWidth() + kMargin;
    }
    const int scrollBar = std::max(0, wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this)) + 8;
    const int rowWidth = std::max(1, std::min(GetCharWidth() * kMessageRowChars, area.width - besideText - scrollBar));
    const int maxHeight = std::max(GetCharHeight(), std::min(GetCharHeight() * kMessageRows,
                                                             area.height - 2 * kFrameAllowance - kChromeHeight));

    const wxString rows = WrapRows(*this, GetFullMessage(), rowWidth);
    wxCoord width = 0;
    wxCoord height = maxHeight + 1;
    if (rows.Freq('\n') < kMessageRows)
    {
        wxMemoryDC measure;  // measures in the dialog's font before it is shown
        measure.SetFont(GetFont());
        measure.GetMultiLineTextExtent(rows, &width, &height);
    }
    if (height <= maxHeight)
    {
        auto* label = new wxStaticText(this, wxID_ANY, wxString());
        label->SetLabelText(rows);
        m_text = label;
    }
    else
    {
        // Whole and selectable within the box's rows. Broken into rows here, as the label is: the toolkit's own
        // wrapping takes seconds over a long name.
        auto* field = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition,
                                     wxSize(rowWidth + scrollBar, maxHeight),
                                     wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP);
        field->ChangeValue(rows);
        m_text = field;
    }
    row->Add(m_text, 0, wxALIGN_TOP);

    auto* buttons = new wxStdDialogButtonSizer;
    const long style = GetMessageDialogStyle();
    wxButton* chosen = nullptr;
    const auto add = [&](wxWindowID id, const wxString& label, bool isDefault) {
        auto* button = new wxButton(this, id, label);
        buttons->AddButton(button);
        if (isDefault || !chosen)
            chosen = button;
    };
    if (style & wxYES)
    {
        add(wxID_YES, GetYesLabel(), false);
        add(wxID_NO, GetNoLabel(), (style & wxNO_DEFAULT) != 0);
        SetAffirmativeId(wxID_YES);
    }
    if (style & wxOK)
        add(wxID_OK, GetOKLabel(), false);
    if (style & wxCANCEL)
        add(wxID_CANCEL, GetCancelLabel(), (style & wxCANCEL_DEFAULT) != 0);
    buttons->Realize();
    chosen->SetDefault();
    chosen->SetFocus();
    // Escape and the close box answer as the toolkit's box does: Cancel, else No, else OK.
    SetEscapeId((style & wxCANCEL) ? wxID_CANCEL : (style & wxYES) ? wxID_NO : wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) { EndModal(event.GetId()); });
    if (m_keysAfterAPause)
    {
        // Counted from the box's showing and from every key since: a key pressed before it appeared, delivered to
        // it by the toolkit once it holds the keyboard, and the keys of someone still typing, are all dropped.
        auto quietSince = std::make_shared<wxLongLong>(wxGetLocalTimeMillis());
        Bind(wxEVT_SHOW, [quietSince](wxShowEvent& event) {
            if (event.IsShown())
                *quietSince = wxGetLocalTimeMillis();
            event.Skip();
        });
        Bind(wxEVT_CHAR_HOOK, [quietSince](wxKeyEvent& event) {
            const wxLongLong now = wxGetLocalTimeMillis();
            if (now - *quietSince >= kUnaskedBoxQuietMs)
            {
                event.Skip();
                return;
            }
            *quietSince = now;
        });
    }

    auto* whole = new wxBoxSizer(wxVERTICAL);
    whole->Add(row, 0, wxALL, kMargin);
    whole->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, kMargin);
    whole->SetMinSize(wxSize(std::min(TitleBarWidth(*this, m_caption), area.width - 2 * kFrameAllowance), -1));
    SetSizerAndFit(whole);
    Centre(wxBOTH);
    // A parent near the screen's edge would push a centred box off it.
    const wxRect box = GetRect();
    Move(std::clamp(box.x, area.x, std::max(area.x, area.GetRight() - box.width)),
         std::clamp(box.y, area.y, std::max(area.y, area.GetBottom() - box.height)));
}

int ShowMessageBox(wxWindow* parent, const wxString& message, const wxString& title, long style)
{
    MyMessageDialog box(parent, BoundedMessage(message), title, style);
    return ToMessageBoxAnswer(box.ShowModal());
}

void ShowMessageBoxLater(wxWindow* over, const wxString& message, long style)
{
    wxApp* app = wxTheApp;
    if (!app)
        return;
    app->CallAfter([over, message, style] {
        if (!wxTheApp)
            return;
        // The window may have been closed since: only one still in the list of open windows is used.
        const bool open = over && std::find(wxTopLevelWindows.begin(), wxTopLevelWindows.end(), over) !=
                                      wxTopLevelWindows.end() && !over->IsBeingDeleted() && over->IsShown();
        MyMessageDialog box(open ? over : wxTheApp->GetTopWindow(), BoundedMessage(message), "Tessaro", style);
        box.TakeKeysOnlyAfterAPause();
        box.ShowModal();
    });
}
