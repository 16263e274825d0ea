/*
 * Asks the replace-files question in a Yes/No box that defaults to No, and installs that box as
 * the global asker.
 */
#include "controls/ReplaceFilesBox.h"

#include "controls/MessageBox.h"

bool AskReplaceFilesWithBox(wxWindow* parent, const wxString& title, const wxString& question)
{
    MyMessageDialog box(parent, question, title, wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION);
    box.SetYesNoLabels("&Replace", "&Don't Export");
    return box.ShowModal() == wxID_YES;
}

ReplaceFilesAsker g_askReplaceFiles = AskReplaceFilesWithBox;
