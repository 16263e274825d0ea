#include "browser/CollectionScan.h"

#include <algorithm>

#include <wx/filefn.h>
#include <wx/filename.h>

#include "document/SetFileLines.h"
#include "document/SetFileParsers.h"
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

int MapCode(const wxString& line)
{
    return SaturateToInt(ParseDoubleValue(line) - 1.0);
}

}  // namespace

std::vector<CollectionSetFile> ListCollectionSets(const wxString& collectionFolder)
{
    std::vector<CollectionSetFile> sets;
    if (collectionFolder.empty())
        return sets;
    const std::vector<wxString> subs = ListFolder(collectionFolder, FolderEntryKind::Folders);
    // Each sub-folder is listed on its own, side by side; the sets are then taken in the sub-folders' order.
    std::vector<std::vector<CollectionSetFile>> found(subs.size());
    ParallelForEach(static_cast<int>(subs.size()), [&](int n) {
        const wxString folder = JoinPath(collectionFolder, subs[static_cast<size_t>(n)]);
        const std::vector<wxString> files = ListFolder(folder, FolderEntryKind::Files);
        // A folder may hold one set of each kind; of several files of one kind the first name counts.
        for (const char* extension : {"vxl", "vxk"})
            for (const wxString& file : files)
                if (HasExtension(file, extension))
                {
                    found[static_cast<size_t>(n)].push_back({folder, JoinPath(folder, file)});
                    break;
                }
    });
    for (std::vector<CollectionSetFile>& inFolder : found)
        for (CollectionSetFile& set : inFolder)
            sets.push_back(std::move(set));
    return sets;
}

wxString BoundedShownText(const wxString& text)
{
    if (text.length() <= kShownTextLimit)
        return text;
    return text.substr(0, kShownTextLimit) + wxString::FromUTF8("\u2026");
}

