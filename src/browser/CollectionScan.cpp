#include "browser/CollectionScan.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include <wx/filefn.h>
#include <wx/filename.h>

#include "document/SetFileLines.h"
#include "document/SetFileReader.h"
#include "document/SetFolderOperations.h"
#include "platform/CommitJournal.h"
#include "platform/FolderListing.h"
#include "platform/ParallelRows.h"
#include "platform/Paths.h"
#include "platform/Saturate.h"
#include "platform/TextCase.h"

namespace {

bool HasExtension(const wxString& name, const char* extension)
{
    const size_t dot = name.rfind('.');
    return dot != wxString::npos && dot > 0 && name.substr(dot + 1).CmpNoCase(extension) == 0;
}

// Whether `file` in `folder` is the set file open in the editor; the folders are compared as places only for the
// file of that name.
bool IsOpenSet(const wxString& folder, const wxString& file, const wxString& openSetFile)
{
    if (openSetFile.empty() || openSetFile.AfterLast('/') != file)
        return false;
    const wxString openFolder = FolderOf(openSetFile);
    return openFolder == folder || ComparablePath(openFolder) == ComparablePath(folder);
}

// The sets of one sub-folder: its first ".vxl" and its first ".vxk" file (names sorted, the open set first), in
// that order. A change of the folder's files that was cut off is made whole first; `recovered` gets what was done.
// What a look into a folder told, and whether it changed a file there.
struct FolderRecovery
{
    wxString told;
    bool changed = false;
};

std::vector<CollectionSetFile> SetsInFolder(const wxString& collectionFolder, const wxString& sub,
                                            const wxString& openSetFile, FolderRecovery& recovered)
{
    std::vector<CollectionSetFile> sets;
    const wxString folder = JoinPath(collectionFolder, sub);
    // The one listing shows a change's record too: a collection of a hundred thousand sets is not listed twice
    // to find the few folders that hold one.
    std::vector<std::string> hidden;
    std::vector<wxString> files = ListFolder(folder, FolderEntryKind::Files, &hidden);
    const auto isRecord = [](const std::string& name) { return IsCommitRecordName(name.c_str()); };
    if (std::any_of(hidden.begin(), hidden.end(), isRecord))
    {
        recovered.told = RecoverInterruptedCommits(folder, hidden, &recovered.changed);
        if (recovered.changed)
            files = ListFolder(folder, FolderEntryKind::Files);
    }
    // A set creation that died leaves its folder holding only temporaries, which nothing would show or clear.
    if (files.empty())
        RemoveLeftoverSetFolder(folder);
    // A folder may hold one set of each kind; of several files of one kind the first name counts.
    for (const char* extension : {"vxl", "vxk"})
    {
        const wxString* chosen = nullptr;
        for (const wxString& file : files)
            if (HasExtension(file, extension))
            {
                if (!chosen)
                    chosen = &file;
                if (IsOpenSet(folder, file, openSetFile))
                {
                    chosen = &file;
                    break;
                }
            }
        if (chosen)
            sets.push_back({folder, JoinPath(folder, *chosen)});
    }
    return sets;
}

}  // namespace

const wxString kNotASetMark = wxString::FromUTF8("\u26A0 ");

