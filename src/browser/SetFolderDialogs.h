// The two questions the browser asks before it removes or duplicates a set: MyDelDiag ("Remove Vexa") and
// MyDupliDialog ("Duplicate Vexa", with its destination folder). Both end through MyDialogOk or MyDialogCancel,
// and the command reads m_result afterwards: 1 for OK, 0 for Cancel, Escape or the close box.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <wx/dialog.h>

#include "controls/MyTxtCanvas.h"  // FolderChooser

class wxStaticText;
class wxTextCtrl;

// Button ids of the two dialogs.
inline constexpr int ID_DIALOG_DEST_FIELD = 601;
inline constexpr int ID_DIALOG_PICK_FOLDER = 602;
inline constexpr int ID_DIALOG_OK = 604;
inline constexpr int ID_DIALOG_CANCEL = 605;

// The OK and Cancel handling the two dialogs share, and their skinned background.
class MySetFolderDialog : public wxDialog
{
public:
    // `returnId` is the button Return presses.
    MySetFolderDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                      const wxSize& size, long style, const wxString& name, int returnId);

    int m_result = 0;

protected:
    // Whether OK may end the dialog; a dialog that refuses says why itself and stays open.
    virtual bool Accepts() { return true; }
    // A static text in the swiss font of the given size, Cfg on Cbg.
    wxStaticText* AddText(const wxString& text, const wxPoint& pos, int points);
    // The OK and Cancel buttons in the dialog's corner box.
    void AddOkAndCancel();
    // Shows the whole text in the label, broken into lines no wider than the dialog leaves right of the label,
    // with the whole text as its tooltip too; the label's new height less its old one.
    int ShowWrapped(wxStaticText* label, const wxString& text);
    // Moves these windows down by dy, and the dialog's bottom with them.
    void PushDown(const std::vector<wxWindow*>& windows, int dy);

private:
    void MyDialogOk(wxCommandEvent& event);
    void MyDialogCancel(wxCommandEvent& event);

    wxDECLARE_EVENT_TABLE();
};

class MyDelDiag : public MySetFolderDialog
{
public:
    MyDelDiag(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxSize(320, 220), long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX,
              const wxString& name = "ConfigDialog");

    // Names the set and its folder, each whole on as many lines as it takes; the dialog grows to hold them.
    void ShowSet(const wxString& setName, const wxString& folder);
    // Names the set descriptions the folder holds (as DescribeEntries names them), `count` of them, which all go
    // with it; call once, after ShowSet and before ShowOpenInEditor.
    void ShowDescriptions(const wxString& descriptions, size_t count);
    // Says that the folder is a link to `target` and that only the link goes; the path is shortened in the
    // middle to the dialog's width.
    void ShowLinkTarget(const wxString& target);
    // Says that the folder stays, holding `kept` (as DescribeEntries names them), which the delete leaves; call
    // after ShowOpenInEditor, in place of ShowLinkTarget.
    void ShowKept(const wxString& kept);
    // Says that the set is the one open in the editor, which closes it (its unsaved edits lost, when it has
    // them); call before ShowLinkTarget.
    void ShowOpenInEditor(bool unsavedEdits);

    wxStaticText* m_nameText = nullptr;  // the set's name, set by the command
    wxStaticText* m_pathText = nullptr;  // the folder to remove, set by the command
    wxStaticText* m_linkText = nullptr;  // where that folder leads when it is a link, or what stays; empty otherwise
    wxStaticText* m_descriptionsText = nullptr;  // the set descriptions that go, when more than the chosen one

private:
    wxStaticText* m_folderCaption = nullptr;
    wxStaticText* m_question = nullptr;
};

// The folder dialog "Select Destination Dir".
std::optional<wxString> ChooseDestinationWithDialog(wxWindow* parent, const wxString& startFolder);
// What the duplicate dialog's folder button asks; tests put their own answer here.
extern FolderChooser g_destinationChooser;

class MyDupliDialog : public MySetFolderDialog
{
public:
    MyDupliDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxSize(320, 220), long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX,
                  const wxString& name = "ConfigDialog");

    // Shows the set file to copy whole, on as many lines as it takes; what follows moves down to make room.
    void ShowSource(const wxString& setFile);
    // The destination, shown in m_destField. The folder button and typing both change it: what the field holds
    // when OK is pressed is where the copy goes (a bare name: a folder in the collection).
    void SetDestination(const wxString& folder);
    wxString Destination() const;

    wxStaticText* m_sourceText = nullptr;  // the description file to copy, set by the command
    wxString m_destFolder;
    wxTextCtrl* m_destField = nullptr;
    // Why the copy cannot go where the field says, asked on OK; empty when it can. Set by the command.
    std::function<wxString(const wxString& typed)> m_refusal;

private:
    bool Accepts() override;
    void OnChooseFolder(wxCommandEvent& event);
    // Makes the field as high as the destination's wrapped lines, the buttons and the dialog's foot following.
    void FitDestinationField();

    wxStaticText* m_destCaption = nullptr;

    wxDECLARE_EVENT_TABLE();
};
