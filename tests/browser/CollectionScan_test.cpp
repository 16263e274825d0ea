// The collection model: which sets a collection folder holds, what the scan reads of each, the filter, the hit
// test and the grid's comment lines.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "browser/CollectionScan.h"
#include "document/SetFileLines.h"
#include "document/SetFileReader.h"
#include "document/SetFileTestSupport.h"
#include "document/SetFileWriter.h"
#include "platform/FolderListing.h"
#include "platform/ParallelRows.h"
#include "platform/Paths.h"
#include "platform/SafeFile.h"
#include "setdoc/ImageReadCounter.h"
#include "skin/PlateThumbnail.h"
#include "support/OpenWatch.h"
#include "support/StoppedProcess.h"
#include "support/TestSupport.h"

namespace {

// A set file in its own folder: collection/folder/file, holding the given lines.
wxString WriteSet(const wxString& collection, const wxString& folder, const wxString& file, const std::string& text)
{
    const wxString dir = JoinPath(collection, folder);
    MakeFolders(dir);
    const wxString path = JoinPath(dir, file);
    WriteFileBytes(path, text);
    return path;
}

std::string NameLine(const std::string& name)
{
    return "Name = \"" + name + "\"\r\n";
}

TEST(CollectionScan, ListsEverySubFolderSetOfBothKinds)
{
    TempFolder collection;
    const wxString c = collection.Path();
    WriteSet(c, "setA", "a.vxl", NameLine("A"));
    WriteSet(c, "set.B", "B.VXL", NameLine("B"));  // a folder name with a dot, an upper-case extension
    WriteSet(c, "both", "x.vxl", NameLine("X light"));
    WriteSet(c, "both", "x.vxk", NameLine("X kit"));
    WriteSet(c, "two", "b.vxl", NameLine("second"));
    WriteSet(c, "two", "a.vxl", NameLine("first"));
    WriteSet(c, ".hidden", "h.vxl", NameLine("hidden"));
    WriteSet(JoinPath(c, "deep"), "sub", "s.vxl", NameLine("too deep"));
    WriteSet(c, "notes", "readme.txt", "Name = \"no set\"\r\n");
    WriteFileBytes(JoinPath(c, "loose.vxl"), NameLine("not in a sub-folder"));

    CollectionModel model;
    model.filterText = "kept";
    model.selectedEntry = 4;
    ScanCollectionFolder(c, model);

    // Listing order: folders sorted by name, in each the .vxl before the .vxk.
    const std::vector<wxString> files = {JoinPath(c, "both/x.vxl"), JoinPath(c, "both/x.vxk"),
                                         JoinPath(c, "set.B/B.VXL"), JoinPath(c, "setA/a.vxl"),
                                         JoinPath(c, "two/a.vxl")};
    ASSERT_EQ(model.entryCount, 5);
    EXPECT_EQ(model.entrySetFile, files);
    EXPECT_EQ(model.entryFolder[0], JoinPath(c, "both"));
    EXPECT_EQ(model.entryFolder[1], JoinPath(c, "both"));
    // Entry order is the listing reversed.
    EXPECT_EQ(model.entryName, (std::vector<wxString>{"first", "A", "B", "X kit", "X light"}));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(model.EntryOf(i), 4 - i);
    for (const auto* strings : {&model.entryIconFile, &model.entryLocation, &model.entryAuthor, &model.entryComment,
                                &model.entryBgFile, &model.entryEvFile, &model.entryRefFile, &model.entryPreviewFile})
        EXPECT_EQ(strings->size(), 5u);
    for (const auto* numbers : {&model.entryHasIcon, &model.entryHasBg, &model.entryHasPreview, &model.entryHasEv,
                                &model.entryHasRef, &model.entryBgMap, &model.entryEvMap, &model.entryRefMap})
        EXPECT_EQ(numbers->size(), 5u);
    EXPECT_EQ(model.entryGeoLat.size(), 5u);
    EXPECT_EQ(model.entryGeoLong.size(), 5u);
    // The scan leaves the filter and the selection to the browser.
    EXPECT_EQ(model.filterText, "kept");
    EXPECT_EQ(model.selectedEntry, 4);

    // A rescan of a missing collection empties everything.
    ScanCollectionFolder(JoinPath(c, "missing"), model);
    EXPECT_EQ(model.entryCount, 0);
    EXPECT_TRUE(model.entrySetFile.empty());
    EXPECT_TRUE(model.entryName.empty());
    EXPECT_TRUE(model.entryGeoLong.empty());
}

// Of a folder's set files of one kind the first name is listed, unless the editor has another of them open (saved
// there under another name): then that one, so that the row shows the file Save writes.
TEST(CollectionScan, TheSetOpenInTheEditorStandsForItsFolder)
{
    TempFolder collection;
    const wxString c = collection.Path();
    WriteSet(c, "pano", "a.vxl", NameLine("First"));
    const wxString saved = WriteSet(c, "pano", "b.vxl", NameLine("Saved as"));
    WriteSet(c, "pano", "kit.vxk", NameLine("Kit"));
    const struct
    {
        wxString open;
        wxString listed;
    } cases[] = {
        {wxString(), "a.vxl"},
        {saved, "b.vxl"},
        {JoinPath(c, "./pano/b.vxl"), "b.vxl"},
        {JoinPath(c, "other/b.vxl"), "a.vxl"},
        {JoinPath(c, "pano/kit.vxk"), "a.vxl"},
    };
    for (const auto& k : cases)
    {
        CollectionModel model;
        model.openSetFile = k.open;
        ScanCollectionFolder(c, model);
        ASSERT_EQ(model.entryCount, 2) << k.open;
        EXPECT_EQ(model.entrySetFile[0], JoinPath(c, "pano/" + k.listed)) << k.open;
        EXPECT_EQ(model.entrySetFile[1], JoinPath(c, "pano/kit.vxk")) << k.open;
    }
}

TEST(CollectionScan, AFolderADeadSetCreationLeftIsClearedAndTheRestKept)
{
    TempFolder collection;
    const wxString c = collection.Path();
    WriteSet(c, "alps", "alps.vxl", NameLine("Alps"));
    const wxString leftover = wxString::Format("half/.tessaro-%ld-Ab12cD", EndedProcessId());
    WriteSet(c, "half", leftover.AfterFirst('/'), "half a picture");
    WriteSet(c, "notes", "readme.txt", "the user's");
    MakeFolders(JoinPath(c, "empty"));

    CollectionModel model;
    ScanCollectionFolder(c, model);
    EXPECT_EQ(model.entrySetFile, std::vector<wxString>{JoinPath(c, "alps/alps.vxl")});
    EXPECT_FALSE(std::filesystem::exists(std::string(JoinPath(c, "half").utf8_str())));
    EXPECT_EQ(ReadFileBytes(JoinPath(c, "notes/readme.txt")), "the user's");
    EXPECT_TRUE(std::filesystem::is_directory(std::string(JoinPath(c, "empty").utf8_str())));
}

TEST(CollectionScan, AStoppedScanLeavesTheModelAsItWas)
{
    // More sub-folders than one piece of the scan takes, so that it is asked several times.
    TempFolder old;
    WriteSet(old.Path(), "kept", "kept.vxl", NameLine("Kept"));
    TempFolder big;
    constexpr int kFolders = 1200;
    for (int n = 0; n < kFolders; ++n)
    {
        const std::string name = "s" + std::to_string(10000 + n);
        WriteSet(big.Path(), name, name + ".vxl", NameLine(name));
    }

    std::vector<int> told;
    CollectionModel full;
    ASSERT_TRUE(ScanCollectionFolder(big.Path(), full, [&](int done, int total) {
        EXPECT_EQ(total, kFolders);
        told.push_back(done);
        return true;
    }));
    ASSERT_EQ(full.entryCount, kFolders);
    ASSERT_GE(told.size(), 3u);
    EXPECT_EQ(told.front(), 0);
    EXPECT_EQ(told.back(), kFolders);
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    // Reported or not, the scan reads the same sets in the same order.
    CollectionModel quiet;
    ScanCollectionFolder(big.Path(), quiet);
    EXPECT_EQ(quiet.entrySetFile, full.entrySetFile);
    EXPECT_EQ(quiet.entryName, full.entryName);

    // Stopped at the first report, in the middle, at the last: the previous collection is still there.
    for (const size_t stopAt : {size_t{0}, size_t{1}, told.size() - 1})
    {
        SCOPED_TRACE(stopAt);
        CollectionModel model;
        ASSERT_TRUE(ScanCollectionFolder(old.Path(), model));
        model.filterText = "ke";
        DrawnRows(model);
        size_t asked = 0;
        EXPECT_FALSE(ScanCollectionFolder(big.Path(), model, [&](int, int) { return asked++ < stopAt; }));
        EXPECT_EQ(asked, stopAt + 1);
        EXPECT_EQ(model.entryCount, 1);
        EXPECT_EQ(model.entrySetFile, std::vector<wxString>{JoinPath(old.Path(), "kept/kept.vxl")});
        EXPECT_EQ(model.entryName, std::vector<wxString>{"Kept"});
        EXPECT_EQ(model.entryComment.size(), 1u);
        EXPECT_EQ(DrawnRows(model), std::vector<int>{0});
    }
}

TEST(CollectionScan, TheFirstFoldersGiveTheFirstRowsAndALaterScanKeepsTheChoice)
{
    TempFolder collection;
    const wxString c = collection.Path();
    WriteSet(c, "a", "a.vxl", NameLine("A"));
    MakeFolders(JoinPath(c, "b"));  // no set in it
    WriteSet(c, "c", "c.vxl", NameLine("C"));
    WriteSet(c, "c", "c.vxk", NameLine("C kit"));
    WriteSet(c, "d", "d.vxl", NameLine("D"));

    // The first three folders: their sets are the whole scan's first rows, in its order.
    CollectionModel part;
    ASSERT_TRUE(ScanCollectionFolder(c, part, {}, 3));
    EXPECT_TRUE(IsPartialScan(part));
    EXPECT_EQ(part.foldersRead, 3);
    EXPECT_EQ(part.foldersListed, 4);
    EXPECT_EQ(part.entryName.size(), 3u);
    CollectionModel whole;
    ASSERT_TRUE(ScanCollectionFolder(c, whole));
    EXPECT_FALSE(IsPartialScan(whole));
    ASSERT_EQ(whole.entryCount, 4);
    EXPECT_EQ(std::vector<wxString>(whole.entrySetFile.begin(), whole.entrySetFile.begin() + 3), part.entrySetFile);
    EXPECT_TRUE(part.notice.empty());

    // No set among the first folders: the grid says the reading goes on, not that the collection is empty.
    CollectionModel none;
    ASSERT_TRUE(ScanCollectionFolder(c, none, {}, 2));
    EXPECT_EQ(none.entryCount, 1);
    ASSERT_TRUE(ScanCollectionFolder(JoinPath(c, "b"), none));
    EXPECT_TRUE(none.notice.StartsWith("No sets")) << none.notice;
    TempFolder late;
    MakeFolders(JoinPath(late.Path(), "a"));
    WriteSet(late.Path(), "b", "b.vxl", NameLine("B"));
    ASSERT_TRUE(ScanCollectionFolder(late.Path(), none, {}, 1));
    EXPECT_EQ(none.entryCount, 0);
    EXPECT_TRUE(none.notice.StartsWith("Reading")) << none.notice;

    // The rest read while "C kit" is chosen and filtered for: the choice and the filter stay with that set.
    part.filterText = "c";
    part.selectedEntry = part.EntryOf(2);
    part.clickY = 150;
    std::vector<int> moved = TakeScannedSets(part, CollectionModel(whole));
    EXPECT_EQ(part.entryCount, 4);
    EXPECT_EQ(part.entrySetFile, whole.entrySetFile);
    EXPECT_EQ(part.entryName[static_cast<size_t>(part.selectedEntry)], "C kit");
    EXPECT_EQ(part.filterText, "c");
    EXPECT_EQ(part.clickY, 150);
    EXPECT_EQ(moved, (std::vector<int>{1, 2, 3}));  // entry k of three sets is entry k + 1 of four
    EXPECT_EQ(DrawnRows(part).size(), 2u);
    EXPECT_FALSE(IsPartialScan(part));

    // The collection changed in between: a folder before them all, and "A" gone. Each set is found by its file.
    std::filesystem::remove_all(std::string(JoinPath(c, "a").utf8_str()));
    WriteSet(c, "0", "0.vxl", NameLine("Zero"));
    CollectionModel changed;
    ASSERT_TRUE(ScanCollectionFolder(c, changed));
    CollectionModel onGoneSet = part;
    onGoneSet.selectedEntry = onGoneSet.EntryOf(0);  // "A"
    TakeScannedSets(onGoneSet, CollectionModel(changed));
    EXPECT_EQ(onGoneSet.selectedEntry, -1);
    const wxString chosen = part.entrySetFile[static_cast<size_t>(part.ListingOf(part.selectedEntry))];
    moved = TakeScannedSets(part, std::move(changed));
    ASSERT_GE(part.selectedEntry, 0);
    EXPECT_EQ(part.entrySetFile[static_cast<size_t>(part.ListingOf(part.selectedEntry))], chosen);
    EXPECT_EQ(moved[static_cast<size_t>(whole.EntryOf(0))], -1);
    EXPECT_EQ(part.entryName[static_cast<size_t>(moved[static_cast<size_t>(whole.EntryOf(3))])], "D");
}

TEST(CollectionScan, ImagePathsLieInTheSetFolder)
{
    TempFolder collection;
    WriteSet(collection.Path(), "room", "room.vxl",
             "[Header]\r\nICOfile = \"icon.jpg\"\r\nPREVIEWfile = \"prev.jpg\"\r\n[Background]\r\n"
             "BGfile = \"maps/bg.hdr\"\r\n[Enviroment]\r\nEVfile = \"env.hdr\"\r\n");
    CollectionModel model;
    ScanCollectionFolder(collection.Path(), model);
    ASSERT_EQ(model.entryCount, 1);
    const wxString folder = JoinPath(collection.Path(), "room");
    EXPECT_EQ(model.entryIconFile[0], JoinPath(folder, "icon.jpg"));
    EXPECT_EQ(model.entryPreviewFile[0], JoinPath(folder, "prev.jpg"));
    EXPECT_EQ(model.entryBgFile[0], JoinPath(folder, "maps/bg.hdr"));
    EXPECT_EQ(model.entryEvFile[0], JoinPath(folder, "env.hdr"));
    EXPECT_EQ(model.entryRefFile[0], "");
    EXPECT_EQ((std::vector<int>{model.entryHasIcon[0], model.entryHasPreview[0], model.entryHasBg[0],
                                model.entryHasEv[0], model.entryHasRef[0]}),
              (std::vector<int>{1, 1, 1, 1, 0}));
}

// A row shows what opening the set shows: the editor's reader reads it, so a key given again counts by its last
// line, and the header's comment lines are its comment.
TEST(CollectionScan, KeysAreReadAsTheEditorReadsThem)
{
    TempFolder folder;
    struct Case
    {
        const char* what;
        std::string text;
        wxString name, author, comment, location;
        double lat, lon;
        int bgMap, evMap, refMap;
    };
    const Case cases[] = {
        {"nothing in it", "", " ", " ", " ", "", 0, 0, -1, -1, -1},
        {"the last of two lines counts",
         "Name = \"one\"\r\nName = \"two\"\r\nGEOlat = 10.5\r\nGEOlat = 20\r\n", "two", " ", " ", "", 20, 0, -1,
         -1, -1},
        {"a later line without a number keeps the earlier one's",
         "EVmap = 3\r\nEVmap = x\r\nGEOlong = 7\r\nGEOlong = east\r\n", " ", " ", " ", "", 0, 7, -1, 2, -1},
        {"the header's comment line is its comment, the last of them and the Comment key",
         "[Header]\r\nComment = \"keyed\"\r\n; from a comment line\r\n[Background]\r\n; the map's\r\n", " ", " ",
         "from a comment line", "", 0, 0, -1, -1, -1},
        {"a key's name inside another value sets nothing",
         "Comment = \"GEOlat = 5\"\r\nName = \"Location = Rome; BGmap = 3\"\r\nAuthor = \"Link\"\r\n",
         "Location = Rome; BGmap = 3", "Link", "GEOlat = 5", "", 0, 0, -1, -1, -1},
        {"map numbers less one, truncated; 0 or none gives -1",
         "BGmap = 0\r\nEVmap = 2.9\r\nREFmap = 7\r\n", " ", " ", " ", "", 0, 0, -1, 1, 6},
        {"a map line without a number", "BGmap = x\r\nEVmap = -3\r\n", " ", " ", " ", "", 0, 0, -1, -4, -1},
        {"sections do not matter; values as written",
         "[Sun]\r\nLocation = \"Bay\"\r\n[Plate1]\r\nGEOlong = -122.25\r\nComment = \"\"\r\n", " ", " ", "", "Bay",
         0, -122.25, -1, -1, -1},
        {"comments and other lines are no keys", "; Name = \"commented\"\r\n-- GEOlat = 3\r\n  Name = \"indented\"\r\n",
         "indented", " ", " ", "", 0, 0, -1, -1, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const wxString path = folder.File("set.vxl");
        WriteFileBytes(path, c.text);
        const CollectionSetFields f = ReadCollectionSetFields(path);
        EXPECT_EQ(f.name, c.name);
        EXPECT_EQ(f.author, c.author);
        EXPECT_EQ(f.comment, c.comment);
        EXPECT_EQ(f.location, c.location);
        EXPECT_EQ(f.geoLat, c.lat);
        EXPECT_EQ(f.geoLong, c.lon);
        EXPECT_EQ(f.bgMap, c.bgMap);
        EXPECT_EQ(f.evMap, c.evMap);
        EXPECT_EQ(f.refMap, c.refMap);
    }

    // Each key reads the same whatever the order of the lines.
    const std::string lines[] = {"Name = \"N\"\r\n", "Author = \"A\"\r\n", "GEOlat = 1.5\r\n", "BGmap = 3\r\n",
                                 "ICOfile = \"i.png\"\r\n"};
    std::string forward, backward;
    for (int i = 0; i < 5; ++i)
    {
        forward += lines[i];
        backward += lines[4 - i];
    }
    WriteFileBytes(folder.File("f.vxl"), forward);
    WriteFileBytes(folder.File("b.vxl"), backward);
    const CollectionSetFields f = ReadCollectionSetFields(folder.File("f.vxl"));
    const CollectionSetFields b = ReadCollectionSetFields(folder.File("b.vxl"));
    EXPECT_EQ(f.name, b.name);
    EXPECT_EQ(f.author, b.author);
    EXPECT_EQ(f.geoLat, b.geoLat);
    EXPECT_EQ(f.bgMap, b.bgMap);
    EXPECT_EQ(f.iconFile, "i.png");
    EXPECT_EQ(b.iconFile, "i.png");

    // A file that cannot be read gives every default.
    const CollectionSetFields missing = ReadCollectionSetFields(folder.File("missing.vxl"));
    EXPECT_EQ(missing.name, " ");
    EXPECT_EQ(missing.comment, " ");
    EXPECT_FALSE(missing.hasIcon || missing.hasBg || missing.hasPreview || missing.hasEv || missing.hasRef);
    EXPECT_EQ(missing.bgMap, -1);
}

// After an edit and Save, the row shows what was saved, though the file gave the key twice: Save writes the
// earlier line back ahead of the edited one.
TEST(CollectionScan, ARowShowsWhatSaveWroteOverAKeyGivenTwice)
{
    TempFolder folder;
    const wxString path = folder.File("twice.vxl");
    WriteFileBytes(path, "[Header]\r\nName = \"Twice\"\r\nAuthor = \"First\"\r\nAuthor = \"Second\"\r\n");
    EXPECT_EQ(ReadCollectionSetFields(path).author, "Second");

    ReadSet read;
    ASSERT_EQ(ReadSetFile(path, read), SetFileProblem::None);
    SetFixture f;
    MakeClearedSet(f.set, f.lights, f.plates);
    f.set.m_header = read.header;
    f.set.m_header.author = "Edited";
    ASSERT_TRUE(WriteSetFileLines(path, f.set, &f.lights, &f.plates, 1).ok);
    const std::string saved = ReadFileBytes(path);
    ASSERT_NE(saved.find("Author = \"First\""), std::string::npos) << "the earlier line is kept";
    EXPECT_LT(saved.find("Author = \"First\""), saved.find("Author = \"Edited\""));
    EXPECT_EQ(ReadCollectionSetFields(path).author, "Edited");
}

// Names and comments in listing order; entry k holds listing n - 1 - k.
TEST(CollectionScan, AGridWithoutSetsSaysWhyAndWhereSetsComeFrom)
{
    TempFolder root;
    const wxString empty = root.File("empty");
    MakeFolders(empty);
    const wxString missing = root.File("gone");
    struct Case
    {
        wxString folder;
        const char* says;
    };
    const Case cases[] = {
        {"", "No collection folder is chosen"},
        {missing, "does not exist"},
        {empty, "No sets in"},
    };
    for (const Case& c : cases)
    {
        CollectionModel model;
        ScanCollectionFolder(c.folder, model);
        EXPECT_EQ(model.entryCount, 0);
        EXPECT_TRUE(model.notice.Contains(c.says)) << model.notice;
        EXPECT_TRUE(model.notice.Contains(c.folder)) << model.notice;
        EXPECT_TRUE(model.notice.Contains("New Vexa from HDR")) << model.notice;
        EXPECT_TRUE(model.notice.Contains("Config")) << model.notice;
    }
    WriteSet(empty, "alps", "alps.vxl", NameLine("Alps"));
    CollectionModel model;
    model.notice = "old";
    ScanCollectionFolder(empty, model);
    EXPECT_EQ(model.entryCount, 1);
    EXPECT_EQ(model.notice, "");
}

CollectionModel ModelOf(const std::vector<std::pair<wxString, wxString>>& listed)
{
    CollectionModel model;
    model.entryCount = static_cast<int>(listed.size());
    for (auto it = listed.rbegin(); it != listed.rend(); ++it)
    {
        model.entryName.push_back(it->first);
        model.entryComment.push_back(it->second);
    }
    return model;
}

TEST(CollectionScan, FilterMatchesPrefixesOfNameOrComment)
{
    const CollectionModel base = ModelOf({
        {wxString::FromUTF8("Über Alles"), "alpine"},  // listing 0
        {"%s and %d", "100% sure"},                     // 1
        {"Beach", wxString::FromUTF8("ÉTÉ au bord")},  // 2
        {"", ""},                                       // 3: both empty
        {" ", " "},                                     // 4: what a set without those lines gets
    });
    struct Case
    {
        const char* filter;
        int byName, byComment;
        std::vector<int> listed;  // listing indices drawn, top first
    };
    const Case cases[] = {
        {"", 1, 1, {0, 1, 2, 4}},
        {"", 0, 0, {}},
        {"üb", 1, 1, {0}},
        {"ÜB", 1, 0, {0}},
        {"üb", 0, 1, {}},
        {"été", 1, 1, {2}},
        {"Alp", 1, 1, {0}},
        {"alp", 1, 0, {}},
        {"%s", 1, 1, {1}},
        {"%d", 1, 1, {}},
        {"%", 1, 1, {1}},
        {"100%", 1, 1, {1}},
        {"b", 1, 1, {2}},
        {" ", 1, 1, {4}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.filter);
        CollectionModel model = base;
        model.filterText = wxString::FromUTF8(c.filter);
        model.filterByName = c.byName;
        model.filterByComment = c.byComment;
        std::vector<int> listed;
        for (int k : DrawnEntries(model))
            listed.push_back(model.ListingOf(k));
        EXPECT_EQ(listed, c.listed);
        // Row r hits exactly the r-th drawn entry; below the last drawn row nothing.
        for (size_t row = 0; row < c.listed.size(); ++row)
            EXPECT_EQ(model.ListingOf(HitTest(model, static_cast<int>(row) * kGridRowHeight + 35)), c.listed[row]);
        EXPECT_EQ(HitTest(model, static_cast<int>(c.listed.size()) * kGridRowHeight + 1), -1);
    }
}

TEST(CollectionScan, HitTestFindsOnlyDrawnRows)
{
    CollectionModel model = ModelOf({{"alpha", ""}, {"beta", ""}, {"gamma", ""}});
    EXPECT_EQ(HitTest(model, 0), 2);     // listing 0 is entry 2
    EXPECT_EQ(HitTest(model, 69), 2);
    EXPECT_EQ(HitTest(model, 70), 1);
    EXPECT_EQ(HitTest(model, 209), 0);
    EXPECT_EQ(HitTest(model, 210), -1);  // below the list
    EXPECT_EQ(HitTest(model, -5), -1);
    // Filtered to one row, the rows below it are empty: a click there selects nothing, not the set that would
    // stand there unfiltered.
    model.filterText = "g";
    EXPECT_EQ(HitTest(model, 10), 0);
    EXPECT_EQ(HitTest(model, 80), -1);
    EXPECT_EQ(HitTest(model, 150), -1);
}

// The keyboard's moves in the grid: by drawn rows, held to the ends, and a choice that is not drawn starts over.
TEST(CollectionScan, TheKeyboardMovesTheChoiceOverTheDrawnRowsOnly)
{
    // Listing 0 to 4 are entries 4 to 0. The filter "a" draws the names that start with it: alpha and axe.
    CollectionModel model = ModelOf({{"alpha", ""}, {"beta", ""}, {"gamma", ""}, {"axe", ""}, {"delta", ""}});
    constexpr int kAll = 1 << 30;
    struct Case
    {
        const char* filter;
        int fromListing;  // -1: none chosen
        int rows;
        int toListing;    // -1: nothing to choose
    };
    const Case cases[] = {
        {"", -1, 1, 0},      {"", -1, -1, 0},   {"", -1, kAll, 4}, {"", 0, 1, 1},      {"", 1, -1, 0},
        {"", 0, -1, 0},      {"", 4, 1, 4},     {"", 1, 3, 4},     {"", 3, -kAll, 0},  {"", 2, kAll, 4},
        {"a", 0, 1, 3},      {"a", 3, -1, 0},   {"a", 3, 1, 3},    {"a", 1, 1, 0},     {"a", 2, kAll, 3},
        {"zz", -1, 1, -1},   {"zz", 2, 1, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.filter) + " from " + std::to_string(c.fromListing) + " by " +
                     std::to_string(c.rows));
        model.filterText = c.filter;
        const int from = c.fromListing < 0 ? -1 : model.ListingOf(c.fromListing);
        const int to = EntryMovedBy(model, from, c.rows);
        EXPECT_EQ(to < 0 ? -1 : model.ListingOf(to), c.toListing);
    }
    model.filterText = "a";
    EXPECT_EQ(RowOfEntry(model, model.ListingOf(3)), 1);
    EXPECT_EQ(RowOfEntry(model, model.ListingOf(1)), -1);
    EXPECT_EQ(RowOfEntry(model, -1), -1);
}

TEST(CollectionScan, TheDrawnRowsFollowTheFilterAndOnlyTheBandInViewIsDrawn)
{
    std::vector<std::pair<wxString, wxString>> listed;
    for (int i = 0; i < 100; ++i)
        listed.push_back({wxString::Format("set %02d", i), "c"});
    CollectionModel model = ModelOf(listed);
    EXPECT_EQ(DrawnRows(model).size(), 100u);
    // A band of the scrolled grid: the rows it meets, partly shown ones included.
    const RowRange band = VisibleRows(model, 35 * kGridRowHeight + 10, 40 * kGridRowHeight + 10);
    EXPECT_EQ(band.first, 35);
    EXPECT_EQ(band.end, 41);
    EXPECT_EQ(model.ListingOf(HitTest(model, 40 * kGridRowHeight + 5)), 40);

    model.filterText = "set 9";
    EXPECT_EQ(DrawnRows(model).size(), 10u);
    EXPECT_EQ(model.ListingOf(HitTest(model, 5)), 90);
    EXPECT_EQ(VisibleRows(model, 35 * kGridRowHeight, 40 * kGridRowHeight).end, 10);
    model.filterByName = 0;
    EXPECT_TRUE(DrawnRows(model).empty());
    // Entries changed in place are picked up once the model is told.
    model.filterByName = 1;
    model.filterText = "";
    EXPECT_EQ(DrawnRows(model).size(), 100u);
    model.entryName[0] = "";
    model.entryComment[0] = "";
    model.drawnStale = true;
    EXPECT_EQ(DrawnRows(model).size(), 99u);
}

TEST(CollectionScan, TextsAreCutForShowingAndAHugeSetFileIsNotRead)
{
    TempFolder root;
    const wxString collection = root.File("sets");
    const std::string huge(5 * 1024 * 1024, 'N');
    WriteSet(collection, "a_long", "long.vxl", "[Header]\r\nName = \"" + huge + "\"\r\nComment = \"short\"\r\n");
    const wxString big = WriteSet(collection, "b_big", "big.vxl", "[Header]\r\n" + NameLine("Big"));
    // Larger than any set file may be; sparse, so the test writes next to nothing.
    std::filesystem::resize_file(std::string(big.utf8_str()), kMaxSetFileBytes + 1);

    CollectionModel model;
    ScanCollectionFolder(collection, model);
    ASSERT_EQ(model.entryCount, 2);
    const wxString& name = model.entryName[static_cast<size_t>(model.EntryOf(0))];
    EXPECT_EQ(name.length(), kShownTextLimit + 1);
    EXPECT_TRUE(name.StartsWith("NNNN"));
    EXPECT_EQ(model.entryComment[static_cast<size_t>(model.EntryOf(0))], "short");

    // The huge file stays listed under its folder's name, its row saying why nothing of it is shown.
    EXPECT_EQ(model.entryName[static_cast<size_t>(model.EntryOf(1))], "b_big");
    EXPECT_TRUE(model.entryComment[static_cast<size_t>(model.EntryOf(1))].Contains("64 MiB"));
    std::vector<SetFileLine> lines;
    EXPECT_FALSE(ReadSetFileLines(big, lines));
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(OpenSetFileLines(big, lines), SetFileProblem::TooLarge);
    EXPECT_TRUE(SetFileRefusal(big, SetFileProblem::TooLarge).Contains(big));
    // A panorama of that size is no set file: the path alone is no reason to refuse it.
    EXPECT_EQ(ProblemOfSetPath(big), SetFileProblem::None);
}

TEST(CollectionScan, AFileThatIsNoSetIsListedByItsNameWithAMark)
{
    TempFolder root;
    const wxString collection = root.File("sets");
    WriteSet(collection, "a_set", "alps.vxl", "[Header]\r\n" + NameLine("Alps"));
    WriteSet(collection, "b_binary", "archive.vxl", std::string("PK\x03\x04\0\0\x08\0[Header]", 16));
    WriteSet(collection, "c_text", "notes.vxl", "shopping list\r\nmilk\r\n");
    WriteSet(collection, "d_empty", "empty.vxl", "");
    // A folder a killed writer left holding only its temporaries is no set.
    WriteSet(collection, "e_leftover", ".tessaro-4242-Ab12cD", "[Header]\r\n" + NameLine("Half"));

    CollectionModel model;
    ASSERT_TRUE(ScanCollectionFolder(collection, model));
    ASSERT_EQ(model.entryCount, 4);
    struct Expected
    {
        const char* name;
        const char* comment;  // a part of it
    };
    const Expected rows[] = {{"Alps", ""},
                             {"archive.vxl", "binary data"},
                             {"notes.vxl", "no section or key"},
                             {"empty.vxl", "no section or key"}};
    for (int i = 0; i < 4; ++i)
    {
        const size_t k = static_cast<size_t>(model.EntryOf(i));
        const wxString marked = i == 0 ? wxString(rows[i].name) : kNotASetMark + rows[i].name;
        EXPECT_EQ(model.entryName[k], marked) << i;
        EXPECT_TRUE(model.entryComment[k].Contains(rows[i].comment)) << model.entryComment[k];
        EXPECT_TRUE(MatchesFilter(model, static_cast<int>(k))) << "drawn, so that it can be seen and removed";
    }
}

TEST(CollectionScan, CommentsLongerThan45CharactersTakeTwoLines)
{
    const wxString e = wxString::FromUTF8("é");
    struct Case
    {
        wxString comment;
        size_t first, second;
    };
    const Case cases[] = {
        {wxString('x', 45), 45, 0},
        {wxString('x', 46), 45, 1},
        {wxString('x', 120), 45, 75},
        {wxString(e[0], 45), 45, 0},  // counted in characters, not bytes
        {wxString(e[0], 46), 45, 1},
        {"", 0, 0},
    };
    for (const Case& c : cases)
    {
        const CommentLines lines = SplitGridComment(c.comment);
        EXPECT_EQ(lines.first.length(), c.first);
        EXPECT_EQ(lines.second.length(), c.second);
        EXPECT_EQ(lines.first + lines.second, c.comment);
    }
}

// A small PNG of one colour.
void WritePng(const wxString& path, int width, int height, BYTE red)
{
    FreeImagePtr image(FreeImage_Allocate(width, height, 24));
    for (int y = 0; y < height; ++y)
    {
        BYTE* row = FreeImage_GetScanLine(image.get(), y);
        for (int x = 0; x < width; ++x)
        {
            row[3 * x + FI_RGBA_RED] = red;
            row[3 * x + FI_RGBA_GREEN] = 0;
            row[3 * x + FI_RGBA_BLUE] = 0;
        }
    }
    FIMEMORY* memory = FreeImage_OpenMemory();
    FreeImage_SaveToMemory(FIF_PNG, image.get(), memory);
    BYTE* data = nullptr;
    DWORD size = 0;
    FreeImage_AcquireMemory(memory, &data, &size);
    WriteFileBytes(path, std::string(reinterpret_cast<char*>(data), size));
    FreeImage_CloseMemory(memory);
}

TEST(CollectionScan, ThumbnailsDecodeInParallelInTheirOwnOrderOncePerFile)
{
    TempFolder folder;
    std::vector<wxString> paths;
    for (int i = 0; i < 12; ++i)
    {
        paths.push_back(folder.File(wxString::Format("i%d.png", i)));
        WritePng(paths.back(), 80 + i, 40, static_cast<BYTE>(20 * i));
    }
    paths[3] = folder.File("missing.png");
    paths[5] = "";

    long long single = 0;
    {
        mainwindow::ReadCounter counter;
        for (const wxString& path : paths)
            if (!path.empty())
                LoadImageFile(path);
        single = counter.Take();
    }
    for (int threads : {1, 4})
    {
        SetParallelThreadCount(threads);
        mainwindow::ReadCounter counter;
        const std::vector<wxImage> images = LoadPlateThumbnailImages(paths, 50);
        EXPECT_EQ(counter.Take(), single) << "each file decoded once";
        ASSERT_EQ(images.size(), paths.size());
        for (size_t i = 0; i < images.size(); ++i)
        {
            SCOPED_TRACE(i);
            if (i == 3 || i == 5)
            {
                EXPECT_FALSE(images[i].IsOk());
                continue;
            }
            ASSERT_TRUE(images[i].IsOk());
            EXPECT_EQ(images[i].GetWidth(), 50);
            EXPECT_EQ(images[i].GetRed(0, 0), 20 * static_cast<int>(i));  // its own file, in its own slot
            EXPECT_EQ(images[i].GetRed(49, 49), 0);                        // black below the wide picture
        }
    }
    SetParallelThreadCount(0);
}

// The browser's thumbnails and info panel read the paths the scan gives: a name that leads out of the set's
// folder gives none (its line still counts, so the set shows the picture as missing), and nothing outside is read
// for the grid. A ".." that stays inside and a link in the folder read as before.
TEST(CollectionScan, NamesLeadingOutOfTheSetFolderGiveNoPath)
{
    TempFolder root;
    const wxString collection = root.File("sets");
    const wxString outside = root.File("outside");
    MakeFolders(outside);
    WritePng(JoinPath(outside, "secret.png"), 60, 30, 200);
    const std::string absolute = std::string(JoinPath(outside, "secret.png").utf8_str());
    WriteSet(collection, "room", "room.vxl",
             "[Header]\r\nICOfile = \"../../outside/secret.png\"\r\nPREVIEWfile = \"" + absolute +
                 "\"\r\n[Background]\r\nBGfile = \"sub/../bg.png\"\r\n[Enviroment]\r\nEVfile = \"link.png\"\r\n"
                 "[Reflection]\r\nREFfile = \"../../../../../../../../.." + absolute + "\"\r\n");
    const wxString folder = JoinPath(collection, "room");
    WritePng(JoinPath(folder, "bg.png"), 60, 30, 100);
    ASSERT_EQ(::symlink(absolute.c_str(), JoinPath(folder, "link.png").utf8_str()), 0);

    CollectionModel model;
    ScanCollectionFolder(collection, model);
    ASSERT_EQ(model.entryCount, 1);
    EXPECT_EQ(model.entryIconFile[0], "");
    EXPECT_EQ(model.entryPreviewFile[0], "");
    EXPECT_EQ(model.entryRefFile[0], "");
    EXPECT_EQ(model.entryBgFile[0], JoinPath(folder, "bg.png"));
    EXPECT_EQ(model.entryEvFile[0], JoinPath(folder, "link.png"));
    EXPECT_EQ((std::vector<int>{model.entryHasIcon[0], model.entryHasPreview[0], model.entryHasRef[0]}),
              (std::vector<int>{1, 1, 1}));

    OpenWatch watch({outside});
    const std::vector<wxImage> icons = LoadPlateThumbnailImages(model.entryIconFile, 50);
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_FALSE(icons[0].IsOk());
    EXPECT_TRUE(watch.Opened().empty());
    EXPECT_TRUE(LoadPlateThumbnailImages(model.entryBgFile, 50)[0].IsOk());
    EXPECT_TRUE(LoadPlateThumbnailImages(model.entryEvFile, 50)[0].IsOk()) << "the link is followed";
    EXPECT_EQ(watch.Opened(), std::vector<wxString>{JoinPath(outside, "secret.png")}) << "and seen by the watch";
}

}  // namespace