CollectionSetFields ReadCollectionSetFields(const wxString& setFile)
{
    CollectionSetFields fields;
    // Read as the editor reads it, so that a row shows what opening the set shows, and what Save wrote.
    ReadSet set;
    switch (ReadSetFile(setFile, set))
    {
    case SetFileProblem::None: break;
    case SetFileProblem::TooLarge: fields.refusal = SetFileRefusal(setFile, SetFileProblem::TooLarge); return fields;
    case SetFileProblem::NulCharacter: fields.notASet = "Not a set file: it holds binary data."; return fields;
    case SetFileProblem::NoSetContent:
        fields.notASet = "Not a set file: it holds no section or key of a set.";
        return fields;
    default: return fields;  // not read at all: every default
    }

    const auto taken = [&set](SetFileKey key) { return set.taken[static_cast<size_t>(key)]; };
    // A set without a name or comment line still gets a row that can be drawn and chosen.
    const auto shown = [&](SetFileKey key, const wxString& text) {
        return taken(key) ? BoundedShownText(text) : wxString(" ");
    };
    const auto mapCode = [&](SetFileKey key, const MapSlot& map) {
        return taken(key) ? SaturateToInt(static_cast<double>(map.projection) - 1.0) : -1;
    };
    fields.iconFile = set.header.icoFile;
    fields.hasIcon = set.iconNamed;
    fields.previewFile = set.header.previewFile;
    fields.hasPreview = set.previewNamed;
    fields.bgFile = set.background.file;
    fields.hasBg = set.backgroundNamed;
    fields.evFile = set.environment.file;
    fields.hasEv = set.environmentNamed;
    fields.refFile = set.reflection.file;
    fields.hasRef = set.reflectionNamed;
    fields.name = shown(SetFileKey::Name, set.header.name);
    fields.author = shown(SetFileKey::Author, set.header.author);
    fields.comment = shown(SetFileKey::Comment, set.header.comment);
    fields.location = BoundedShownText(set.header.location);
    fields.geoLat = set.header.geoLat;
    fields.geoLong = set.header.geoLong;
    fields.bgMap = mapCode(SetFileKey::BGmap, set.background);
    fields.evMap = mapCode(SetFileKey::EVmap, set.environment);
    fields.refMap = mapCode(SetFileKey::REFmap, set.reflection);
    return fields;
}

wxString CollectionNotice(const wxString& collectionFolder, int setCount)
{
    if (setCount > 0)
        return wxString();
    const wxString whereSetsComeFrom =
        "File > New Vexa from HDR makes a set from a panorama.\n"
        "Options > Config > Vexa Directory adds folders that\nhold sets, one sub-folder per set.";
    if (collectionFolder.empty())
        return "No collection folder is chosen yet.\n\n" + whereSetsComeFrom;
    if (!wxDirExists(collectionFolder))
        return "The collection folder does not exist:\n" + collectionFolder + "\n\n" + whereSetsComeFrom;
    return "No sets in the collection folder:\n" + collectionFolder + "\n\n" + whereSetsComeFrom;
}

