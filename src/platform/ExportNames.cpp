#include "platform/ExportNames.h"

#include <wx/filename.h>

namespace {

bool SplitsObjTokens(wxUniChar c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

wxString ObjTokenName(const wxString& name)
{
    wxString token;
    for (wxUniChar c : name)
        token += SplitsObjTokens(c) ? wxUniChar('_') : c;
    return token;
}

wxString ObjNameRefusal(const wxString& name)
{
    for (wxUniChar c : name)
        if (SplitsObjTokens(c))
            return wxString::Format("The name \"%s\" holds a blank or another space: programs that read OBJ files "
                                    "take a name only up to it and would not find the materials. Choose a name "
                                    "without spaces (\"_\" can stand for them).",
                                    name);
    return {};
}

std::vector<wxString> PathsStanding(const std::vector<wxString>& paths)
{
    std::vector<wxString> standing;
    for (const wxString& path : paths)
        if (wxFileName::Exists(path, wxFILE_EXISTS_ANY | wxFILE_EXISTS_NO_FOLLOW))
            standing.push_back(path);
    return standing;
}

wxString ReplaceFilesQuestion(const wxString& command, const wxString& folder, const std::vector<wxString>& paths)
{
    wxString question =
        wxString::Format("These files in \"%s\" already exist and %s would replace them. Replace them?",
                         folder.empty() ? wxString(".") : folder, command);
    for (const wxString& path : paths)
        question += "\n" + wxFileName(path).GetFullName();
    return question;
}