namespace {

// A new set's files written by a process killed before their first rename: the folder holds only the change's record and
// temporary.
void KillANewSetBeforeItsRename(const wxString& folder)
{
    const auto saved = g_renameOver;
    StoppedProcess writer([&](const StoppedProcess::Stop& stop) {
        g_renameOver = [&](const std::string&, const std::string&) {
            stop();
            return false;
        };
        FileCommit commit;
        commit.Add(JoinPath(folder, "new.vxl"), "[Header]\r\nName = \"new\"\r\n");
        commit.Add(JoinPath(folder, "icon.jpg"), "not read");
        commit.Commit();
    });
    ASSERT_TRUE(writer.Started());
    ASSERT_TRUE(writer.Kill());
    g_renameOver = saved;
}

}  // namespace

TEST(CollectionScan, ASetFolderHoldingACutOffChangeIsMadeWholeBeforeItIsListed)
{
    TempFolder collection;
    const wxString folder = collection.File("fresh");
    std::filesystem::create_directory(std::string(folder.utf8_str()));
    KillANewSetBeforeItsRename(folder);
    ASSERT_TRUE(ListFolder(folder, FolderEntryKind::Files).empty()) << "the kill came before the rename";

    CollectionModel model;
    ASSERT_TRUE(ScanCollectionFolder(collection.Path(), model));
    ASSERT_EQ(model.entryCount, 1) << "the folder is listed after the change was finished: " << model.recovered;
    EXPECT_EQ(model.entrySetFile[0], JoinPath(folder, "new.vxl"));
    EXPECT_EQ(model.entryName[0], "new");
    EXPECT_TRUE(model.recovered.Contains("fresh")) << model.recovered;

    CollectionModel again;
    ASSERT_TRUE(ScanCollectionFolder(collection.Path(), again));
    EXPECT_TRUE(again.recovered.empty()) << "told once";
}
