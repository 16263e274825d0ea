#include "browser/CollectionScan.h"

#include <algorithm>

#include "document/SetFileLines.h"
#include "document/SetFileParsers.h"
#include "platform/FolderListing.h"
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
    for (const wxString& sub : ListFolder(collectionFolder, FolderEntryKind::Folders))
    {
        const wxString folder = JoinPath(collectionFolder, sub);
        const std::vector<wxString> files = ListFolder(folder, FolderEntryKind::Files);
        // A folder may hold one set of each kind; of several files of one kind the first name counts.
        for (const char* extension : {"vxl", "vxk"})
            for (const wxString& file : files)
                if (HasExtension(file, extension))
                {
                    sets.push_back({folder, JoinPath(folder, file)});
                    break;
                }
    }
    return sets;
}

CollectionSetFields ReadCollectionSetFields(const wxString& setFile)
{
    CollectionSetFields fields;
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
        case SetFileKey::Name: fields.name = ParseSetValue(text); break;
        case SetFileKey::Author: fields.author = ParseSetValue(text); break;
        case SetFileKey::Comment: fields.comment = ParseSetValue(text); break;
        case SetFileKey::Location: fields.location = ParseSetValue(text); break;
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

    const auto imagePath = [](const wxString& folder, bool present, const wxString& value) {
        return present ? JoinPath(folder, value) : wxString();
    };
    // Read one after the other: the text-file reader's encoding fallback is not meant for several threads.
    for (int i = 0; i < n; ++i)
    {
        const size_t k = static_cast<size_t>(model.EntryOf(i));
        const wxString& folder = sets[static_cast<size_t>(i)].folder;
        const CollectionSetFields f = ReadCollectionSetFields(sets[static_cast<size_t>(i)].setFile);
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
        model.entryLocation[k] = f.location;
        model.entryGeoLat[k] = f.geoLat;
        model.entryGeoLong[k] = f.geoLong;
        model.entryBgMap[k] = f.bgMap;
        model.entryEvMap[k] = f.evMap;
        model.entryRefMap[k] = f.refMap;
    }
}

bool MatchesFilter(const CollectionModel& model, int k)
{
    const wxString name = LowerCaseText(model.entryName[static_cast<size_t>(k)]);
    const wxString comment = LowerCaseText(model.entryComment[static_cast<size_t>(k)]);
    if (name.empty() && comment.empty())
        return false;
    const wxString filter = LowerCaseText(model.filterText);
    if (model.filterByName == 1 && name.StartsWith(filter))
        return true;
    return model.filterByComment == 1 && comment.StartsWith(filter);
}

std::vector<int> DrawnEntries(const CollectionModel& model)
{
    std::vector<int> drawn;
    const int n = std::min<int>(model.entryCount, static_cast<int>(model.entryName.size()));
    for (int k = n - 1; k >= 0; --k)
        if (MatchesFilter(model, k))
            drawn.push_back(k);
    return drawn;
}

int HitTest(const CollectionModel& model, int clickY)
{
    if (clickY < 0)
        return -1;
    // Only a drawn row is a hit: an empty row below a filtered list selects nothing.
    const std::vector<int> drawn = DrawnEntries(model);
    const size_t row = static_cast<size_t>(clickY / kGridRowHeight);
    return row < drawn.size() ? drawn[row] : -1;
}

CommentLines SplitGridComment(const wxString& comment)
{
    constexpr size_t kFirstLine = 45;
    if (comment.length() <= kFirstLine)
        return {comment, wxString()};
    return {comment.substr(0, kFirstLine), comment.substr(kFirstLine)};
}
