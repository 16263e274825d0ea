#include "browser/SetFolderDialogs.h"

#include <wx/bmpbuttn.h>
#include <wx/dcmemory.h>
#include <wx/filefn.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "controls/DialogKeys.h"
#include "skin/Skin.h"
#include "skin/SkinFonts.h"
#include "controls/ApplyButton.h"
#include "platform/Paths.h"

wxBEGIN_EVENT_TABLE(MySetFolderDialog, wxDialog)
    EVT_BUTTON(wxID_EXIT, MySetFolderDialog::MyDialogCancel)
    EVT_BUTTON(ID_DIALOG_CANCEL, MySetFolderDialog::MyDialogCancel)
    EVT_BUTTON(ID_DIALOG_OK, MySetFolderDialog::MyDialogOk)
    EVT_BUTTON(wxID_OK, MySetFolderDialog::MyDialogOk)
wxEND_EVENT_TABLE()

// Searched before the shared table of the base.
wxBEGIN_EVENT_TABLE(MyDupliDialog, MySetFolderDialog)
    EVT_BUTTON(ID_DIALOG_PICK_FOLDER, MyDupliDialog::OnChooseFolder)
wxEND_EVENT_TABLE()

namespace {

ApplyButton* AddSkinButton(wxWindow* parent, int id, const wxBitmap& normal, const wxBitmap& hover,
                           const wxPoint& pos, const wxColour& background)
{
    auto* button = new ApplyButton(parent, id, normal, hover, 0, pos, wxDefaultSize, wxBORDER_NONE,
                                   wxDefaultValidator, "");
    button->SetBackgroundColour(background);
    return button;
}

}  // namespace

MySetFolderDialog::MySetFolderDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                                     const wxSize& size, long style, const wxString& name)
    : wxDialog(parent, id, title, pos, size, style, name)
{
    Bind(wxEVT_PAINT, &PaintSkinnedDialogBackground);
    AnswerEscapeAndReturn(*this, ID_DIALOG_CANCEL, ID_DIALOG_OK);
}

wxStaticText* MySetFolderDialog::AddText(const wxString& text, const wxPoint& pos, int points)
{
    auto* label = new wxStaticText(this, wxID_ANY, wxString(), pos, wxDefaultSize, wxBORDER_NONE, "staticText");
    label->SetFont(SkinFont(points));
    label->SetForegroundColour(g_skinColours.Cfg);
    label->SetBackgroundColour(g_skinColours.Cbg);
    label->SetLabelText(text);
    FitToText(label);
    return label;
}

void MySetFolderDialog::AddOkAndCancel()
{
    AddSkinButton(this, ID_DIALOG_OK, g_skinBitmaps.butok, g_skinBitmaps.butok_mo, wxPoint(282, 177),
                  g_skinColours.COk);
    AddSkinButton(this, ID_DIALOG_CANCEL, g_skinBitmaps.butcancel, g_skinBitmaps.butcancel_mo, wxPoint(230, 177),
                  g_skinColours.COk);
}

void MySetFolderDialog::MyDialogOk(wxCommandEvent&)
{
    m_result = 1;
    Close(true);
}

void MySetFolderDialog::MyDialogCancel(wxCommandEvent&)
{
    m_result = 0;
    Close(true);
}

MyDelDiag::MyDelDiag(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                     const wxSize& size, long style, const wxString& name)
    : MySetFolderDialog(parent, id, title, pos, size, style, name)
{
    SetBackgroundColour(g_skinColours.Cinputbg);
    AddText("Remove Vexa", wxPoint(10, 10), 14);
    AddText("Remove:", wxPoint(60, 50), 8);
    m_pathText = AddText(wxString(), wxPoint(60, 70), 8);
    AddText("Are you sure ?", wxPoint(60, 100), 8);
    m_linkText = AddText(wxString(), wxPoint(60, 122), 8);
    AddOkAndCancel();
    const wxBitmap& bin = g_skinBitmaps.binbigger;
    auto* picture = new wxBitmapButton(this, wxID_ANY, bin, wxPoint(10, 50),
                                       bin.IsOk() ? bin.GetSize() : wxSize(0, 0), wxBORDER_NONE,
                                       wxDefaultValidator, "button");
    picture->SetBackgroundColour(g_skinColours.Cbg);
}

void MyDelDiag::ShowLinkTarget(const wxString& target)
{
    const int width = GetClientSize().x - m_linkText->GetPosition().x - 10;
    wxMemoryDC measure;  // measures in the text's font without a shown window
    measure.SetFont(m_linkText->GetFont());
    m_linkText->SetLabelText("This is a link to\n" + wxControl::Ellipsize(target, measure, wxELLIPSIZE_MIDDLE, width) +
                             "\nOnly the link is removed.");
    FitToText(m_linkText);
}

std::optional<wxString> ChooseDestinationWithDialog(wxWindow* parent, const wxString& startFolder)
{
    return ShowFolderDialog(parent, startFolder, "Select Destination Dir", "Select Destination Dir");
}

FolderChooser g_destinationChooser = ChooseDestinationWithDialog;

MyDupliDialog::MyDupliDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                             const wxSize& size, long style, const wxString& name)
    : MySetFolderDialog(parent, id, title, pos, size, style, name)
{
    SetBackgroundColour(g_skinColours.Cbg);
    SetForegroundColour(g_skinColours.Cfg);
    AddText("Duplicate Vexa", wxPoint(10, 10), 14);
    m_sourceText = AddText(wxString(), wxPoint(30, 50), 8);
    AddText("Destination", wxPoint(30, 90), 8);
    m_destField = new wxTextCtrl(this, ID_DIALOG_DEST_FIELD, m_destFolder, wxPoint(30, 107), wxSize(250, 15),
                                 wxBORDER_NONE | wxTE_PROCESS_ENTER, wxDefaultValidator, "text");
    m_destField->SetFont(SkinFont(kSkinLabelPoints));
    m_destField->SetForegroundColour(g_skinColours.Cinputfg);
    m_destField->SetBackgroundColour(g_skinColours.Cinputbg);
    AddSkinButton(this, ID_DIALOG_PICK_FOLDER, g_skinBitmaps.filebutton_mo, g_skinBitmaps.filebutton_mo,
                  wxPoint(282, 107), g_skinColours.Cinputbg);
    AddOkAndCancel();
}

void MyDupliDialog::SetDestination(const wxString& folder)
{
    m_destFolder = folder;
    m_destField->ChangeValue(m_destFolder);
}

wxString MyDupliDialog::Destination() const
{
    return m_destField->GetValue();
}

void MyDupliDialog::OnChooseFolder(wxCommandEvent&)
{
    // The proposed folder does not exist yet: the picker starts where it would be made.
    const wxString typed = Destination();
    const wxString start = wxDirExists(typed) || FolderOf(typed).empty() ? typed : FolderOf(typed);
    if (const std::optional<wxString> folder = g_destinationChooser(this, start))
        m_destFolder = *folder;
    else
        m_destFolder = typed;
    m_destField->ChangeValue(m_destFolder);
}
