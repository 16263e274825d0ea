#include "platform/TextFileLines.h"

#include <wx/convauto.h>
#include <wx/textfile.h>

#include "platform/Paths.h"

bool ReadTextFileLines(const wxString& path, std::vector<wxString>& lines)
{
    lines.clear();
    // A folder or a device is no text file: the text-file class would try to read it whole.
    if (!IsRegularFile(path))
        return false;
    wxTextFile file;
    if (!file.Open(path, wxConvAuto()))
        return false;
    lines.reserve(file.GetLineCount());
    for (size_t i = 0; i < file.GetLineCount(); ++i)
        lines.push_back(file.GetLine(i));
    return true;
}

namespace {

bool IsBlank(wxUniChar c)
{
    return c == ' ' || c == '\t';
}

size_t SkipBlanks(const wxString& line, size_t i)
{
    while (i < line.length() && IsBlank(line[i]))
        ++i;
    return i;
}

}  // namespace

bool SplitKeyLine(const wxString& line, wxString& key, wxString& value)
{
    const size_t start = SkipBlanks(line, 0);
    size_t end = start;
    while (end < line.length() && !IsBlank(line[end]) && line[end] != '=')
        ++end;
    const size_t equals = SkipBlanks(line, end);
    if (end == start || equals == line.length() || line[equals] != '=')
        return false;
    key = line.substr(start, end - start);
    value = line.substr(SkipBlanks(line, equals + 1));
    return true;
}
