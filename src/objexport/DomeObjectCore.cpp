/*
 * Writes a dome mesh as Wavefront OBJ text with its MTL companion, and derives both file names
 * from a chosen name or a map file. The export is guarded: the set's own description and picture
 * files are gathered, each with a phrase saying what it is, and an object or material name that
 * would land on any of them is refused. Small helpers format the view height and cut field texts.
 * The vertex list is written twice, as positions and then as texture coordinates, so a face uses
 * one index for both.
 */
#include "objexport/DomeObjectCore.h"

#include <algorithm>

#include <wx/filename.h>

#include "document/PlateList.h"
#include "document/SetDocument.h"
#include "document/SetFolderOperations.h"
#include "platform/CNumbers.h"
#include "platform/ExportNames.h"
#include "platform/Paths.h"
#include "platform/Saturate.h"

namespace {

constexpr const char* kHeadline = "# Tessaro 1.2: export map as object\n";

void AppendNumber(std::string& text, double value)
{
    text += FormatCFixed(value).ToStdString();
}

void AppendInt(std::string& text, long long value)
{
    text += FormatCInt(value).ToStdString();
}

}  // namespace

std::string DomeObjText(const DomeMesh& mesh, const std::string& mtlName)
{
    const int n = mesh.segments;
    std::string text = kHeadline;
    text += "mtllib " + mtlName + "\n";
    // About 80 bytes per vertex of an (n+1) x (n+1) grid, so the text grows with few
    // reallocations.
    text.reserve(static_cast<size_t>(n + 1) * static_cast<size_t>(n + 1) * 80);
    for (const DomeVertex& vertex : mesh.vertices)
    {
        text += "v ";
        AppendNumber(text, vertex.x);
        text += ' ';
        AppendNumber(text, vertex.y);
        text += ' ';
        AppendNumber(text, vertex.z);
        text += " \n";
    }
    for (const DomeVertex& vertex : mesh.vertices)
    {
        text += "vt ";
        AppendNumber(text, vertex.u);
        text += ' ';
        AppendNumber(text, vertex.v);
        text += " \n";
    }
    text += "usemtl OBSphere\ns 1\n";
    const int half = n / 2;
    for (int row = 0; row < n; ++row)
        for (int column = 0; column < n; ++column)
        {
            // The material switches once, at the middle face in row order. That face and every
            // later face use OBGround, and the earlier ones use OBSphere.
            if (row == half && column == half)
                text += "usemtl OBGround\n";
            // Vertices run row by row, n+1 to a row, and OBJ counts from 1. For n 4, the face at
            // row 0, column 0 has a = 1 and corners 6, 7, 2, 1.
            const long long a = static_cast<long long>(row) * (n + 1) + column + 1;
            const long long corners[4] = {a + n + 1, a + n + 2, a + 1, a};
            text += "f";
            for (long long corner : corners)
            {
                text += ' ';
                AppendInt(text, corner);
                text += '/';
                // Position and texture index are equal because both lists come from the same
                // vertices in the same order.
                AppendInt(text, corner);
            }
            text += '\n';
        }
    return text;
}

std::string DomeMtlText(const std::string& imageName)
{
    const std::string block = "Ns 96.0\n"
                              "Ka 1.000000 1.000000 1.000000\n"
                              "Ke 1.000000 1.000000 1.000000\n"
                              "Kd 0.00000 0.00000 0.00000\n"
                              "Ks 0.000000 0.000000 0.000000\n"
                              "Ki 1.000000 1.000000 1.000000\n"
                              "Ni 1.000000\n"
                              "d 1.000000\n"
                              "Tr 0\n"
                              "Tf 1 1 1\n"
                              "illum 1\n"
                              "map_Ka ./" + imageName + "\n";
    // Both materials share one block, so they differ only in name, and both take the image
    // relative to the material file's folder.
    return std::string(kHeadline) + "newmtl OBSphere\n" + block + "\n" + "newmtl OBGround\n" + block;
}

