#include "document/SetFolderOperations.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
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

// Where a place lies among the collections: directly in one (where a copy is listed), as the collection itself,
// inside a set's folder, or outside all of them.
struct Placement
{
    enum Kind
    {
        Direct,
        Collection,
        InSet,
        Outside,
    } kind = Outside;
    wxString setFolder;  // for InSet: the set folder it lies in
};

Placement PlacementOf(const wxString& real, const std::vector<wxString>& collections)
{
    const wxString parent = FolderOf(real);
    for (const wxString& collection : collections)
    {
        if (collection.empty())
            continue;
        const wxString base = ComparablePath(collection);
        if (parent == base)
            return {Placement::Direct, wxString()};
        if (real == base)
            return {Placement::Collection, wxString()};
        if (real.StartsWith(base + g_pathSeparator))
            return {Placement::InSet, JoinPath(base, real.substr(base.length() + 1).BeforeFirst(g_pathSeparator[0]))};
    }
    return {};
}

// Where the link `link` leads, as a place that need not exist: its target read as it is written, a relative one
// from the link's own folder.
wxString LinkTargetPlace(const wxString& link)
{
    std::error_code error;
    const std::filesystem::path target = std::filesystem::read_symlink(Bytes(link), error);
    if (error)
        return RealPlace(link);
    const wxString written = wxString::FromUTF8(target.string());
    return RealPlace(written.StartsWith(g_pathSeparator) ? written : JoinPath(FolderOf(link), written));
}

