#include "document/SetFolderOperations.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include "document/SetFileParsers.h"
#include "platform/CommitJournal.h"
#include "platform/FolderListing.h"
#include "platform/Paths.h"
#include "platform/SafeFile.h"
#include "platform/TextFileLines.h"

namespace {

wxString WithoutTrailingSeparators(wxString path)
{
    while (path.length() > 1 && path.EndsWith(g_pathSeparator))
        path.RemoveLast();
    return path;
}

bool IsLink(const wxString& path)
{
    struct stat info;
    return ::lstat(path.utf8_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// Whether the place lies inside one of the collection folders (links resolved).
bool InsideACollection(const wxString& path, const std::vector<wxString>& collections)
{
    return std::any_of(collections.begin(), collections.end(),
                       [&](const wxString& collection) { return IsInsideFolder(path, collection); });
}

// Why a folder may not be emptied, or nothing when it may.
wxString RemovalRefusal(const wxString& folder, const RemoveGuards& guards)
{
    if (folder.empty())
        return "No set folder was given, so nothing was deleted.";
    if (!folder.StartsWith(g_pathSeparator))
        return wxString::Format("\"%s\" is not a full path, so nothing was deleted.", folder);
    const wxString bare = WithoutTrailingSeparators(folder);
    if (IsLink(bare))
    {
        // Only the link goes: what matters is where the link itself stands, not where it leads.
        const wxString parent = ComparablePath(FolderOf(bare));
        const bool inCollection =
            std::any_of(guards.collectionFolders.begin(), guards.collectionFolders.end(), [&](const wxString& c) {
                return !c.empty() && (parent == ComparablePath(c) || IsInsideFolder(parent, c));
            });
        if (!inCollection)
            return wxString::Format("\"%s\" does not lie in the collection folder, so nothing was deleted.",
                                    folder);
        return wxString();
    }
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
    if (!InsideACollection(real, guards.collectionFolders))
        return wxString::Format("\"%s\" does not lie in the collection folder, so nothing was deleted.", folder);
    return wxString();
}

void AddMessage(wxString& message, const wxString& line)
{
    if (!message.empty())
        message += "\n";
    message += line;
}

bool IsFileKey(SetFileKey key)
{
    switch (key)
    {
    case SetFileKey::ICOfile:
    case SetFileKey::PREVIEWfile:
    case SetFileKey::BGfile:
    case SetFileKey::BGobject:
    case SetFileKey::EVfile:
    case SetFileKey::EVobject:
    case SetFileKey::REFfile:
    case SetFileKey::REFobject:
    case SetFileKey::PLATEfile:
    case SetFileKey::PLATEthumb:
    case SetFileKey::PLATEpreview:
        return true;
    default:
        return false;
    }
}

std::string Bytes(const wxString& path)
{
    const wxScopedCharBuffer utf8 = path.utf8_str();
    return std::string(utf8.data(), utf8.length());
}

// Where a path really leads, also when its last part does not exist yet: links resolved in the folders above it.
wxString RealPlace(const wxString& path)
{
    std::error_code error;
    if (std::filesystem::exists(std::filesystem::path(Bytes(path)), error) || IsLink(path))
        return ComparablePath(path);
    const wxString tidy = ComparablePath(path);
    return JoinPath(ComparablePath(FolderOf(tidy)), wxFileName(tidy).GetFullName());
}

// Why a place is not a folder directly in one of the collections, or nothing when it is. A copy anywhere else
// would not be listed, and inside another set's folder it would mix with that set.
wxString PlaceRefusal(const wxString& dest, const std::vector<wxString>& collections)
{
    const wxString real = RealPlace(dest);
    const wxString parent = FolderOf(real);
    for (const wxString& collection : collections)
    {
        if (collection.empty())
            continue;
        const wxString base = ComparablePath(collection);
        if (parent == base && IsHiddenName(wxFileName(real).GetFullName()))
            return wxString::Format("\"%s\" begins with a dot: the browser does not list such a hidden folder, "
                                    "so the copy would not be seen. Choose a name without a leading dot. Nothing "
                                    "was copied.",
                                    dest);
        if (parent == base)
            return wxString();
        if (real == base)
            return wxString::Format("\"%s\" is the collection folder itself: a copy goes into a folder of its own "
                                    "in it. Nothing was copied.",
                                    dest);
        if (real.StartsWith(base + g_pathSeparator))
        {
            const wxString setFolder = JoinPath(base, real.substr(base.length() + 1).BeforeFirst(g_pathSeparator[0]));
            return wxString::Format("\"%s\" lies inside the set folder \"%s\": a copy there would mix with that "
                                    "set and not be listed. Choose a new folder directly in the collection. Nothing "
                                    "was copied.",
                                    dest, setFolder);
        }
    }
    return wxString::Format("\"%s\" is not a folder directly in a collection folder, so the copy would not be "
                            "listed. Choose a new folder in the collection. Nothing was copied.",
                            dest);
}

// Why a folder cannot take a duplicate, or nothing when it can (missing, or an empty folder directly in a
// collection).
wxString DestinationRefusal(const wxString& dest, const wxString& setFolder, const std::vector<wxString>& collections)
{
    if (dest.empty())
        return "No destination folder was given, so nothing was copied.";
    if (ComparablePath(dest) == ComparablePath(setFolder))
        return wxString::Format(
            "\"%s\" is the set's own folder: a copy there would replace the set. Nothing was copied.", dest);
    const wxString misplaced = PlaceRefusal(dest, collections);
    if (!misplaced.empty())
        return misplaced;
    std::error_code error;
    const std::filesystem::path path(Bytes(dest));
    if (!std::filesystem::exists(path, error) && !IsLink(dest))
        return wxString();
    if (!std::filesystem::is_directory(path, error))
        return wxString::Format("\"%s\" exists and is not a folder. Nothing was copied.", dest);
    const bool empty = std::filesystem::is_empty(path, error);
    if (error)
        return wxString::Format("\"%s\" cannot be read. Nothing was copied.", dest);
    if (!empty)
        return wxString::Format("\"%s\" exists and holds files already: the copy needs a new or empty folder. "
                                "Nothing was copied.",
                                dest);
    return wxString();
}

}  // namespace

wxString SetFolderLinkTarget(const wxString& folder)
{
    const wxString bare = WithoutTrailingSeparators(folder);
    if (bare.empty() || !IsLink(bare))
        return wxString();
    std::error_code error;
    const std::filesystem::path target = std::filesystem::read_symlink(Bytes(bare), error);
    return error ? wxString() : wxString::FromUTF8(target.string());
}

RemoveResult RemoveSetFiles(const wxString& folder, const RemoveGuards& guards)
{
    RemoveResult result;
    result.message = RemovalRefusal(folder, guards);
    if (!result.message.empty())
    {
        result.refused = true;
        return result;
    }
    const wxString bare = WithoutTrailingSeparators(folder);
    if (IsLink(bare))
    {
        result.linkTarget = SetFolderLinkTarget(bare);
        result.folderRemoved = ::unlink(bare.utf8_str()) == 0;
        if (!result.folderRemoved)
            result.message = wxString::Format("The link \"%s\" could not be deleted and is still there.", bare);
        return result;
    }
    for (const wxString& name : ListFolder(bare, FolderEntryKind::Files))
    {
        // A file that is a link loses the link; what it leads to is not the set's.
        const wxString path = JoinPath(bare, name);
        if (wxRemoveFile(path))
            ++result.filesRemoved;
        else
            result.notRemoved.push_back(path);
    }
    {
        // Sub-folders and hidden files keep the folder on purpose; that is no failure to report.
        wxLogNull quiet;
        result.folderRemoved = wxRmdir(bare);
    }
    if (!result.notRemoved.empty())
        result.message = wxString::Format("%d file(s) of \"%s\" could not be deleted and are still there.",
                                          static_cast<int>(result.notRemoved.size()), bare);
    return result;
}

std::vector<wxString> NamedSetFiles(const std::vector<SetFileLine>& lines)
{
    std::vector<wxString> names;
    for (const SetFileLine& line : lines)
    {
        if (line.kind != SetLineKind::Key || !IsFileKey(line.key))
            continue;
        const wxString name = ParseSetValue(line.text);
        if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    }
    return names;
}

wxString RemoveFilesNoLongerNamed(const wxString& setFolder, const std::vector<wxString>& oldNames)
{
    // What every set file of the folder names now (a folder may hold a set of each kind) stays.
    std::vector<wxString> named;
    for (const wxString& file : ListFolder(setFolder, FolderEntryKind::Files))
    {
        const wxString extension = wxFileName(file).GetExt().Lower();
        std::vector<wxString> text;
        if ((extension == "vxl" || extension == "vxk") && ReadTextFileLines(JoinPath(setFolder, file), text))
            for (const wxString& name : NamedSetFiles(ClassifySetFileLines(text)))
                named.push_back(ComparablePath(PathInsideFolder(setFolder, name)));
    }
    std::vector<wxString> kept;
    for (const wxString& name : oldNames)
    {
        const wxString path = PathInsideFolder(setFolder, name);
        if (path.empty() || IsLink(path) || !IsRegularFile(path) || !IsInsideFolder(path, setFolder))
            continue;
        if (std::find(named.begin(), named.end(), ComparablePath(path)) != named.end())
            continue;
        wxLogNull quiet;  // the message below says it
        if (!wxRemoveFile(path))
            kept.push_back(path);
    }
    if (kept.empty())
        return wxString();
    wxString message = "The new set was written, but these pictures of the set it replaced could not be deleted:";
    for (const wxString& path : kept)
        message += "\n" + path;
    return message;
}

bool RemoveLeftoverSetFolder(const wxString& folder)
{
    const wxString bare = WithoutTrailingSeparators(folder);
    if (bare.empty() || IsLink(bare))
        return false;
    std::error_code error;
    bool any = false;
    for (std::filesystem::directory_iterator entry(Bytes(bare), error), end; !error && entry != end;
         entry.increment(error))
    {
        // A change's record keeps the folder: the record is the next look's to finish or undo.
        const std::string name = entry->path().filename().string();
        if (!IsTemporaryName(wxString::FromUTF8(name)) || IsCommitRecordName(name.c_str()))
            return false;
        any = true;
    }
    if (error)
        return false;
    // An empty folder may be the user's own; only one emptied here of the program's leftovers goes.
    if (!any || RemoveStaleTemporaries(bare) == 0)
        return false;
    return ::rmdir(bare.utf8_str()) == 0;
}

wxString DuplicateDestination(const wxString& typed, const wxString& collectionFolder)
{
    wxString name = typed;
    name.Trim(true).Trim(false);
    if (name.empty())
        return wxString();
    if (name.StartsWith(g_pathSeparator))
        return WithoutTrailingSeparators(name);
    return WithoutTrailingSeparators(JoinPath(collectionFolder, name));
}

wxString FreeCopyFolder(const wxString& collectionFolder, const wxString& setFolder)
{
    const wxString base = wxFileName(WithoutTrailingSeparators(setFolder)).GetFullName() + "_copy";
    wxString candidate = JoinPath(collectionFolder, base);
    for (int n = 2; wxFileName::Exists(candidate) || IsLink(candidate); ++n)
        candidate = JoinPath(collectionFolder, wxString::Format("%s_%d", base, n));
    return candidate;
}

DuplicateResult DuplicateSet(const wxString& setFile, const wxString& setFolder, const wxString& destFolder,
                             const std::vector<wxString>& collectionFolders)
{
    DuplicateResult result;
    const wxString dest = WithoutTrailingSeparators(destFolder);
    result.message = DestinationRefusal(dest, setFolder, collectionFolders);
    std::vector<wxString> text;
    if (result.message.empty() && !ReadTextFileLines(setFile, text))
        result.message = wxString::Format("\"%s\" could not be read, so nothing was copied.", setFile);
    if (!result.message.empty())
    {
        result.refused = true;
        return result;
    }
    if (!wxDirExists(dest))
    {
        wxLogNull quiet;  // the message below says it
        if (!wxMkdir(dest))
        {
            result.refused = true;
            result.message = wxString::Format("The folder \"%s\" could not be made, so nothing was copied.", dest);
            return result;
        }
    }

    std::vector<SetFileLine> lines = ClassifySetFileLines(text);
    for (const wxString& name : NamedSetFiles(lines))
    {
        // A name from the set file may lead anywhere; only what lies inside the set folder is taken along, and a
        // link in it only when what it leads to lies there too: a copy is a second file the user did not ask for.
        const wxString inside = NameInsideFolder(name);
        const wxString source = JoinPath(setFolder, inside);
        if (inside.empty() || !IsRegularFile(source) || !IsInsideFolder(source, setFolder))
        {
            result.skippedFiles.push_back(name);
            result.skipReasons.push_back(inside.empty()          ? "its name leads out of the set's folder"
                                         : !IsRegularFile(source) ? "no such file in the set's folder"
                                                                  : "a link to a file outside the set's folder");
            continue;
        }
        const wxString copy = JoinPath(dest, inside);
        const wxString folder = FolderOf(copy);
        if (!wxDirExists(folder))
        {
            wxLogNull quiet;
            wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        }
        const WriteResult copied = CopyFileSafely(source, WritePlace(copy, dest));
        if (copied)
            result.copiedFiles.push_back(copy);
        else
            AddMessage(result.message, copied.message);
    }

    const wxString newName = wxFileName(dest).GetFullName();
    for (size_t k = 0; k < lines.size(); ++k)
        if (lines[k].kind == SetLineKind::Key && lines[k].key == SetFileKey::Name)
            text[k] = SetKeyLine(SetFileKey::Name, SetTextValue(newName));
    text.emplace_back();
    text.emplace_back();
    const wxString target = JoinPath(dest, wxFileName(setFile).GetName() + ".vxl");
    const WriteResult written = WriteTextFileCrlf(WritePlace(target, dest), text);
    if (written)
        result.setFileCopy = target;
    else
        AddMessage(result.message, written.message);
    return result;
}
