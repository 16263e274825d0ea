// Reads an exported OBJ file the way other programs do: `mtllib` lines split at blanks and tabs, each token a file
// name, and a texture line (map_..., bump, disp, decal, refl) taking the rest of its line as the picture's name.
// Names are relative to the OBJ file's folder.
#pragma once

#include <string>
#include <vector>

#include <wx/filename.h>

#include "platform/Paths.h"
#include "support/TestSupport.h"

namespace objtokens {

inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    for (char c : text)
    {
        if (c == '\n')
        {
            lines.push_back(line);
            line.clear();
        }
        else if (c != '\r')
            line += c;
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

inline bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

inline std::vector<std::string> Tokens(const std::string& line)
{
    std::vector<std::string> tokens;
    std::string token;
    for (char c : line + " ")
    {
        if (IsSpace(c))
        {
            if (!token.empty())
                tokens.push_back(token);
            token.clear();
        }
        else
            token += c;
    }
    return tokens;
}

// The rest of the line after its first token, blanks around it dropped.
inline std::string Rest(const std::string& line)
{
    size_t start = 0;
    while (start < line.size() && IsSpace(line[start]))
        ++start;
    while (start < line.size() && !IsSpace(line[start]))
        ++start;
    while (start < line.size() && IsSpace(line[start]))
        ++start;
    size_t end = line.size();
    while (end > start && IsSpace(line[end - 1]))
        --end;
    return line.substr(start, end - start);
}

inline bool NamesTexture(const std::string& keyword)
{
    return keyword.rfind("map_", 0) == 0 || keyword == "bump" || keyword == "disp" || keyword == "decal" ||
           keyword == "refl";
}

// Every file the OBJ file at `objPath` names, and every picture its material files name, in reading order;
// `materialFiles` counts the material files named.
struct ObjReferences
{
    std::vector<std::string> files;    // as written
    std::vector<std::string> missing;  // those that do not exist beside the OBJ file
    int materialFiles = 0;
    int textures = 0;
};

inline ObjReferences ReadObjReferences(const wxString& objPath)
{
    ObjReferences found;
    const wxString folder = wxFileName(objPath).GetPath();
    auto note = [&](const std::string& name) {
        found.files.push_back(name);
        if (!wxFileName::FileExists(JoinPath(folder, wxString::FromUTF8(name))))
            found.missing.push_back(name);
    };
    for (const std::string& line : Lines(ReadFileBytes(objPath)))
    {
        const std::vector<std::string> tokens = Tokens(line);
        if (tokens.empty() || tokens[0] != "mtllib")
            continue;
        for (size_t i = 1; i < tokens.size(); ++i)
        {
            note(tokens[i]);
            ++found.materialFiles;
            const wxString mtl = JoinPath(folder, wxString::FromUTF8(tokens[i]));
            if (!wxFileName::FileExists(mtl))
                continue;
            for (const std::string& material : Lines(ReadFileBytes(mtl)))
            {
                const std::vector<std::string> words = Tokens(material);
                if (!words.empty() && NamesTexture(words[0]))
                {
                    note(Rest(material));
                    ++found.textures;
                }
            }
        }
    }
    return found;
}

}  // namespace objtokens
