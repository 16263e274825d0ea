#include "platform/TextFileLines.h"

#include <cstdio>
#include <memory>
#include <string>

#include <wx/convauto.h>

std::vector<wxString> SplitTextLines(std::string_view bytes)
{
    std::vector<wxString> lines;
    if (bytes.empty())
        return lines;
    wxConvAuto conversion;
    const wxString text(bytes.data(), conversion, bytes.size());

    wxString line;
    for (auto it = text.begin(); it != text.end(); ++it)
    {
        const wxUniChar c = *it;
        if (c == '\n' || c == '\r')
        {
            lines.push_back(line);
            line.clear();
            if (c == '\r')
            {
                auto next = it;
                if (++next != text.end() && *next == '\n')
                    it = next;
            }
        }
        else
            line += c;
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

bool ReadTextFileLines(const wxString& path, std::vector<wxString>& lines)
{
    lines.clear();
    const std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.utf8_str(), "rb"), &std::fclose);
    if (!file)
        return false;
    std::string bytes;
    char buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0)
        bytes.append(buffer, got);
    if (std::ferror(file.get()))
        return false;
    lines = SplitTextLines(bytes);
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
