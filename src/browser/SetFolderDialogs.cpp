/*
 * Builds two skinned dialogs, one for deleting a set and one for duplicating it, on a shared base.
 * The base places fixed-position labels and OK/Cancel buttons, then grows the window as wrapped
 * texts need more lines. Each Show* call wraps its text into a label and returns the added height,
 * and PushDown moves the controls below by that amount and lengthens the dialog. OK asks Accepts
 * before setting m_result to 1 and closing, while Cancel sets it to 0. The duplicate dialog refits
 * its multi-line destination field on each edit and takes picked folders through the replaceable
 * g_destinationChooser.
 */
#include "browser/SetFolderDialogs.h"

#include <algorithm>

#include <wx/bmpbuttn.h>
#include <wx/dcmemory.h>
#include <wx/filefn.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "controls/ClientFoot.h"
#include "controls/DialogKeys.h"
#include "controls/FirstField.h"
#include "controls/MessageBox.h"
#include "skin/Skin.h"
#include "skin/SkinFonts.h"
#include "controls/ApplyButton.h"
#include "platform/Paths.h"
#include "platform/TextCase.h"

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

// A borderless image button with normal and hover bitmaps, painted over the given background
// colour.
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
                                     const wxSize& size, long style, const wxString& name, int returnId)
    : wxDialog(parent, id, title, pos, size, style, name)
{
    // Escape answers Cancel, and Return answers returnId: Cancel in the delete dialog, OK in the
    // duplicate one.
    Bind(wxEVT_PAINT, &PaintSkinnedDialogBackground);
    AnswerEscapeAndReturn(*this, ID_DIALOG_CANCEL, returnId);
}

// Wraps at words to the room left between the label's left edge and 10 pixels short of the
// client's right edge. The tooltip keeps the unwrapped text. The result is the change in height: a
// 15-pixel label wrapped to three lines of 15 returns 30.
int MySetFolderDialog::ShowWrapped(wxStaticText* label, const wxString& text)
{
    wxMemoryDC measure;  // measures in the label's font without a shown window
    measure.SetFont(label->GetFont());
    const int width = GetClientSize().x - label->GetPosition().x - 10;
    const TextMeasure inFont = [&](const wxString& part) { return measure.GetTextExtent(part).x; };
    const int before = label->GetSize().y;
    label->SetLabelText(WrapAtWords(text, width, kEveryLine, inFont, LineBlanks::Keep).text);
    label->SetToolTip(text);
    wxCoord w = 0;
    wxCoord h = 0;
    measure.GetMultiLineTextExtent(label->GetLabelText(), &w, &h);
    label->SetSize(w + 1, h);
    return h - before;
}

// A negative dy moves the windows up and shrinks the dialog by the same amount.
void MySetFolderDialog::PushDown(const std::vector<wxWindow*>& windows, int dy)
{
    if (dy == 0)
        return;
    for (wxWindow* window : windows)
        window->Move(window->GetPosition() + wxPoint(0, dy));
    SetSize(GetSize() + wxSize(0, dy));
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
    // Inside the corner box the background draws 30 pixels high at the client area's foot, as in the program's
    // other skinned dialogs: placed by the window's outer size, they stood half over the plain area above it.
    const wxSize client = GetClientSize();
    // OK sits 40 pixels in from the right, with Cancel 40 pixels left of it. KeepToClientFoot
    // keeps both at the foot and the right edge when the dialog is resized.
    wxWindow* ok = AddSkinButton(this, ID_DIALOG_OK, g_skinBitmaps.butok, g_skinBitmaps.butok_mo,
                                 wxPoint(client.x - 40, client.y - 28), g_skinColours.COk);
    wxWindow* cancel = AddSkinButton(this, ID_DIALOG_CANCEL, g_skinBitmaps.butcancel, g_skinBitmaps.butcancel_mo,
                                     wxPoint(client.x - 80, client.y - 28), g_skinColours.COk);
    KeepToClientFoot(*this, {ok, cancel}, FootRule::MoveWithRight);
}

void MySetFolderDialog::MyDialogOk(wxCommandEvent&)
{
    // A refusal leaves the dialog open and m_result unchanged.
    if (!Accepts())
        return;
    m_result = 1;
    Close(true);
}

void MySetFolderDialog::MyDialogCancel(wxCommandEvent&)
{
    m_result = 0;
    Close(true);
}