ObjectFileNames ObjectFileNamesFor(const wxString& objectName)
{
    ObjectFileNames names;
    // Any folder part, after either kind of slash, is dropped, so both files are named inside the
    // export folder.
    const size_t slash = objectName.find_last_of("/\\");
    const wxString base = slash == wxString::npos ? objectName : objectName.Mid(slash + 1);
    // A name that cannot stand as a file leaves both fields empty.
    if (base.empty() || base == "." || base == "..")
        return names;
    names.objectFile = base;
    // The extension test ignores case, so "Dome.OBJ" gives "Dome.mtl". The name ".obj", only 4
    // long, gives ".obj.mtl".
    if (base.length() > 4 && base.Right(4).Lower() == ".obj")
        names.mtlFile = base.Left(base.length() - 4) + ".mtl";
    else
        names.mtlFile = base + ".mtl";
    return names;
}

wxString ObjectNameForMap(const wxString& mapFile)
{
    const size_t slash = mapFile.find_last_of("/\\");
    const wxString base = slash == wxString::npos ? mapFile : mapFile.Mid(slash + 1);
    // The last four characters are dropped as the extension, with no check for a dot. "sky.hdr"
    // becomes "sky_OBJ.obj" before ObjTokenName, and a name of four characters or fewer becomes
    // "_OBJ.obj".
    return ObjTokenName((base.length() > 4 ? base.Left(base.length() - 4) : wxString()) + "_OBJ.obj");
}

// Each entry pairs a path with the phrase used in a refusal. When the set folder and the image
// folder coincide, the same description may be listed twice.
std::vector<SetOwnFile> SetOwnFiles(const SetDocument& set, const PlateList* plates)
{
    std::vector<SetOwnFile> files;
    if (set.m_hasSetPath && !set.m_setPath.empty())
        files.push_back({set.m_setPath, "the set's description"});
    // Another description in the folder is a set of its own, or this one's older copy.
    for (const wxString& folder : {set.m_setFolder, set.m_imageFolder})
        if (!folder.empty())
            for (const char* kind : {"x.vxl", "x.vxk"})
                for (const wxString& name : SetFilesOfKind(folder, kind))
                    files.push_back({JoinPath(folder, name), "a set's description"});
    auto picture = [&](const wxString& name, const char* what) {
        if (!name.empty())
            files.push_back({JoinPath(set.m_imageFolder, name), what});
    };
    picture(set.m_background.file, "the set's background picture");
    picture(set.m_environment.file, "the set's environment picture");
    picture(set.m_reflection.file, "the set's reflection picture");
    picture(set.m_header.icoFile, "the set's icon");
    picture(set.m_header.previewFile, "the set's preview picture");
    if (plates)
        for (const std::vector<wxString>* names : {&plates->plateFile, &plates->plateThumb, &plates->platePreview})
            for (const wxString& name : *names)
                picture(name, "a picture of the set's plates");
    return files;
}

wxString ObjectWriteRefusal(const wxString& folder, const ObjectFileNames& names,
                            const std::vector<SetOwnFile>& setFiles)
{
    // The name's own refusal comes first, and only a usable name is compared with the set's files.
    const wxString blank = ObjNameRefusal(names.objectFile);
    if (!blank.empty())
        return blank;
    for (const wxString& name : {names.objectFile, names.mtlFile})
    {
        // The same file by any spelling of its path, or by a link to it: the set's bytes are at stake.
        const wxFileName target(JoinPath(folder, name));
        // The first set file matched decides the message, and the object file is checked before
        // the material file.
        for (const SetOwnFile& own : setFiles)
            if (target.SameAs(wxFileName(own.path)))
                return wxString::Format("\"%s\" is %s: the object would write over it, so nothing was written. "
                                        "Choose another name.",
                                        name, own.what);
    }
    return {};
}

std::vector<wxString> ObjectFilesInTheWay(const wxString& folder, const ObjectFileNames& names)
{
    return PathsStanding({JoinPath(folder, names.objectFile), JoinPath(folder, names.mtlFile)});
}

wxString CutFieldText(double value, size_t keep)
{
    // The value is brought into float range, and its text is then cut to `keep` characters, not
    // rounded.
    return FormatCFixed(SaturateToFloat(value)).Left(keep);
}

wxString ViewHeightText(double height)
{
    return FormatCFixed(SaturateToFloat(height), 2);
}

double DomeViewHeight(double setHeight)
{
    // A height that is zero or less, above kHighestEyeWithHorizon, or NaN (which fails both
    // comparisons) falls back to kDefaultEyeHeight.
    return setHeight > 0.0 && setHeight <= kHighestEyeWithHorizon ? setHeight : kDefaultEyeHeight;
}