// Why a place is not a folder directly in one of the collections, or nothing when it is. A copy anywhere else
// would not be listed, and inside another set's folder it would mix with that set. A destination that is a link
// is judged by where it leads, and the message says so: the name alone looks like a folder in the collection.
wxString PlaceRefusal(const wxString& dest, const std::vector<wxString>& collections)
{
    const bool link = IsLink(dest);
    const wxString real = link ? LinkTargetPlace(dest) : RealPlace(dest);
    const Placement place = PlacementOf(real, collections);
    const wxString name = wxFileName(real).GetFullName();
    switch (place.kind)
    {
    case Placement::Direct:
        if (IsHiddenName(name))
            return wxString::Format("\"%s\" %sbegins with a dot: the browser does not list such a hidden folder, "
                                    "so the copy would not be seen. Choose a name without a leading dot. Nothing "
                                    "was copied.",
                                    dest, link ? "is a link to \"" + real + "\", which " : wxString());
        if (link && !std::filesystem::exists(std::filesystem::path(Bytes(real))))
            return wxString::Format("\"%s\" is a link to \"%s\", which does not exist. Choose a new folder in "
                                    "the collection. Nothing was copied.",
                                    dest, real);
        return wxString();
    case Placement::Collection:
        return wxString::Format("\"%s\" is %sthe collection folder itself: a copy goes into a folder of its own "
                                "in it. Nothing was copied.",
                                dest, link ? "a link to " : "");
    case Placement::InSet:
        return wxString::Format("\"%s\" %s the set folder \"%s\": a copy there would mix with that set and not "
                                "be listed. Choose a new folder directly in the collection. Nothing was copied.",
                                dest, link ? "is a link into" : "lies inside", place.setFolder);
    case Placement::Outside:
        break;
    }
    if (link)
        return wxString::Format("\"%s\" is a link leading out of the collection folder, to \"%s\": the copy is "
                                "not written through it, as the browser would not list it there. Choose a new "
                                "folder in the collection. Nothing was copied.",
                                dest, real);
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

bool RemovesOpenSet(const wxString& openSetFile, const wxString& folder, bool folderIsLink)
{
    const wxString removed = WithoutTrailingSeparators(folder);
    if (openSetFile.empty() || removed.empty())
        return false;
    // The file's own name is not resolved: a set file that is a link goes with the folder like any other.
    const wxString openFolder = FolderOf(openSetFile);
    if (folderIsLink)
        return openFolder.AfterLast('/') == removed.AfterLast('/') &&
               ComparablePath(FolderOf(openFolder)) == ComparablePath(FolderOf(removed));
    return ComparablePath(openFolder) == ComparablePath(removed) || IsInsideFolder(openFolder, removed);
}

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

namespace {

// Why the set cannot be copied there, or nothing when it can; the set file's lines in `text` then.
wxString RefusalReading(const wxString& setFile, const wxString& setFolder, const wxString& dest,
                        const std::vector<wxString>& collectionFolders, std::vector<wxString>& text)
{
    const wxString refused = DestinationRefusal(dest, setFolder, collectionFolders);
    if (!refused.empty())
        return refused;
    if (!ReadTextFileLines(setFile, text))
        return wxString::Format("\"%s\" could not be read, so nothing was copied.", setFile);
    return wxString();
}

}  // namespace

wxString DuplicateRefusal(const wxString& setFile, const wxString& setFolder, const wxString& destFolder,
                          const std::vector<wxString>& collectionFolders)
{
    std::vector<wxString> text;
    return RefusalReading(setFile, setFolder, WithoutTrailingSeparators(destFolder), collectionFolders, text);
}

namespace {

// Takes back what a copy that failed had written: its files, then the folders it made, deepest first. What cannot
// be removed is added to `leftOver`.
void UndoCopy(const std::vector<wxString>& files, const std::vector<wxString>& madeFolders,
              std::vector<wxString>& leftOver)
{
    for (const wxString& file : files)
        if (::unlink(file.utf8_str()) != 0 && errno != ENOENT)
            leftOver.push_back(file);
    for (auto folder = madeFolders.rbegin(); folder != madeFolders.rend(); ++folder)
        if (::rmdir(folder->utf8_str()) != 0 && errno != ENOENT)
            leftOver.push_back(*folder);
}

// Makes the folder and the missing ones above it, noting each one made; false when one cannot be.
bool MakeFolders(const wxString& folder, std::vector<wxString>& made)
{
    if (wxDirExists(folder))
        return true;
    if (folder.empty() || folder == g_pathSeparator)
        return false;
    if (!MakeFolders(FolderOf(folder), made))
        return false;
    if (::mkdir(folder.utf8_str(), 0777) != 0)
        return false;
    made.push_back(folder);
    return true;
}

}  // namespace

DuplicateResult DuplicateSet(const wxString& setFile, const wxString& setFolder, const wxString& destFolder,
                             const std::vector<wxString>& collectionFolders)
{
    DuplicateResult result;
    const wxString dest = WithoutTrailingSeparators(destFolder);
    std::vector<wxString> text;
    result.message = RefusalReading(setFile, setFolder, dest, collectionFolders, text);
    if (!result.message.empty())
    {
        result.refused = true;
        return result;
    }
    // Every folder this copy makes, so that a copy that fails takes back all of it and no more: a folder that was
    // there (empty, as the check demands) is the user's and stays.
    std::vector<wxString> madeFolders;
    if (!wxDirExists(dest))
    {
        if (::mkdir(dest.utf8_str(), 0777) != 0)
        {
            result.refused = true;
            result.message = wxString::Format("The folder \"%s\" could not be made (%s), so nothing was copied.",
                                              dest, wxString::FromUTF8(std::strerror(errno)));
            return result;
        }
        madeFolders.push_back(dest);
    }

    wxString failure;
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
        if (!MakeFolders(FolderOf(copy), madeFolders))
        {
            failure = wxString::Format("a folder of it could not be made. \"%s\": %s.", FolderOf(copy),
                                       wxString::FromUTF8(std::strerror(errno)));
            break;
        }
        const WriteResult copied = CopyFileSafely(source, WritePlace(copy, dest));
        if (!copied)
        {
            failure = "one of its files could not be copied. " + copied.message;
            break;
        }
        result.copiedFiles.push_back(copy);
    }

    const wxString target = JoinPath(dest, wxFileName(setFile).GetName() + ".vxl");
    if (failure.empty())
    {
        const wxString newName = wxFileName(dest).GetFullName();
        for (size_t k = 0; k < lines.size(); ++k)
            if (lines[k].kind == SetLineKind::Key && lines[k].key == SetFileKey::Name)
                text[k] = SetKeyLine(SetFileKey::Name, SetTextValue(newName));
        text.emplace_back();
        text.emplace_back();
        const WriteResult written = WriteTextFileCrlf(WritePlace(target, dest), text);
        if (written)
        {
            result.setFileCopy = target;
            return result;
        }
        failure = "its description could not be written. " + written.message;
    }

    // Half a copy is no set: it is taken back, and the user is told what stands.
    UndoCopy(result.copiedFiles, madeFolders, result.leftOver);
    const size_t copied = result.copiedFiles.size();
    result.copiedFiles.clear();
    result.message = "The set was not duplicated: " + failure;
    if (result.leftOver.empty())
    {
        result.refused = true;
        const bool madeDest = !madeFolders.empty() && madeFolders.front() == dest;
        wxString undone = "Nothing of the copy is left.";
        if (copied > 0)
            undone = (copied == 1 ? wxString("The file copied before was removed again")
                                  : wxString::Format("The %d files copied before were removed again",
                                                     static_cast<int>(copied))) +
                     (madeDest ? ", and so was the folder \"" + dest + "\"" : wxString()) +
                     ": nothing of the copy is left.";
        else if (madeDest)
            undone = "The folder \"" + dest + "\" made for it was removed again: nothing of the copy is left.";
        result.message += "\n\n" + undone;
        return result;
    }
    result.message += "\n\nThese files and folders of the unfinished copy could not be removed and are still there:";
    for (const wxString& path : result.leftOver)
        result.message += "\n" + path;
    return result;
}