// Return answers Cancel: deleting takes a press on OK itself.
MyDelDiag::MyDelDiag(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                     const wxSize& size, long style, const wxString& name)
    : MySetFolderDialog(parent, id, title, pos, size, style, name, ID_DIALOG_CANCEL)
{
    SetBackgroundColour(g_skinColours.Cinputbg);
    AddText("Remove Vexa", wxPoint(10, 10), 14);
    AddText("Remove the set", wxPoint(60, 40), 8);
    // Starts empty and is filled by ShowSet. The labels below it are moved as the name and path
    // wrap.
    m_nameText = AddText(wxString(), wxPoint(60, 55), 8);
    m_nameText->SetFont(m_nameText->GetFont().Bold());
    m_folderCaption = AddText("and every file of its folder", wxPoint(60, 73), 8);
    m_pathText = AddText(wxString(), wxPoint(60, 88), 8);
    m_question = AddText("Are you sure ?", wxPoint(60, 108), 8);
    m_linkText = AddText(wxString(), wxPoint(60, 126), 8);
    AddOkAndCancel();
    const wxBitmap& bin = g_skinBitmaps.binbigger;
    // When the bin bitmap did not load, the button is made zero-sized.
    auto* picture = new wxBitmapButton(this, wxID_ANY, bin, wxPoint(10, 50),
                                       bin.IsOk() ? bin.GetSize() : wxSize(0, 0), wxBORDER_NONE,
                                       wxDefaultValidator, "button");
    picture->SetBackgroundColour(g_skinColours.Cbg);
    // The picture is no button to press: Tab goes between Cancel and OK, and the keyboard starts on Cancel.
    picture->DisableFocusFromKeyboard();
    KeyboardFirstTo(*FindWindow(ID_DIALOG_CANCEL));
}

// Each wrap pushes only the controls below its own label. The path's push comes second, so it
// moves controls the name's push has already placed.
void MyDelDiag::ShowSet(const wxString& setName, const wxString& folder)
{
    wxWindow* ok = FindWindow(ID_DIALOG_OK);
    wxWindow* cancel = FindWindow(ID_DIALOG_CANCEL);
    PushDown({m_folderCaption, m_pathText, m_question, m_linkText, ok, cancel}, ShowWrapped(m_nameText, setName));
    PushDown({m_question, m_linkText, ok, cancel}, ShowWrapped(m_pathText, folder));
}

// The new label takes the question's place, and the question and everything under it move down by
// the label's full height plus 4 pixels. Example: a label 15 high that wraps to 45 pushes them 49.
void MyDelDiag::ShowDescriptions(const wxString& descriptions, size_t count)
{
    // Above the question, so that it is read before the answer is given.
    m_descriptionsText = AddText(wxString(), m_question->GetPosition(), 8);
    m_descriptionsText->SetFont(m_descriptionsText->GetFont().Bold());
    const int before = m_descriptionsText->GetSize().y;
    const wxString said =
        wxString::Format("Its folder holds %zu set descriptions, which all go with it: ", count) + descriptions + ".";
    const int height = before + ShowWrapped(m_descriptionsText, said);
    PushDown({m_question, m_linkText, FindWindow(ID_DIALOG_OK), FindWindow(ID_DIALOG_CANCEL)}, height + 4);
}

void MyDelDiag::ShowLinkTarget(const wxString& target)
{
    // The target is cut in its middle to fit this width, and the message fills three lines of the
    // link label.
    const int width = GetClientSize().x - m_linkText->GetPosition().x - 10;
    wxMemoryDC measure;  // measures in the text's font without a shown window
    measure.SetFont(m_linkText->GetFont());
    m_linkText->SetLabelText("This is a link to\n" + wxControl::Ellipsize(target, measure, wxELLIPSIZE_MIDDLE, width) +
                             "\nOnly the link is removed.");
    FitToText(m_linkText);
}

void MyDelDiag::ShowKept(const wxString& kept)
{
    // The caption drops "every file", and the link label is reused for the kept files, with only
    // the buttons pushed.
    m_folderCaption->SetLabelText("and the files of its folder");
    FitToText(m_folderCaption);
    PushDown({FindWindow(ID_DIALOG_OK), FindWindow(ID_DIALOG_CANCEL)},
             ShowWrapped(m_linkText, "Its folder stays: it also holds " + kept + ", which the delete leaves."));
}

void MyDelDiag::ShowOpenInEditor(bool unsavedEdits)
{
    // The question label is rewritten with the warning, and "Are you sure ?" goes on the line
    // after it.
    const wxString said = unsavedEdits ? "It is open in the editor, with unsaved edits: the editor closes it, and "
                                         "the edits are lost."
                                       : "It is open in the editor, which closes it.";
    PushDown({m_linkText, FindWindow(ID_DIALOG_OK), FindWindow(ID_DIALOG_CANCEL)},
             ShowWrapped(m_question, said + "\nAre you sure ?"));
}

std::optional<wxString> ChooseDestinationWithDialog(wxWindow* parent, const wxString& startFolder)
{
    return ShowFolderDialog(parent, startFolder, "Select Destination Dir", "Select Destination Dir");
}

// The chooser that OnChooseFolder calls. It is a global, so another chooser can be put in its
// place.
FolderChooser g_destinationChooser = ChooseDestinationWithDialog;