CollectionSetFields ReadCollectionSetFields(const wxString& setFile)
{
    CollectionSetFields fields;
    if (IsTooLargeForSet(setFile))
    {
        fields.refusal = SetFileRefusal(setFile, SetFileProblem::TooLarge);
        return fields;
    }
    std::vector<SetFileLine> lines;
    if (!ReadSetFileLines(setFile, lines))
        return fields;

    // The first line of a key counts; sections do not matter here.
    bool seen[kSetFileKeyCount] = {};
    for (const SetFileLine& line : lines)
    {
        if (line.kind != SetLineKind::Key)
            continue;
        bool& first = seen[static_cast<int>(line.key)];
        if (first)
            continue;
        const wxString& text = line.text;
        switch (line.key)
        {
        case SetFileKey::ICOfile: fields.iconFile = ParseSetValue(text); fields.hasIcon = true; break;
        case SetFileKey::BGfile: fields.bgFile = ParseSetValue(text); fields.hasBg = true; break;
        case SetFileKey::PREVIEWfile: fields.previewFile = ParseSetValue(text); fields.hasPreview = true; break;
        case SetFileKey::EVfile: fields.evFile = ParseSetValue(text); fields.hasEv = true; break;
        case SetFileKey::REFfile: fields.refFile = ParseSetValue(text); fields.hasRef = true; break;
        case SetFileKey::Name: fields.name = BoundedShownText(ParseSetValue(text)); break;
        case SetFileKey::Author: fields.author = BoundedShownText(ParseSetValue(text)); break;
        case SetFileKey::Comment: fields.comment = BoundedShownText(ParseSetValue(text)); break;
        case SetFileKey::Location: fields.location = BoundedShownText(ParseSetValue(text)); break;
        case SetFileKey::GEOlat: fields.geoLat = ParseDoubleValue(text); break;
        case SetFileKey::GEOlong: fields.geoLong = ParseDoubleValue(text); break;
        case SetFileKey::BGmap: fields.bgMap = MapCode(text); break;
        case SetFileKey::EVmap: fields.evMap = MapCode(text); break;
        case SetFileKey::REFmap: fields.refMap = MapCode(text); break;
        default: continue;  // a key the browser does not show
        }
        first = true;
    }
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

void ScanCollectionFolder(const wxString& collectionFolder, CollectionModel& model)
{
    const std::vector<CollectionSetFile> sets = ListCollectionSets(collectionFolder);
    const int n = static_cast<int>(sets.size());
    const size_t size = sets.size();

    model.entryFolder.clear();
    model.entrySetFile.clear();
    for (const CollectionSetFile& set : sets)
    {
        model.entryFolder.push_back(set.folder);
        model.entrySetFile.push_back(set.setFile);
    }
    for (std::vector<wxString>* strings :
         {&model.entryIconFile, &model.entryName, &model.entryLocation, &model.entryAuthor, &model.entryComment,
          &model.entryBgFile, &model.entryEvFile, &model.entryRefFile, &model.entryPreviewFile})
        strings->assign(size, wxString());
    for (std::vector<int>* numbers : {&model.entryHasIcon, &model.entryHasBg, &model.entryHasPreview,
                                      &model.entryHasEv, &model.entryHasRef, &model.entryBgMap, &model.entryEvMap,
                                      &model.entryRefMap})
        numbers->assign(size, 0);
    model.entryGeoLat.assign(size, 0.0);
    model.entryGeoLong.assign(size, 0.0);
    model.entryCount = n;
    model.thumbCount = 0;
    model.notice = CollectionNotice(collectionFolder, n);
    model.entryNameKey.assign(size, wxString());
    model.entryCommentKey.assign(size, wxString());
    model.drawnStale = true;

    const auto imagePath = [](const wxString& folder, bool present, const wxString& value) {
        return present ? JoinPath(folder, value) : wxString();
    };
    // Every file is read and decoded on its own (the decoders hold no state), so the files are read side by side;
    // each result lands in its own slot, whatever the thread count.
    std::vector<CollectionSetFields> read(size);
    ParallelForEach(n, [&](int i) {
        read[static_cast<size_t>(i)] = ReadCollectionSetFields(sets[static_cast<size_t>(i)].setFile);
    });
    for (int i = 0; i < n; ++i)
    {
        const size_t k = static_cast<size_t>(model.EntryOf(i));
        const wxString& folder = sets[static_cast<size_t>(i)].folder;
        const CollectionSetFields& f = read[static_cast<size_t>(i)];
        model.entryIconFile[k] = imagePath(folder, f.hasIcon, f.iconFile);
        model.entryBgFile[k] = imagePath(folder, f.hasBg, f.bgFile);
        model.entryPreviewFile[k] = imagePath(folder, f.hasPreview, f.previewFile);
        model.entryEvFile[k] = imagePath(folder, f.hasEv, f.evFile);
        model.entryRefFile[k] = imagePath(folder, f.hasRef, f.refFile);
        model.entryHasIcon[k] = f.hasIcon;
        model.entryHasBg[k] = f.hasBg;
        model.entryHasPreview[k] = f.hasPreview;
        model.entryHasEv[k] = f.hasEv;
        model.entryHasRef[k] = f.hasRef;
        model.entryName[k] = f.name;
        model.entryAuthor[k] = f.author;
        model.entryComment[k] = f.comment;
        if (!f.refusal.empty())
        {
            // Listed all the same, so that it can be seen and removed; its row says why it holds nothing.
            model.entryName[k] = wxFileName(folder).GetFullName();
            model.entryComment[k] = BoundedShownText(f.refusal);
        }
        model.entryLocation[k] = f.location;
        model.entryGeoLat[k] = f.geoLat;
        model.entryGeoLong[k] = f.geoLong;
        model.entryBgMap[k] = f.bgMap;
        model.entryEvMap[k] = f.evMap;
        model.entryRefMap[k] = f.refMap;
    }
    ParallelForEach(n, [&](int k) {
        const size_t slot = static_cast<size_t>(k);
        model.entryNameKey[slot] = LowerCaseText(model.entryName[slot]);
        model.entryCommentKey[slot] = LowerCaseText(model.entryComment[slot]);
    });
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

CommentLines SplitGridComment(const wxString& comment)
{
    constexpr size_t kFirstLine = 45;
    if (comment.length() <= kFirstLine)
        return {comment, wxString()};
    return {comment.substr(0, kFirstLine), comment.substr(kFirstLine)};
}
