/*
 * Makes the names an export writes into OBJ and MTL files, and the checks around them. Each
 * Unicode space in a name is either turned into "_" (ObjTokenName) or makes the name refused
 * (ObjNameRefusal), both judged by the one predicate below. The file also lists which of an
 * export's paths already have something at them, and builds the one question that asks before
 * replacing them.
 */
#include "platform/ExportNames.h"

#include <wx/filename.h>

namespace {

// Every character Unicode counts as white space: a reader that splits at Unicode spaces, or shows the name, sees
// a no-break or ideographic space as the blank it looks like.
bool SplitsObjTokens(wxUniChar c)
{
    const wxUint32 code = c.GetValue();
    // The range 0x09 to 0x0D takes in tab, line feed, vertical tab, form feed and carriage return.
    return code == ' ' || (code >= 0x09 && code <= 0x0D) || code == 0x85 || code == 0xA0 || code == 0x1680 ||
           (code >= 0x2000 && code <= 0x200A) || code == 0x2028 || code == 0x2029 || code == 0x202F ||
           code == 0x205F || code == 0x3000;
}

}  // namespace

// Each character maps to one character, so the length never changes: "my part" gives "my_part",
// and an empty name gives an empty token.
wxString ObjTokenName(const wxString& name)
{
    wxString token;
    for (wxUniChar c : name)
        token += SplitsObjTokens(c) ? wxUniChar('_') : c;
    return token;
}

// Stops at the first space found; a name with none, the empty one too, gives the empty string that
// means accepted.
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