MyDupliDialog::MyDupliDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                             const wxSize& size, long style, const wxString& name)
    : MySetFolderDialog(parent, id, title, pos, size, style, name, ID_DIALOG_OK)
{
    SetBackgroundColour(g_skinColours.Cbg);
    SetForegroundColour(g_skinColours.Cfg);
    AddText("Duplicate Vexa", wxPoint(10, 10), 14);
    m_sourceText = AddText(wxString(), wxPoint(30, 50), 8);
    m_destCaption = AddText("Destination", wxPoint(30, 90), 8);
    // Wrapped over as many lines as the path takes, so that all of it shows; still one value, which Return
    // answers as in a single-line field.
    m_destField = new wxTextCtrl(this, ID_DIALOG_DEST_FIELD, m_destFolder, wxPoint(30, 107), wxSize(250, 15),
                                 wxBORDER_NONE | wxTE_MULTILINE | wxTE_BESTWRAP | wxTE_NO_VSCROLL,
                                 wxDefaultValidator, "text");
    m_destField->SetFont(SkinFont(kSkinLabelPoints));
    m_destField->SetForegroundColour(g_skinColours.Cinputfg);
    m_destField->SetBackgroundColour(g_skinColours.Cinputbg);
    ReturnAnswersIn(*m_destField);
    TypeFirstInto(*m_destField);
    // Each edit refits the field's height. Skip lets other handlers see the event too.
    m_destField->Bind(wxEVT_TEXT, [this](wxCommandEvent& event) {
        FitDestinationField();
        event.Skip();
    });
    // Uses the hover bitmap for both the normal and the hover state.
    AddSkinButton(this, ID_DIALOG_PICK_FOLDER, g_skinBitmaps.filebutton_mo, g_skinBitmaps.filebutton_mo,
                  wxPoint(282, 107), g_skinColours.Cinputbg);
    AddOkAndCancel();
}

void MyDupliDialog::ShowSource(const wxString& setFile)
{
    // The first line keeps its place; more lines push the destination down.
    const int extra = ShowWrapped(m_sourceText, setFile);
    // The room is the gap between the source label's bottom and 10 pixels above the caption. A
    // bottom at 95 with the caption at 90 gives -15, and the controls below move 15.
    const int room = m_destCaption->GetPosition().y - 10 - m_sourceText->GetRect().GetBottom();
    if (extra > 0 && room < 0)
        PushDown({m_destCaption, m_destField, FindWindow(ID_DIALOG_PICK_FOLDER), FindWindow(ID_DIALOG_OK),
                  FindWindow(ID_DIALOG_CANCEL)},
                 -room);
}

void MyDupliDialog::SetDestination(const wxString& folder)
{
    m_destFolder = folder;
    // ChangeValue sends no text event, so the height is refitted here explicitly.
    m_destField->ChangeValue(m_destFolder);
    FitDestinationField();
}

void MyDupliDialog::FitDestinationField()
{
    wxMemoryDC measure;  // measures in the field's font without a shown window
    measure.SetFont(m_destField->GetFont());
    // The toolkit's text view keeps a few pixels of its width for its margins.
    constexpr int kViewMargins = 8;
    // Eight pixels are kept back, so wrapping is measured on the width the text view actually
    // wraps at.
    const int width = m_destField->GetSize().x - kViewMargins;
    const TextMeasure inFont = [&](const wxString& part) { return measure.GetTextExtent(part).x; };
    const int lines = WrapAtWords(Destination(), width, kEveryLine, inFont, LineBlanks::Keep).text.Freq('\n') + 1;
    const int lineHeight = measure.GetCharHeight();
    // The height is the number of newline characters plus 1, times the character height, plus 2,
    // never under 15: three lines of 13 pixels give 41, pushing the buttons down 26 from the
    // starting 15.
    const int height = std::max(15, lines * lineHeight + 2);
    const int dy = height - m_destField->GetSize().y;
    if (dy == 0)
        return;
    m_destField->SetSize(m_destField->GetSize().x, height);
    PushDown({FindWindow(ID_DIALOG_OK), FindWindow(ID_DIALOG_CANCEL)}, dy);
}

bool MyDupliDialog::Accepts()
{
    // Without a refusal function, or with an empty answer from it, the destination is accepted.
    const wxString refused = m_refusal ? m_refusal(Destination()) : wxString();
    if (refused.empty())
        return true;
    // The dialog stays with the text as typed: a name that is nearly right is mended, not typed again.
    ShowMessageBox(this, refused);
    m_destField->SetFocus();
    return false;
}

wxString MyDupliDialog::Destination() const
{
    return m_destField->GetValue();
}

void MyDupliDialog::OnChooseFolder(wxCommandEvent&)
{
    // The proposed folder does not exist yet: the picker starts where it would be made.
    const wxString typed = Destination();
    // An existing folder, or a path with no parent part, is used as the start. Otherwise the
    // picker starts at the typed path's parent.
    const wxString start = wxDirExists(typed) || FolderOf(typed).empty() ? typed : FolderOf(typed);
    if (const std::optional<wxString> folder = g_destinationChooser(this, start))
        m_destFolder = *folder;
    else
        m_destFolder = typed;
    m_destField->ChangeValue(m_destFolder);
    FitDestinationField();
}
