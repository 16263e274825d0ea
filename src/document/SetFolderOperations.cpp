#include "document/SetFolderOperations.h"

#include <algorithm>

#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include "platform/FolderListing.h"
#include "platform/Paths.h"
#include "platform/SafeFile.h"
#include "platform/TextFileLines.h"
#include "document/SetFileLines.h"

namespace {

// Why a folder may not be emptied, or nothing when it may.
wxString RemovalRefusal(const wxString& folder, const RemoveGuards& guards)
{
    if (folder.empty())
        return "No set folder was given, so nothing was deleted.";
    if (!folder.StartsWith(g_pathSeparator))
        return wxString::Format("\"%s\" is not a full path, so nothing was deleted.", folder);
    const wxString real = ComparablePath(folder);
    if (real == g_pathSeparator)
        return wxString::Format("\"%s\" is the root folder, so nothing was deleted.", folder);
    if (!guards.homeFolder.empty() && real == ComparablePath(guards.homeFolder))
        return wxString::Format("\"%s\" is the home folder, so nothing was deleted.", folder);
    for (const wxString& collection : guards.collectionFolders)
        if (!collection.empty() && real == ComparablePath(collection))
            return wxString::Format("\"%s\" is a collection folder, not a set, so nothing was deleted.", folder);
    if (!wxDirExists(folder))
        return wxString::Format("The set folder \"%s\" does not exist, so nothing was deleted.", folder);
    return wxString();
}


void AddMessage(wxString& message, const wxString& line)
{
    if (!message.empty())
        message += "\n";
    message += line;
}

}  // namespace

RemoveResult RemoveSetFiles(const wxString& folder, const RemoveGuards& guards)
{
    RemoveResult result;
    result.message = RemovalRefusal(folder, guards);
    if (!result.message.empty())
    {
        result.refused = true;
        return result;
    }
    for (const wxString& name : ListFolder(folder, FolderEntryKind::Files))
    {
        const wxString path = JoinPath(folder, name);
        if (wxRemoveFile(path))
            ++result.filesRemoved;
        else
            result.notRemoved.push_back(path);
    }
    {
        // Sub-folders and hidden files keep the folder on purpose; that is no failure to report.
        wxLogNull quiet;
        result.folderRemoved = wxRmdir(folder);
    }
    if (!result.notRemoved.empty())
        result.message = wxString::Format("%d file(s) of \"%s\" could not be deleted and are still there.",
                                          static_cast<int>(result.notRemoved.size()), folder);
    return result;
}

DuplicateResult DuplicateSetFiles(const wxString& setFile, const wxString& setFolder, const SetImagePaths& images,
                                  const wxString& destFolder)
{
    DuplicateResult result;
    if (destFolder.empty())
    {
        result.refused = true;
        result.message = "No destination folder was chosen, so nothing was copied.";
        return result;
    }
    if (ComparablePath(destFolder) == ComparablePath(setFolder))
    {
        result.refused = true;
        result.message = wxString::Format(
            "\"%s\" is the set's own folder: a copy there would replace the set. Nothing was copied.", destFolder);
        return result;
    }
    std::vector<wxString> lines;
    if (!ReadTextFileLines(setFile, lines))
    {
        // A copy made of nothing would replace an earlier copy's description with empty lines.
        result.refused = true;
        result.message = wxString::Format("\"%s\" could not be read, so nothing was copied.", setFile);
        return result;
    }

    const wxString name = wxFileName(setFile).GetFullName();
    for (wxString& line : lines)
    {
        const SetFileLine classified = ClassifySetFileLine(line);
        if (classified.kind == SetLineKind::Key && classified.key == SetFileKey::Name)
            line = SetKeyLine(SetFileKey::Name, SetTextValue(name + "_copy"));
    }
    lines.emplace_back();
    lines.emplace_back();
    const wxString target = JoinPath(destFolder, name);
    const WriteResult written = WriteTextFileCrlf(target, lines);
    if (!written)
    {
        // The images would fail the same way; one message says it.
        result.message = written.message;
        return result;
    }
    result.setFileCopy = target;

    for (const wxString& image : images)
    {
        // A name from the set file may lead anywhere; only the set's own images are taken along.
        if (!IsRegularFile(image) || !IsInsideFolder(image, setFolder))
        {
            result.skippedImages.push_back(image);
            continue;
        }
        const wxString copy = JoinPath(destFolder, wxFileName(image).GetFullName());
        const WriteResult copied = CopyFileSafely(image, copy);
        if (copied)
            result.copiedImages.push_back(copy);
        else
            AddMessage(result.message, copied.message);
    }
    return result;
}
