#include "document/SetFolderOperations.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include "document/SetFileParsers.h"
#include "platform/CommitJournal.h"
#include "platform/FileFacts.h"
#include "platform/FolderListing.h"
#include "platform/Paths.h"
#include "platform/PrivateState.h"
#include "platform/RecordText.h"
#include "platform/SafeFile.h"
#include "platform/TextFileLines.h"

namespace {

wxString WithoutTrailingSeparators(wxString path)
{
    while (path.length() > 1 && path.EndsWith(g_pathSeparator))
        path.RemoveLast();
    return path;
}

FileId FileIdOf(const struct stat& info)
{
    return FileId{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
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

// The kind of set file a name is of: its extension lower-cased when it is "vxl" or "vxk", empty otherwise.
wxString SetFileKind(const wxString& name)
{
    const wxString extension = wxFileName(name).GetExt().Lower();
    return extension == "vxl" || extension == "vxk" ? extension : wxString();
}

bool IsSetFileName(const wxString& name)
{
    return !SetFileKind(name).empty();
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

// Why a copy may not go into `dest`, which lies inside (or, a link, leads into) the folder `inFolder` of a
// collection: a set's folder, where it would mix with that set; a folder of no set; or one that does not exist.
wxString InFolderRefusal(const wxString& dest, bool link, const wxString& inFolder)
{
    const wxString how = link ? "is a link into" : "lies inside";
    if (!wxDirExists(inFolder))
        return wxString::Format("\"%s\" %s \"%s\", which does not exist: a copy goes into a new folder directly "
                                "in the collection, where the browser lists it. Choose a name without a \"/\". "
                                "Nothing was copied.",
                                dest, how, inFolder);
    const std::vector<wxString> files = ListFolder(inFolder, FolderEntryKind::Files);
    if (std::none_of(files.begin(), files.end(), IsSetFileName))
        return wxString::Format("\"%s\" %s the folder \"%s\", not directly in the collection: the browser "
                                "would not list a copy there. Choose a new folder directly in the collection. "
                                "Nothing was copied.",
                                dest, how, inFolder);
    return wxString::Format("\"%s\" %s the set folder \"%s\": a copy there would mix with that set and not "
                            "be listed. Choose a new folder directly in the collection. Nothing was copied.",
                            dest, how, inFolder);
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
        return InFolderRefusal(dest, link, place.setFolder);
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

namespace {

// Every entry of the open folder `folder`, hidden ones included, as the bytes of their names.
std::vector<std::string> EntryNamesAt(int folder)
{
    std::vector<std::string> names;
    const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* listing = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!listing)
    {
        if (listed >= 0)
            ::close(listed);
        return names;
    }
    while (const dirent* entry = ::readdir(listing))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    ::closedir(listing);
    return names;
}

// Every entry of a folder, hidden ones included, sorted by name.
std::vector<wxString> AllEntries(const wxString& folder)
{
    std::vector<wxString> names;
    const int descriptor = ::open(folder.utf8_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return names;
    for (const std::string& bytes : EntryNamesAt(descriptor))
    {
        // A name that is no UTF-8 is shown byte for byte rather than as nothing.
        const wxString name = wxString::FromUTF8(bytes.c_str());
        names.push_back(name.empty() ? wxString::From8BitData(bytes.c_str()) : name);
    }
    ::close(descriptor);
    std::sort(names.begin(), names.end());
    return names;
}

bool RemoveFolderAt(int parent, const std::string& name, const FileId& id, int depthLeft = 128);

// Removes everything the open folder holds, at any depth, never following a link: a link goes as a name. False
// when anything stays.
bool EmptyFolderAt(int folder, int depthLeft)
{
    bool all = true;
    for (const std::string& name : EntryNamesAt(folder))
    {
        struct stat info {};
        if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            all = all && errno == ENOENT;
        else if (S_ISDIR(info.st_mode))
            all = RemoveFolderAt(folder, name, FileIdOf(info), depthLeft - 1) && all;
        else
            all = ::unlinkat(folder, name.c_str(), 0) == 0 && all;
    }
    return all;
}

// Removes the folder `name` in the open folder `parent` with all it holds, when it is still the folder `id`: never
// a link, nor another folder put at the name meanwhile. False when anything stays.
bool RemoveFolderAt(int parent, const std::string& name, const FileId& id, int depthLeft)
{
    const int folder = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return false;
    struct stat info {};
    const bool emptied =
        ::fstat(folder, &info) == 0 && FileIdOf(info) == id && depthLeft > 0 && EmptyFolderAt(folder, depthLeft);
    ::close(folder);
    return emptied && ::unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0;
}

// Whether the folder `open` is `removed` or lies below it when `removed` is a link: the names are compared up to
// the link (a path through it is gone with it), and the link's own folder as a place.
bool ReachedThroughLink(const wxString& open, const wxString& removed)
{
    const wxString name = removed.AfterLast('/');
    const wxString parent = ComparablePath(FolderOf(removed));
    for (wxString folder = open; !folder.empty() && folder != g_pathSeparator; folder = FolderOf(folder))
        if (folder.AfterLast('/') == name && ComparablePath(FolderOf(folder)) == parent)
            return true;
    return false;
}

}  // namespace

SetFolderRemoval PlanSetFolderRemoval(const wxString& folder)
{
    SetFolderRemoval plan;
    const wxString bare = WithoutTrailingSeparators(folder);
    if (bare.empty() || IsLink(bare))
        return plan;
    // The one listing the delete goes by, so that what the question promises is what the delete does.
    plan.removed = ListFolder(bare, FolderEntryKind::Files);
    // A folder may hold more sets than the one chosen (Save As beside it): each goes with the folder.
    for (const wxString& name : plan.removed)
        if (IsSetFileName(name))
            plan.descriptions.push_back(name);
    for (const wxString& name : AllEntries(bare))
        if (!std::binary_search(plan.removed.begin(), plan.removed.end(), name))
            plan.kept.push_back(name);
    return plan;
}

wxString DescribeEntries(const wxString& folder, const std::vector<wxString>& names)
{
    constexpr size_t kNamed = 10;
    wxString said;
    for (size_t k = 0; k < names.size() && k < kNamed; ++k)
    {
        const wxString path = JoinPath(folder, names[k]);
        wxString what;
        struct stat info {};
        if (::lstat(path.utf8_str(), &info) == 0)
        {
            if (S_ISLNK(info.st_mode))
                what = " (a link to \"" + SetFolderLinkTarget(path) + "\")";
            else if (S_ISDIR(info.st_mode))
                what = " (a folder)";
            else if (S_ISREG(info.st_mode) && IsHiddenName(names[k]))
                what = " (a hidden file)";
        }
        said += (k == 0 ? "" : ", ") + ("\"" + BoundedShownText(names[k]) + "\"") + what;
    }
    if (names.size() > kNamed)
        said += wxString::Format(" and %zu more", names.size() - kNamed);
    return said;
}

bool RemovesOpenSet(const wxString& openSetFile, const wxString& folder, bool folderIsLink)
{
    const wxString removed = WithoutTrailingSeparators(folder);
    if (openSetFile.empty() || removed.empty())
        return false;
    const wxString openFolder = FolderOf(openSetFile);
    if (folderIsLink)
        return ReachedThroughLink(openFolder, removed);
    // The file's own name is not resolved: a set file that is a link goes with the folder like any other. One in a
    // sub-folder, or hidden, is kept by the delete, and so stays open.
    if (ComparablePath(openFolder) != ComparablePath(removed))
        return false;
    const std::vector<wxString> files = PlanSetFolderRemoval(removed).removed;
    return std::binary_search(files.begin(), files.end(), openSetFile.AfterLast('/'));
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
    for (const wxString& name : PlanSetFolderRemoval(bare).removed)
    {
        // A file that is a link loses the link; what it leads to is not the set's.
        const wxString path = JoinPath(bare, name);
        if (wxRemoveFile(path))
            ++result.filesRemoved;
        else
            result.notRemoved.push_back(path);
    }
    result.folderRemoved = ::rmdir(bare.utf8_str()) == 0;
    const int why = errno;
    if (!result.notRemoved.empty())
        result.message = wxString::Format("%d file(s) of \"%s\" could not be deleted and are still there.",
                                          static_cast<int>(result.notRemoved.size()), bare);
    if (result.folderRemoved)
        return result;
    // Sub-folders, hidden files and links to folders keep the folder on purpose; the user is told what is left.
    result.kept = AllEntries(bare);
    result.keptNote = result.kept.empty()
                          ? wxString::Format("The folder \"%s\" could not be deleted (%s).", bare, FileErrorReason(why))
                          : wxString::Format("The folder \"%s\" was not deleted: it still holds %s.", bare,
                                             DescribeEntries(bare, result.kept));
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
        std::vector<wxString> text;
        if (IsSetFileName(file) && ReadTextFileLines(JoinPath(setFolder, file), text))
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

namespace {

constexpr char kCopyRecordFirstLine[] = "tessaro copy 3";
// The previous version's record, which proved its folder by device and inode: told, never acted on.
constexpr char kOlderCopyRecordFirstLine[] = "tessaro copy 2";
// A set may name many pictures (plates with their thumbnails and previews): room for any the copy writes.
constexpr std::size_t kLargestCopyRecord = std::size_t{1} << 24;

// Whether everything the open folder holds, at any depth, is what the copy `record` wrote (its path in the copy
// `prefix`), or a temporary of its writer's, a file it was writing: never a link, never anything else.
bool HoldsOnlyTheCopy(int folder, const std::string& prefix, const CopyRecord& record, int depthLeft = 128)
{
    for (const std::string& name : EntryNamesAt(folder))
    {
        const std::string path = prefix.empty() ? name : prefix + "/" + name;
        struct stat info {};
        if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            return false;
        if (S_ISDIR(info.st_mode))
        {
            const int inner = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            const bool only = inner >= 0 && depthLeft > 0 && HoldsOnlyTheCopy(inner, path, record, depthLeft - 1);
            if (inner >= 0)
                ::close(inner);
            if (!only)
                return false;
            continue;
        }
        if (!S_ISREG(info.st_mode))
            return false;
        const auto noted = std::find_if(record.files.begin(), record.files.end(),
                                        [&path](const auto& file) { return file.first == path; });
        if (noted != record.files.end() && FileProofAt(folder, name) == noted->second)
            continue;
        WriterName parsed;
        if (!ParseWriterName(name, parsed) || parsed.kind != WriterName::Kind::Temporary ||
            parsed.writer != record.writer.pid)
            return false;
    }
    return true;
}

// Told once, for the hidden folder `name` of a copy in the open collection `collectionPath`, why it stays.
void TellCopyLeft(const wxString& collectionPath, const std::string& name, const wxString& why, wxString* told)
{
    const wxString folder = JoinPath(collectionPath, wxString::FromUTF8(name.c_str()));
    if (!told || !FirstTimeTold("cut-off copy " + Bytes(ComparablePath(folder)) + " " + Bytes(why)))
        return;
    *told += (told->empty() ? "" : "\n\n") +
             wxString::Format("The hidden folder \"%s\" holds what a Duplicate began and did not finish, but %s: "
                              "nothing of it was removed. The browser does not list it; the set it copied is where "
                              "it was.",
                              folder, why);
}

// Removes the hidden folder the copy record `name` in the open collection folder proves (see RemoveKilledCopies),
// then the record; a record whose folder is gone, alone. True when a folder went.
bool RemoveProvenCopy(int collection, const wxString& collectionPath, const std::string& name,
                      const WriterName& named, wxString* told)
{
    const uid_t user = ::geteuid();
    struct stat info {};
    std::string text;
    CopyRecord record;
    if (::fstatat(collection, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode) ||
        info.st_uid != user || !ReadSmallFileAt(collection, name, kLargestCopyRecord, text))
        return false;
    if (!ParseCopyRecord(text, record))
    {
        // The previous version's own record proved its folder by what a copy or a remount changes: never acted
        // on, and the folder is the user's to look at.
        std::string_view opened;
        if (OpenSealedRecordText(text, opened) && opened.substr(0, opened.find('\n')) == kOlderCopyRecordFirstLine &&
            ExistsAt(Bytes(JoinPath(collectionPath, wxString::FromUTF8(named.temporary.c_str())))))
            TellCopyLeft(collectionPath, named.temporary, "its note was written by an earlier version of the program, "
                         "which cannot prove what the folder holds", told);
        return false;
    }
    if (record.writer.pid != named.writer)
        return false;
    const RunState state = StateOf(record.writer);
    if (state == RunState::Running)
        return false;
    const FileId recordId = FileIdOf(info);
    const auto removeRecord = [&] {
        if (RegularFileIdAt(collection, name) == recordId)
            ::unlinkat(collection, name.c_str(), 0);
    };
    struct stat made {};
    if (::fstatat(collection, named.temporary.c_str(), &made, AT_SYMLINK_NOFOLLOW) != 0)
    {
        if (errno == ENOENT && state == RunState::Ended)
            removeRecord();  // killed after the copy took its name, or after its folder was removed
        return false;
    }
    if (state == RunState::OtherMachine)
    {
        TellCopyLeft(collectionPath, named.temporary,
                     "it was begun on another computer (" + wxString::FromUTF8(record.writer.machine.c_str()) +
                         "), which alone can tell whether it is still being made",
                     told);
        return false;
    }
    // Proved on the folder as opened, never through a link: everything in it is the copy's, or nothing goes.
    const int folder = ::openat(collection, named.temporary.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat opened {};
    const bool proven = folder >= 0 && ::fstat(folder, &opened) == 0 && opened.st_uid == user &&
                        HoldsOnlyTheCopy(folder, {}, record);
    if (folder >= 0)
        ::close(folder);
    if (!proven)
    {
        if (S_ISDIR(made.st_mode))
            TellCopyLeft(collectionPath, named.temporary, "it holds files the copy did not write", told);
        return false;
    }
    if (!RemoveFolderAt(collection, named.temporary, FileIdOf(opened)))
        return false;
    removeRecord();
    return true;
}

// A copy killed while its record was renamed into place leaves the record under a temporary's name: it goes once its
// writer has ended, where it is a record of this user's copy, as nothing else will ever clear it. Any other file
// of the name form is left to the sweep of a later write, which knows its own rules.
bool RemoveCopyRecordLeftAsTemporary(int collection, const std::string& name, const WriterName& named)
{
    struct stat info {};
    std::string text;
    CopyRecord record;
    if (named.kind != WriterName::Kind::Temporary || named.writer <= 0 ||
        ::fstatat(collection, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode) ||
        info.st_uid != ::geteuid() || !ReadSmallFileAt(collection, name, kLargestCopyRecord, text) ||
        !ParseCopyRecord(text, record) || record.writer.pid != named.writer ||
        StateOf(record.writer) != RunState::Ended)
        return false;
    return ::unlinkat(collection, name.c_str(), 0) == 0;
}

// A copy killed after its hidden folder was made and before its record was written leaves that folder empty:
// removed as only an empty folder can be, once the writer its name gives has ended, so nothing is lost even where
// the name came with a folder from elsewhere.
bool RemoveEmptyCopyFolder(int collection, const std::string& name, const WriterName& named,
                           const std::vector<std::string>& hiddenNames)
{
    struct stat info {};
    if (named.kind != WriterName::Kind::Temporary || named.writer <= 0 ||
        std::find(hiddenNames.begin(), hiddenNames.end(), name + kCopyRecordSuffix) != hiddenNames.end() ||
        ::fstatat(collection, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::geteuid() || WriterMayLive(named.writer, info))
        return false;
    return ::unlinkat(collection, name.c_str(), AT_REMOVEDIR) == 0;
}

}  // namespace

namespace {

// A path inside the copy's folder, as a copy writes one: plain names joined by "/", none "." or "..".
bool IsPathInsideCopy(const std::string& path)
{
    if (path.empty() || path.find('\0') != std::string::npos)
        return false;
    for (size_t start = 0;;)
    {
        const size_t slash = path.find('/', start);
        const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        if (slash == std::string::npos)
            return true;
        start = slash + 1;
    }
}

}  // namespace

std::string CopyRecordText(const CopyRecord& record)
{
    std::string text = std::string(kCopyRecordFirstLine) + "\n" + WriterRunLine(record.writer) + "\n";
    for (const auto& [path, proof] : record.files)
        text += "file " + RecordWord(path) + " " + FileProofWords(proof) + "\n";
    // Unsealed, a copy's record would be taken for one that came with the folder: none is written then.
    if (!SealRecordText(text))
        return std::string();
    return text;
}

bool ParseCopyRecord(std::string_view sealed, CopyRecord& record)
{
    std::vector<std::string_view> lines;
    CopyRecord parsed;
    std::string_view text;
    if (sealed.size() > kLargestCopyRecord || !OpenSealedRecordText(sealed, text) || !RecordLines(text, lines) ||
        lines.size() < 2 || lines[0] != kCopyRecordFirstLine || !ParseWriterRunLine(lines[1], parsed.writer))
        return false;
    for (size_t i = 2; i < lines.size(); ++i)
    {
        const std::vector<std::string_view> words = RecordWords(lines[i]);
        std::pair<std::string, FileProof> file;
        if (words.size() != 4 || words[0] != "file" || !ParseRecordWord(words[1], file.first) ||
            !IsPathInsideCopy(file.first) || !ParseFileProofWords(words[2], words[3], file.second) ||
            file.second.link)
            return false;
        const auto same = [&file](const auto& other) { return other.first == file.first; };
        if (std::any_of(parsed.files.begin(), parsed.files.end(), same))
            return false;
        parsed.files.push_back(std::move(file));
    }
    record = std::move(parsed);
    return true;
}

int RemoveKilledCopies(const wxString& collectionFolder, const std::vector<std::string>& hiddenNames,
                       wxString* told)
{
    if (collectionFolder.empty())
        return 0;
    const int collection = ::open(collectionFolder.utf8_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (collection < 0)
        return 0;
    int removed = 0;
    for (const std::string& name : hiddenNames)
    {
        WriterName named;
        if (ParseWriterName(name, named) &&
            (named.kind == WriterName::Kind::CopyRecord
                 ? RemoveProvenCopy(collection, collectionFolder, name, named, told)
                 : RemoveEmptyCopyFolder(collection, name, named, hiddenNames) ||
                       RemoveCopyRecordLeftAsTemporary(collection, name, named)))
            ++removed;
    }
    ::close(collection);
    return removed;
}

std::vector<wxString> SetFilesOfKind(const wxString& folder, const wxString& name)
{
    std::vector<wxString> files;
    const wxString kind = SetFileKind(name);
    if (kind.empty())
        return files;
    for (const wxString& file : ListFolder(folder, FolderEntryKind::Files))
        if (SetFileKind(file) == kind)
            files.push_back(file);
    return files;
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

std::function<void(const wxString& written)> g_duplicateStep;

namespace {

// Makes the missing folders between `base` (which exists) and `folder`; false with errno saying why when one
// cannot be.
bool MakeFoldersBelow(const wxString& base, const wxString& folder)
{
    if (folder == base || wxDirExists(folder))
        return true;
    if (folder.length() <= base.length() || !MakeFoldersBelow(base, FolderOf(folder)))
        return false;
    return ::mkdir(folder.utf8_str(), 0777) == 0;
}

// The hidden folder of the program's temporary-name form where a copy is made before it takes its name, and its
// record beside it (CopyRecord): the browser never lists the folder, and when the copy is killed part way the
// next scan of the collection removes it once its writer has ended, on the record's proof alone.
class HiddenCopy
{
public:
    HiddenCopy() = default;
    HiddenCopy(const HiddenCopy&) = delete;
    HiddenCopy& operator=(const HiddenCopy&) = delete;
    ~HiddenCopy()
    {
        if (m_parent >= 0)
            ::close(m_parent);
    }

    // Makes the folder in `parent` and writes its record there, both on disk when this returns; why not (nothing
    // of them then left), or nothing.
    wxString Make(const wxString& parent)
    {
        std::string made = Bytes(JoinPath(parent, wxString::FromUTF8(TemporaryNamePattern())));
        m_parent = ::open(parent.utf8_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_parent < 0 || !::mkdtemp(made.data()))
            return wxString::Format("no folder could be made in \"%s\" (%s).", parent, FileErrorReason(errno));
        m_path = wxString::FromUTF8(made);
        m_name = NameOfPath(made);
        m_id = FileIdAt(m_parent, m_name);
        // Made with the user's usual permissions, as a folder made in its place would be.
        ::fchmodat(m_parent, m_name.c_str(), UsualFolderMode(), 0);
        const wxString why = WriteRecord();
        if (!why.empty())
        {
            ::unlinkat(m_parent, m_name.c_str(), AT_REMOVEDIR);
            return why;
        }
        ::fsync(m_parent);  // the folder's and the record's names last through a power loss
        return wxString();
    }
    // Notes in the record, before it is written, the file `inside` the copy (its path in the folder) with the
    // bytes it will hold; why not, or nothing.
    wxString Note(const wxString& inside, std::string_view bytes)
    {
        ContentDigest digest;
        digest.Add(bytes.data(), bytes.size());
        const std::string path = Bytes(inside);
        const auto same = [&path](const auto& file) { return file.first == path; };
        m_record.files.erase(std::remove_if(m_record.files.begin(), m_record.files.end(), same),
                             m_record.files.end());
        m_record.files.emplace_back(path, digest.Proof());
        return WriteRecord();
    }
    const wxString& Path() const { return m_path; }
    // The copy took its name: its record goes.
    void Named() { ::unlinkat(m_parent, RecordName().c_str(), 0); }
    // Removes the folder with all it holds, then its record; false, the record kept for the next scan, when
    // something of the folder stays.
    bool Remove()
    {
        const bool gone = RemoveFolderAt(m_parent, m_name, m_id) || !ExistsAt(Bytes(m_path));
        if (gone)
            Named();
        return gone;
    }

private:
    std::string RecordName() const { return m_name + kCopyRecordSuffix; }
    // The record as it stands, whole, beside the folder; why not, or nothing.
    wxString WriteRecord()
    {
        const wxString parent = FolderOf(m_path);
        const wxString record = JoinPath(parent, wxString::FromUTF8(RecordName()));
        const std::string text = CopyRecordText(m_record);
        wxString unsealed;
        if (text.empty() && !CommitRecordsCanBeSealed(unsealed))
            return unsealed;
        if (text.empty())
            return "a note of the copy could not be sealed with your secret.";
        const WriteResult written = WriteFileSafely(WritePlace(record), text);
        if (written)
            return wxString();
        // The user knows the collection folder, not the hidden name of the note.
        wxString why = written.message;
        why.Replace("\"" + record + "\"", "in \"" + parent + "\"");
        return "a note of the copy could not be written first. " + why;
    }

    int m_parent = -1;
    wxString m_path;
    std::string m_name;
    FileId m_id;
    CopyRecord m_record{ThisRun(), {}};
};

// Gives the finished copy its name. A destination that appeared meanwhile is never replaced: a missing one is
// taken only while still missing, and an empty folder of the user's only while still empty (the system refuses
// to put a folder over one that holds anything). False with errno saying why.
bool NameCopyFolder(const wxString& copyFolder, const wxString& place, bool placeExists)
{
    const wxScopedCharBuffer from = copyFolder.utf8_str();
    const wxScopedCharBuffer to = place.utf8_str();
    if (placeExists)
        return ::rename(from, to) == 0;
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system that cannot refuse by itself: looked at first, and a folder over another one still holds
    // only an empty one.
    if (wxFileName::Exists(place, wxFILE_EXISTS_ANY | wxFILE_EXISTS_NO_FOLLOW))
    {
        errno = EEXIST;
        return false;
    }
    return ::rename(from, to) == 0;
}

// The copy's pictures into `copyFolder`, skipping what must not be copied (noted in `result`); the reason of the
// first failure, or nothing.
wxString CopyNamedFiles(const std::vector<SetFileLine>& lines, const wxString& setFolder, HiddenCopy& hidden,
                        DuplicateResult& result)
{
    const wxString& copyFolder = hidden.Path();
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
        const wxString copy = JoinPath(copyFolder, inside);
        std::string bytes;
        if (!ReadWholeFile(source, bytes))
            return wxString::Format("one of its files could not be copied. \"%s\" could not be read, so it was not "
                                    "copied.",
                                    source);
        const wxString unnoted = hidden.Note(inside, bytes);
        if (!unnoted.empty())
            return unnoted;
        if (!MakeFoldersBelow(copyFolder, FolderOf(copy)))
            return wxString::Format("a folder of it could not be made (%s).", FileErrorReason(errno));
        const WriteResult copied = WriteFileSafely(WritePlace(copy, copyFolder), bytes);
        if (!copied)
            return "one of its files could not be copied. " + copied.message;
        result.copiedFiles.push_back(inside);
        if (g_duplicateStep)
            g_duplicateStep(copy);
    }
    return wxString();
}

// The description of the copy in `copyFolder`, its Name line set to `newName`; the reason of a failure, or nothing.
wxString WriteCopiedDescription(std::vector<wxString> text, const std::vector<SetFileLine>& lines,
                                const wxString& newName, const wxString& name, HiddenCopy& hidden)
{
    for (size_t k = 0; k < lines.size(); ++k)
        if (lines[k].kind == SetLineKind::Key && lines[k].key == SetFileKey::Name)
            text[k] = SetKeyLine(SetFileKey::Name, SetTextValue(newName));
    text.emplace_back();
    text.emplace_back();
    const std::string bytes = CrlfTextBytes(text);
    const wxString unnoted = hidden.Note(name, bytes);
    if (!unnoted.empty())
        return unnoted;
    const wxString target = JoinPath(hidden.Path(), name);
    const WriteResult written = WriteFileSafely(WritePlace(target, hidden.Path()), bytes);
    if (!written)
        return "its description could not be written. " + written.message;
    if (g_duplicateStep)
        g_duplicateStep(target);
    return wxString();
}

// What the user is told of a copy that failed after its hidden folder was made: why, and that nothing of it is
// left, or where what could not be removed lies.
wxString UndoneCopyMessage(const wxString& failure, size_t copied, const wxString& copyFolder, bool removed)
{
    wxString message = "The set was not duplicated: " + failure + "\n\n";
    if (!removed)
        return message + "What was copied could not all be removed again and is still in the hidden folder \"" +
               copyFolder + "\"; the next look into the collection removes it.";
    if (copied == 0)
        return message + "Nothing of the copy is left.";
    return message + (copied == 1 ? wxString("The file copied before was removed again")
                                  : wxString::Format("The %d files copied before were removed again",
                                                     static_cast<int>(copied))) +
           ": nothing of the copy is left.";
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
    // Where the copy will stand: a destination that is a link to an empty folder gives the copy that folder's place.
    const wxString place = IsLink(dest) ? LinkTargetPlace(dest) : dest;
    const bool placeExists = wxDirExists(place);
    // Everything goes into a hidden folder beside it first, which takes the name only once the copy is whole: a
    // copy killed part way is never a half set the browser lists.
    HiddenCopy hidden;
    const wxString notMade = hidden.Make(FolderOf(place));
    if (!notMade.empty())
    {
        result.refused = true;
        result.message = "The set was not duplicated: " + notMade + " Nothing was copied.";
        return result;
    }
    const wxString& copyFolder = hidden.Path();
    const std::vector<SetFileLine> lines = ClassifySetFileLines(text);
    const wxString descriptionName = wxFileName(setFile).GetName() + ".vxl";
    wxString failure = CopyNamedFiles(lines, setFolder, hidden, result);
    if (failure.empty())
        failure = WriteCopiedDescription(text, lines, wxFileName(dest).GetFullName(), descriptionName, hidden);
    if (failure.empty() && !NameCopyFolder(copyFolder, place, placeExists))
        failure = wxString::Format("the finished copy could not take the name \"%s\" (%s).", place,
                                   errno == EEXIST || errno == ENOTEMPTY
                                       ? wxString("something of that name appeared meanwhile")
                                       : FileErrorReason(errno));
    // The user knows the copy's files by the names they were to have, not by the hidden folder's.
    failure.Replace(copyFolder, place);
    if (failure.empty())
    {
        hidden.Named();
        result.setFileCopy = JoinPath(place, descriptionName);
        for (wxString& copied : result.copiedFiles)
            copied = JoinPath(place, copied);
        return result;
    }
    // Half a copy is no set: its hidden folder goes whole, and the user is told what stands.
    const bool removed = hidden.Remove();
    result.message = UndoneCopyMessage(failure, result.copiedFiles.size(), copyFolder, removed);
    result.copiedFiles.clear();
    result.refused = removed;
    if (!removed)
        result.leftOver.push_back(copyFolder);
    return result;
}
