// The collection model behind the browser's grid: every set found in the sub-folders of a collection folder,
// with the fields of its description file the browser shows, and the filter that picks the rows drawn.
//
// Two index spaces. entryFolder and entrySetFile are in listing order (the order the sets were found); every
// other array is in entry order, filled from the last listed set to the first. With n = entryCount, entry k and
// listing i are the same set exactly when k = n - 1 - i. After a scan every array holds n values.
#pragma once

#include <functional>
#include <vector>

#include <wx/string.h>

#include "controls/DrawnControlRules.h"  // RowRange
#include "document/SetFileLines.h"       // BoundedShownText

struct CollectionModel
{
    // Listing order.
    std::vector<wxString> entryFolder;   // the set's folder: collection folder / sub-folder
    std::vector<wxString> entrySetFile;  // its description file
    // Entry order.
    // Set folder / ICOfile value; "" without an ICOfile line, or when the value leads out of the set folder
    // (PathInsideFolder). The four picture paths below are the same for their keys.
    std::vector<wxString> entryIconFile;
    std::vector<wxString> entryName;      // " " without a Name line
    std::vector<wxString> entryLocation;  // "" without a Location line
    std::vector<wxString> entryAuthor;    // " " without an Author line
    std::vector<wxString> entryComment;   // " " without a Comment line
    std::vector<wxString> entryBgFile;
    std::vector<wxString> entryEvFile;
    std::vector<wxString> entryRefFile;
    std::vector<wxString> entryPreviewFile;
    wxString filterText;  // what the filter field holds, taken literally
    std::vector<int> entryHasIcon;  // 1 when the file has that image's line
    std::vector<int> entryHasBg;
    std::vector<int> entryHasPreview;
    std::vector<int> entryHasEv;
    std::vector<int> entryHasRef;
    std::vector<int> entryBgMap;  // map projection code minus 1; -1 without a line (or for code 0)
    std::vector<int> entryEvMap;
    std::vector<int> entryRefMap;
    std::vector<double> entryGeoLat;   // degrees; 0 without a line
    std::vector<double> entryGeoLong;
    int clickX = 0;  // the last left press or double click on the grid, in scrolled coordinates; 0, 0: none
    int clickY = 0;
    int entryCount = 0;
    int thumbCount = 0;
    int filterByName = 1;
    int filterByComment = 1;
    int selectedEntry = -1;  // entry index; -1 for none
    wxString notice;  // what the grid says in place of rows when the scan found none; empty when it found sets
    // The set file open in the editor, set before a scan: where its folder holds several set files of its kind,
    // it is the one listed, so that the row shows the file Save writes. Empty for none.
    wxString openSetFile;
    wxString recovered;  // what the last scan did to changes of a set's files it found cut off; told once, or empty
    // The collection's sub-folders, and how many of them (the first, by name) the scan read: fewer while the
    // rest of a large collection is still being read.
    int foldersListed = 0;
    int foldersRead = 0;
    // Entry order: the name and comment lower-cased once by the scan, for the filter. A model without them (one
    // built by hand) is lower-cased as it is filtered.
    std::vector<wxString> entryNameKey;
    std::vector<wxString> entryCommentKey;
    // The rows drawn for the filter last asked about, kept until the filter or the entries change (DrawnRows).
    mutable std::vector<int> drawnRows;
    mutable wxString drawnFilter;
    mutable int drawnByName = -1;
    mutable int drawnByComment = -1;
    mutable int drawnEntryCount = -1;
    mutable bool drawnStale = true;  // set by whoever changes the entries in place

    // The listing index of entry k, and back (the same formula both ways).
    int ListingOf(int k) const { return entryCount - 1 - k; }
    int EntryOf(int i) const { return entryCount - 1 - i; }
};

// One set of a collection: its folder and its description file. A scan takes, for each sub-folder (hidden ones
// left out, sorted by name, not descended into), the first ".vxl" and the first ".vxk" file, extensions in any
// case, names sorted (the set open in the editor in place of the first of its kind); that is the listing order.
struct CollectionSetFile
{
    wxString folder;
    wxString setFile;
};

// What a grid without sets says instead of staying empty: that no collection folder is chosen, that the chosen
// one is missing, or that it holds no set, each with where sets come from; empty when sets were found.
wxString CollectionNotice(const wxString& collectionFolder, int setCount);

