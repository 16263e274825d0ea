// File > New Vexa from HDR and the command line's panorama: set creation, then the new set as the current one.
#include "setdoc/MyFrame.h"

#include "makeset/ImportDialog.h"
#include "platform/Paths.h"
#include "settings/Settings.h"
#include "skin/Skin.h"

void MyFrame::OnNewSetFromHdr(wxCommandEvent&)
{
    if (!SettleUnsavedEdits())
        return;
    // A new set from the menu goes into the first configured collection.
    CollectionIndex = 0;
    NewSetFromHdrFile(wxString());
}

void MyFrame::NewSetFromHdrFile(const wxString& path)
{
    auto* dialog = new ImportDialog(this, wxID_ANY, path, "HDR to Vexa", wxDefaultPosition, wxSize(540, 600),
                                    wxDEFAULT_DIALOG_STYLE, "MAKE Vexa");
    dialog->SetBackgroundColour(g_skinColours.Cbg);
    dialog->SetForegroundColour(g_skinColours.Cfg);
    // A dialog left without a panorama (cancelled, not an image) is never shown; why a file was refused is told.
    // A forced close ends the modal loop with a cancel result even after a set was made, so only the dialog's own
    // flag tells.
    if (dialog->HasSource())
    {
        dialog->ShowModal();
        if (dialog->m_newSetMade == 1)
        {
            const wxString setPath = dialog->m_newSetPath;
            const wxString setFolder = dialog->m_newSetFolder;
            // As for Open: a path recorded after a failed read would let Save write the emptied editor there.
            if (ReadSetFile(setPath, setFolder))
            {
                m_hasSetPath = 1;
                m_setPath = setPath;
                m_setFolder = setFolder;
            }
        }
    }
    else if (!dialog->m_sourceFailure.empty())
        TellUser(dialog->m_sourceFailure);
    dialog->Destroy();
}