namespace {

// One set as the scan found and read it.
struct ScannedSet
{
    CollectionSetFile file;
    CollectionSetFields fields;
};

// Sub-folders handed to the workers between two reports: small enough that a cancel is answered at once, large
// enough that the hand-over costs nothing next to listing and reading them.
constexpr int kFoldersPerReport = 512;

// Lists each of the first `folders` sub-folders and reads its set files, side by side; every result lands in its
// folder's slot, so the order is the folders' whatever the thread count. False when `progress` stopped it.
bool ReadSetsOfFolders(const wxString& collectionFolder, const std::vector<wxString>& subs, int folders,
                       const wxString& openSetFile, const CollectionScanProgress& progress,
                       std::vector<std::vector<ScannedSet>>& found, std::vector<FolderRecovery>& recovered)
{
    found.assign(static_cast<size_t>(folders), {});
    recovered.assign(static_cast<size_t>(folders), {});
    for (int first = 0; first < folders; first += kFoldersPerReport)
    {
        const int end = std::min(folders, first + kFoldersPerReport);
        ParallelForEach(end - first, [&](int n) {
            const size_t slot = static_cast<size_t>(first + n);
            for (CollectionSetFile& file : SetsInFolder(collectionFolder, subs[slot], openSetFile, recovered[slot]))
            {
                CollectionSetFields fields = ReadCollectionSetFields(file.setFile);
                found[slot].push_back({std::move(file), std::move(fields)});
            }
        });
        if (progress && !progress(end, folders))
            return false;
    }
    return true;
}

// Gives every set array of the model room for n sets, each value its default.
void MakeRoomForSets(CollectionModel& model, int n)
{
    const size_t size = static_cast<size_t>(n);
    model.entryFolder.assign(size, wxString());
    model.entrySetFile.assign(size, wxString());
    for (std::vector<wxString>* strings :
         {&model.entryIconFile, &model.entryName, &model.entryLocation, &model.entryAuthor, &model.entryComment,
          &model.entryBgFile, &model.entryEvFile, &model.entryRefFile, &model.entryPreviewFile,
          &model.entryNameKey, &model.entryCommentKey})
        strings->assign(size, wxString());
    for (std::vector<int>* numbers : {&model.entryHasIcon, &model.entryHasBg, &model.entryHasPreview,
                                      &model.entryHasEv, &model.entryHasRef, &model.entryBgMap, &model.entryEvMap,
                                      &model.entryRefMap})
        numbers->assign(size, 0);
    model.entryGeoLat.assign(size, 0.0);
    model.entryGeoLong.assign(size, 0.0);
    model.entryCount = n;
}

// Where a picture a set names lies; empty without its line, or when the name leads out of the set's folder.
wxString EntryImagePath(const wxString& folder, bool present, const wxString& value)
{
    return present ? PathInsideFolder(folder, value) : wxString();
}

// Fills entry k (listing i) of the model from one scanned set, which gives up its texts; `sub` is the name of
// its folder in the collection.
void PutScannedSet(CollectionModel& model, int i, ScannedSet& set, const wxString& sub)
{
    const size_t listing = static_cast<size_t>(i);
    const size_t k = static_cast<size_t>(model.EntryOf(i));
    const wxString& folder = set.file.folder;
    CollectionSetFields& f = set.fields;
    model.entryIconFile[k] = EntryImagePath(folder, f.hasIcon, f.iconFile);
    model.entryBgFile[k] = EntryImagePath(folder, f.hasBg, f.bgFile);
    model.entryPreviewFile[k] = EntryImagePath(folder, f.hasPreview, f.previewFile);
    model.entryEvFile[k] = EntryImagePath(folder, f.hasEv, f.evFile);
    model.entryRefFile[k] = EntryImagePath(folder, f.hasRef, f.refFile);
    model.entryHasIcon[k] = f.hasIcon;
    model.entryHasBg[k] = f.hasBg;
    model.entryHasPreview[k] = f.hasPreview;
    model.entryHasEv[k] = f.hasEv;
    model.entryHasRef[k] = f.hasRef;
    model.entryName[k] = std::move(f.name);
    model.entryAuthor[k] = std::move(f.author);
    model.entryComment[k] = std::move(f.comment);
    if (!f.refusal.empty())
    {
        // Listed all the same, so that it can be seen and removed; its row says why it holds nothing.
        model.entryName[k] = sub;
        model.entryComment[k] = BoundedShownText(f.refusal);
    }
    if (!f.notASet.empty())
    {
        // A row without a name cannot be told apart or chosen: the file's own name stands for it.
        model.entryName[k] = kNotASetMark + wxFileName(set.file.setFile).GetFullName();
        model.entryComment[k] = f.notASet;
    }
    model.entryLocation[k] = std::move(f.location);
    model.entryGeoLat[k] = f.geoLat;
    model.entryGeoLong[k] = f.geoLong;
    model.entryBgMap[k] = f.bgMap;
    model.entryEvMap[k] = f.evMap;
    model.entryRefMap[k] = f.refMap;
    model.entryNameKey[k] = LowerCaseText(model.entryName[k]);
    model.entryCommentKey[k] = LowerCaseText(model.entryComment[k]);
    model.entryFolder[listing] = std::move(set.file.folder);
    model.entrySetFile[listing] = std::move(set.file.setFile);
}

}  // namespace