// Told between pieces of a scan how many of the collection's sub-folders have been looked through, of how many
// (first with 0 done, last with all done); false stops the scan.
using CollectionScanProgress = std::function<bool(int done, int total)>;

// Empties the model's set arrays and fills them from the collection, and sets the notice. The filter, the
// selection and the click position are left as they are; thumbCount becomes 0 (the thumbnails are the grid's to
// make). A scan stopped by `progress` returns false and leaves the model as it was, the sets it showed included.
// With a `folderLimit` of 0 or more only that many sub-folders (the first by name) are read: their sets are the
// first rows of the whole collection's, and a model without sets says that the reading goes on. The hidden
// folder of a Duplicate killed part way is removed first (RemoveKilledCopies).
bool ScanCollectionFolder(const wxString& collectionFolder, CollectionModel& model,
                          const CollectionScanProgress& progress = {}, int folderLimit = -1);

// The sub-folders a scan reads before the browser shows its first rows; the rest of a larger collection is read
// behind the shown browser and fills in the rows below.
inline constexpr int kFoldersBeforeFirstRows = 512;

// Whether the model holds only the first of the collection's sub-folders.
inline bool IsPartialScan(const CollectionModel& model)
{
    return model.foldersRead < model.foldersListed;
}

// Moves the sets of a later scan of the same collection into `shown`, keeping what the user set there (the
// filter, the click, the selection: carried to the same set when it is still listed, else none). Returns, for
// each entry of `shown` before the move, its entry in the new sets or -1 where its set is gone.
std::vector<int> TakeScannedSets(CollectionModel& shown, CollectionModel&& scanned);

// The fields of one description file, read by the editor's own reader (ReadSetFile): the last line of a key
// counts, and the header's comment lines set its comment, as in the editor. An unreadable file gives every
// default; so does a key whose lines hold no value it can take (a map line without a number gives -1).
struct CollectionSetFields
{
    wxString iconFile, bgFile, previewFile, evFile, refFile;  // the values as written (no folder)
    bool hasIcon = false, hasBg = false, hasPreview = false, hasEv = false, hasRef = false;
    wxString name = " ";
    wxString author = " ";
    wxString comment = " ";
    wxString location;
    double geoLat = 0.0;
    double geoLong = 0.0;
    int bgMap = -1;
    int evMap = -1;
    int refMap = -1;
    wxString refusal;  // why the file was not read; empty when it was (or could not be opened at all)
    wxString notASet;  // why a file that was read is no set (binary, nothing of a set in it); empty for a set
};

// What a row of a file that is no set starts with, before the file's name.
extern const wxString kNotASetMark;
// A file the reader refuses (too large) gives the defaults and says why in `refusal`.
CollectionSetFields ReadCollectionSetFields(const wxString& setFile);

// Whether entry k is drawn: its lower-cased name (when filtering by name) or comment (by comment) starts with
// the lower-cased filter text. An entry whose name and comment are both empty is never drawn.
bool MatchesFilter(const CollectionModel& model, int k);

// The entries drawn, top row first: entry indices in listing order that match the filter.
std::vector<int> DrawnEntries(const CollectionModel& model);
// The same, made once per filter: a repaint, a press or a scroll asks again without going over every set.
const std::vector<int>& DrawnRows(const CollectionModel& model);

// Height of one grid row, in pixels.
inline constexpr int kGridRowHeight = 70;

// The entry drawn in the row at scrolled y; -1 where no row is drawn (above the first, below the last).
int HitTest(const CollectionModel& model, int clickY);

// The rows [first, end) of the drawn rows that meet the scrolled band [top, bottom): what a paint draws.
RowRange VisibleRows(const CollectionModel& model, int top, int bottom);

// The drawn row of entry k; -1 when it is not drawn.
int RowOfEntry(const CollectionModel& model, int entry);

// The entry the keyboard moves the choice to: `rows` drawn rows on from `entry` (up when negative), held to the
// first and the last row. From an entry that is not drawn (none chosen, or filtered away) the choice starts at the
// first row, or at the last for a move that runs past it (End). -1 when no row is drawn.
int EntryMovedBy(const CollectionModel& model, int entry, int rows);


// A comment drawn in the grid: up to 45 characters on the first line, the rest on a second ("" for none).
struct CommentLines
{
    wxString first;
    wxString second;
};
CommentLines SplitGridComment(const wxString& comment);
