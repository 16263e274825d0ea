#include "controls/MessageBox.h"

#include <vector>

#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/tokenzr.h>

#include "platform/TextCase.h"

namespace {

const wxString kEllipsis = wxString::FromUTF8("\xE2\x80\xA6");

wxString CutLongLine(const wxString& line)
{
    return CutInMiddle(line, kMessageLineChars, [](const wxString& text) { return static_cast<int>(text.length()); });
}

int RowsOf(const wxString& line)
{
    const int length = static_cast<int>(line.length());
    return length == 0 ? 1 : (length + kMessageRowChars - 1) / kMessageRowChars;
}

}  // namespace

wxString BoundedMessage(const wxString& message)
{
    std::vector<wxString> lines;
    wxStringTokenizer tokens(message, "\n", wxTOKEN_RET_EMPTY_ALL);
    while (tokens.HasMoreTokens())
        lines.push_back(CutLongLine(tokens.GetNextToken()));

    int total = 0;
    for (const wxString& line : lines)
        total += RowsOf(line);
    size_t shown = lines.size();
    if (total > kMessageRows)
    {
        // One row is kept for the line that counts the rest.
        int used = 0;
        shown = 0;
        while (shown < lines.size() && used + RowsOf(lines[shown]) <= kMessageRows - 1)
            used += RowsOf(lines[shown++]);
    }

    wxString bounded;
    for (size_t i = 0; i < shown; ++i)
        bounded << (i == 0 ? "" : "\n") << lines[i];
    if (shown < lines.size())
        bounded << (shown == 0 ? "" : "\n") << kEllipsis << " and " << (lines.size() - shown) << " more";
    return bounded;
}

int ShowMessageBox(wxWindow* parent, const wxString& message, const wxString& title, long style)
{
    return wxMessageBox(BoundedMessage(message), title, style, parent);
}

void ShowMessageBoxLater(const wxString& message)
{
    wxApp* app = wxTheApp;
    if (!app)
        return;
    app->CallAfter([message] {
        if (wxTheApp)
            ShowMessageBox(wxTheApp->GetTopWindow(), message);
    });
}