bool ScanCollectionFolder(const wxString& collectionFolder, CollectionModel& model,
                          const CollectionScanProgress& progress, int folderLimit)
{
    std::vector<std::string> hidden;
    const std::vector<wxString> subs = collectionFolder.empty()
                                           ? std::vector<wxString>()
                                           : ListFolder(collectionFolder, FolderEntryKind::Folders, &hidden);
    // A Duplicate killed part way left its copy in a hidden folder, which no one else would ever clear.
    FolderRecovery copies;
    RemoveKilledCopies(collectionFolder, hidden, &copies.told);
    const int listed = static_cast<int>(subs.size());
    const int folders = folderLimit >= 0 ? std::min(folderLimit, listed) : listed;
    if (progress && !progress(0, folders))
        return false;
    std::vector<std::vector<ScannedSet>> found;
    std::vector<FolderRecovery> recovered;
    if (!ReadSetsOfFolders(collectionFolder, subs, folders, model.openSetFile, progress, found, recovered))
        return false;  // the model is as it was
    // The collection folder holds changes of its own (a contact sheet and its pictures). What was changed is told
    // first, in every folder; what was left as it was after it.
    FolderRecovery collection;
    collection.told = RecoverInterruptedCommits(collectionFolder, hidden, &collection.changed);
    recovered.insert(recovered.begin(), std::move(collection));
    recovered.push_back(std::move(copies));
    model.recovered.clear();
    for (const bool changed : {true, false})
        for (const FolderRecovery& folder : recovered)
            if (folder.changed == changed && !folder.told.empty())
                model.recovered += (model.recovered.empty() ? "" : "\n\n") + folder.told;

    // The listing index of each folder's first set.
    std::vector<int> firstListing(found.size() + 1, 0);
    for (size_t f = 0; f < found.size(); ++f)
        firstListing[f + 1] = firstListing[f] + static_cast<int>(found[f].size());
    const int n = firstListing.back();

    MakeRoomForSets(model, n);
    model.thumbCount = 0;
    model.foldersListed = listed;
    model.foldersRead = folders;
    // No set among the first folders says nothing yet of the others.
    model.notice = n == 0 && folders < listed ? "Reading the sets of the collection folder:\n" + collectionFolder
                                              : CollectionNotice(collectionFolder, n);
    model.drawnStale = true;

    // Every set fills its own slots of the arrays, so the folders are taken side by side as well.
    ParallelForEach(folders, [&](int folderIndex) {
        const size_t slot = static_cast<size_t>(folderIndex);
        int i = firstListing[slot];
        for (ScannedSet& set : found[slot])
            PutScannedSet(model, i++, set, subs[slot]);
    });
    return true;
}

std::vector<int> TakeScannedSets(CollectionModel& shown, CollectionModel&& scanned)
{
    const int before = shown.entryCount;
    const int after = scanned.entryCount;
    // The later scan lists the same folders first, so a set is mostly found at its old listing index; a lookup
    // by file is made only for the sets that moved (the collection changed in between).
    std::vector<int> moved(static_cast<size_t>(std::max(before, 0)), -1);
    std::unordered_map<std::wstring, int> listingOfFile;
    for (int k = 0; k < before; ++k)
    {
        const int i = shown.ListingOf(k);
        const wxString& file = shown.entrySetFile[static_cast<size_t>(i)];
        int j = i < after && scanned.entrySetFile[static_cast<size_t>(i)] == file ? i : -1;
        if (j < 0)
        {
            if (listingOfFile.empty())
                for (int l = 0; l < after; ++l)
                    listingOfFile.emplace(scanned.entrySetFile[static_cast<size_t>(l)].ToStdWstring(), l);
            const auto found = listingOfFile.find(file.ToStdWstring());
            j = found != listingOfFile.end() ? found->second : -1;
        }
        moved[static_cast<size_t>(k)] = j >= 0 ? scanned.EntryOf(j) : -1;
    }
    if (shown.selectedEntry >= 0)
        shown.selectedEntry =
            shown.selectedEntry < before ? moved[static_cast<size_t>(shown.selectedEntry)] : -1;

    shown.entryFolder = std::move(scanned.entryFolder);
    shown.entrySetFile = std::move(scanned.entrySetFile);
    shown.entryIconFile = std::move(scanned.entryIconFile);
    shown.entryName = std::move(scanned.entryName);
    shown.entryLocation = std::move(scanned.entryLocation);
    shown.entryAuthor = std::move(scanned.entryAuthor);
    shown.entryComment = std::move(scanned.entryComment);
    shown.entryBgFile = std::move(scanned.entryBgFile);
    shown.entryEvFile = std::move(scanned.entryEvFile);
    shown.entryRefFile = std::move(scanned.entryRefFile);
    shown.entryPreviewFile = std::move(scanned.entryPreviewFile);
    shown.entryHasIcon = std::move(scanned.entryHasIcon);
    shown.entryHasBg = std::move(scanned.entryHasBg);
    shown.entryHasPreview = std::move(scanned.entryHasPreview);
    shown.entryHasEv = std::move(scanned.entryHasEv);
    shown.entryHasRef = std::move(scanned.entryHasRef);
    shown.entryBgMap = std::move(scanned.entryBgMap);
    shown.entryEvMap = std::move(scanned.entryEvMap);
    shown.entryRefMap = std::move(scanned.entryRefMap);
    shown.entryGeoLat = std::move(scanned.entryGeoLat);
    shown.entryGeoLong = std::move(scanned.entryGeoLong);
    shown.entryNameKey = std::move(scanned.entryNameKey);
    shown.entryCommentKey = std::move(scanned.entryCommentKey);
    shown.entryCount = after;
    shown.notice = std::move(scanned.notice);
    shown.foldersListed = scanned.foldersListed;
    shown.foldersRead = scanned.foldersRead;
    shown.drawnStale = true;
    return moved;
}

namespace {

// Whether entry k passes the filter, given the filter already lower-cased.
bool MatchesLowerFilter(const CollectionModel& model, int k, const wxString& filter)
{
    const size_t slot = static_cast<size_t>(k);
    const bool keyed = model.entryNameKey.size() == model.entryName.size() &&
                       model.entryCommentKey.size() == model.entryComment.size();
    const wxString name = keyed ? model.entryNameKey[slot] : LowerCaseText(model.entryName[slot]);
    const wxString comment = keyed ? model.entryCommentKey[slot] : LowerCaseText(model.entryComment[slot]);
    if (name.empty() && comment.empty())
        return false;
    if (model.filterByName == 1 && name.StartsWith(filter))
        return true;
    return model.filterByComment == 1 && comment.StartsWith(filter);
}

}  // namespace

bool MatchesFilter(const CollectionModel& model, int k)
{
    return MatchesLowerFilter(model, k, LowerCaseText(model.filterText));
}

std::vector<int> DrawnEntries(const CollectionModel& model)
{
    std::vector<int> drawn;
    const wxString filter = LowerCaseText(model.filterText);
    const int n = std::min<int>(model.entryCount, static_cast<int>(model.entryName.size()));
    for (int k = n - 1; k >= 0; --k)
        if (MatchesLowerFilter(model, k, filter))
            drawn.push_back(k);
    return drawn;
}

const std::vector<int>& DrawnRows(const CollectionModel& model)
{
    if (model.drawnStale || model.drawnFilter != model.filterText || model.drawnByName != model.filterByName ||
        model.drawnByComment != model.filterByComment || model.drawnEntryCount != model.entryCount)
    {
        model.drawnRows = DrawnEntries(model);
        model.drawnFilter = model.filterText;
        model.drawnByName = model.filterByName;
        model.drawnByComment = model.filterByComment;
        model.drawnEntryCount = model.entryCount;
        model.drawnStale = false;
    }
    return model.drawnRows;
}

int HitTest(const CollectionModel& model, int clickY)
{
    if (clickY < 0)
        return -1;
    // Only a drawn row is a hit: an empty row below a filtered list selects nothing.
    const std::vector<int>& drawn = DrawnRows(model);
    const size_t row = static_cast<size_t>(clickY / kGridRowHeight);
    return row < drawn.size() ? drawn[row] : -1;
}

RowRange VisibleRows(const CollectionModel& model, int top, int bottom)
{
    return RowsInBand(top, bottom, kGridRowHeight, static_cast<int>(DrawnRows(model).size()));
}

int RowOfEntry(const CollectionModel& model, int entry)
{
    const std::vector<int>& drawn = DrawnRows(model);
    const auto at = std::find(drawn.begin(), drawn.end(), entry);
    return at == drawn.end() ? -1 : static_cast<int>(at - drawn.begin());
}

int EntryMovedBy(const CollectionModel& model, int entry, int rows)
{
    const std::vector<int>& drawn = DrawnRows(model);
    if (drawn.empty())
        return -1;
    const long long last = static_cast<long long>(drawn.size()) - 1;
    const int row = RowOfEntry(model, entry);
    if (row < 0)
        return rows > last ? drawn.back() : drawn.front();
    const long long moved = std::clamp(static_cast<long long>(row) + rows, 0LL, last);
    return drawn[static_cast<size_t>(moved)];
}

CommentLines SplitGridComment(const wxString& comment)
{
    constexpr size_t kFirstLine = 45;
    if (comment.length() <= kFirstLine)
        return {comment, wxString()};
    return {comment.substr(0, kFirstLine), comment.substr(kFirstLine)};
}
