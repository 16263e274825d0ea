// The HTML sheets of a collection: a content page of one set (its header values, icon and one table per map)
// and a contact sheet of all sets (two per table row). Everything here is text and files; the browser's commands
// ask for the page path, call these and open the result.
//
// The sheets read set files with their own rules: the first line is skipped and the last line of a key wins.
// Which line is a key is the shared classifier's decision, as for every reader of set files.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include <wx/string.h>

#include "browser/CollectionScan.h"
#include "document/SetFileLines.h"
#include "platform/SafeFile.h"
#include "platform/WebLauncher.h"

// One map's values. A key missing from the file leaves its number at 0 (shown as 0, and projection 0 as
// "spherical").
struct SheetMap
{
    wxString file;
    bool present = false;  // the file names the map (its value may be empty)
    int projection = 0;
    float shiftU = 0.0f;
    float shiftV = 0.0f;
    int height = 0;
    float multiply = 0.0f;  // environment and reflection only
    float gamma = 0.0f;
    wxString thumbnail;  // the thumbnail written for the page (its file name); empty when none was
};

enum SheetMapIndex
{
    SHEET_BACKGROUND = 0,
    SHEET_ENVIRONMENT = 1,
    SHEET_REFLECTION = 2
};

struct SheetValues
{
    wxString iconFile, name, author, link, location, comment;
    bool iconPresent = false;
    std::array<SheetMap, 3> maps;
    int lightCount = 0;  // "[Sun]" and "[Light" sections
    wxString iconThumbnail;
};

SheetValues ReadSheetValues(const std::vector<SetFileLine>& lines);
// The same from a file; a file that cannot be read gives the start values.
SheetValues ReadSheetValuesFromFile(const wxString& setFile);

// & < > " as character entity references; nothing else changes.
wxString HtmlEscape(const wxString& text);

// A file name as a page refers to it: the UTF-8 bytes outside the unreserved set (letters, digits, - . _ ~) as
// %XX, so that "#", "?", "%" and blanks name the file instead of ending the address.
wxString UrlEncode(const wxString& text);
// A web link the same way, except that its delimiters (: / ? # and the like) and escapes already written stay.
wxString UrlEncodeLink(const wxString& link);

// A link that may be clickable in a page: http, https, ftp or mailto (any case).
bool IsWebLink(const wxString& link);

// The projection cell of a map table; "unknown" for a code above 7.
wxString ProjectionCell(int code);

// Head lines of both sheets: the title (name) and the "Filename:" line's text.
void AppendSheetHead(std::vector<wxString>& lines, const wxString& title, const wxString& fileName);
// The content page's body after the head: the header table and one table per present map.
void AppendContentBody(std::vector<wxString>& lines, const SheetValues& values);
void AppendMapTable(std::vector<wxString>& lines, const SheetMap& map, int which);
// "</BODY>", "</HTML>" and the final empty line.
void AppendSheetEnd(std::vector<wxString>& lines);
// One set's cell of the contact sheet.
void AppendContactCell(std::vector<wxString>& lines, const SheetValues& values);

// A whole content page.
std::vector<wxString> ContentPageLines(const SheetValues& values, const wxString& setFile);
// A whole contact sheet of the sets in listing order; `fileName` is the "Filename:" line's text.
std::vector<wxString> ContactSheetLines(const std::vector<SheetValues>& sets, const wxString& fileName);

// Thumbnails. The page's folder, with its trailing separator.
wxString PageFolderOf(const wxString& pagePath);
// What a thumbnail step did.
enum class SheetThumbnail
{
    None,     // no such file, or not an image: no reference
    Written,  // the reference names a file that was written
    Failed    // an image that did not load, could not be reduced or written: no reference
};
// A thumbnail (longest side at most 128) of the image as a 24-bit JPEG at `target`, written safely: a name the
// sheet makes up, so a link standing there that leads out of the page's folder is replaced, not written through.
// With `floatFallback` an image the library cannot reduce directly is reduced as float RGB. *error tells a failure
// in the loader's words, and also why a file gave None (missing, or no picture).
// With `staged` the JPEG goes to a temporary of that commit instead, renamed with the others when it commits.
SheetThumbnail WriteSheetThumbnail(const wxString& imagePath, const wxString& target, bool floatFallback,
                                   wxString* error, FileCommit* staged = nullptr);
// Content page: "html_<stem>_<role>.jpg", the stem the image's name without folder up to its first ".", the
// role icon, bg, env or ref.
wxString ContentThumbnailName(const wxString& imageFile, const wxString& role);
// Contact sheet: "html_icon<index>.jpg".
wxString ContactThumbnailName(int index);

// The text of the other pages (.html, .htm) in the folder of `pagePath`, the page itself left out.
std::vector<wxString> OtherPagesText(const wxString& pagePath);
// `name` itself, or, where one of `otherPages` shows a picture of that name (another set's icon.jpg, another
// collection's first icon), the first "<name>_2.jpg", "<name>_3.jpg", … that none shows: writing over it would
// put this page's picture into that page.
wxString FreeThumbnailName(const wxString& name, const std::vector<wxString>& otherPages);

// Makes the thumbnails of a content page (icon and each present map) or of a contact cell (the icon only) in
// the page folder and sets their references; every failure is added to `failures`, for a content page also each
// named picture that is missing or no picture (the contact sheet counts those instead). A thumbnail whose name
// one of the other pages of that folder shows takes a free name instead (FreeThumbnailName).
void MakeContentThumbnails(SheetValues& values, const wxString& setFolder, const wxString& pagePath,
                           std::vector<wxString>& failures);
void MakeContactThumbnail(SheetValues& values, const wxString& setFolder, const wxString& pageFolder, int index,
                          const std::vector<wxString>& otherPages, std::vector<wxString>& failures,
                          FileCommit* staged = nullptr);

// Told before each set of a contact sheet, and once when all are done, how many sets are done of how many;
// false stops the sheet.
using SheetProgress = std::function<bool(int done, int total)>;
struct ContactSheetWrite
{
    WriteResult written;             // the page with its thumbnails, all or nothing
    std::vector<wxString> failures;  // thumbnails that could not be made (the page refers to none for them)
    bool cancelled = false;          // stopped: nothing was written, and no temporary is left
    int iconsLeftOut = 0;            // sets that name an icon the sheet shows none of (missing, no picture, failed)
};
// The contact sheet of the sets (listing order) at `page`, its icon thumbnails beside it (in the folder of the
// page's name); `fileNameLine` is the "Filename:" line's text. The thumbnails and the page are renamed over the
// old ones only when every one was written, so a failure or a cancel leaves the old sheet whole.
ContactSheetWrite WriteContactSheet(const std::vector<CollectionSetFile>& sets, const WritePlace& page,
                                    const wxString& fileNameLine, const SheetProgress& progress = {});
// What the user is told of a written or failed sheet, one line each: how many icons it left out, the thumbnails
// that failed, and the page's own failure. Empty when there is nothing to tell.
std::vector<wxString> ContactSheetReport(const ContactSheetWrite& sheet);
// The sign of the box that tells the report: a warning when the sheet was written with only icons left out, the
// error sign when anything failed.
long ContactSheetReportSign(const ContactSheetWrite& sheet);

// What the user is told when a written sheet (`sheet`: "content sheet" or "contact sheet") was not shown: first
// that it was written and its whole path, to open by hand; then, in the program's words, why no browser showed it;
// then what the opener said. An opener that cannot follow the page's address may call the page missing: with
// `pageExists` such lines of its output are left out, as they are untrue.
wxString SheetNotShownMessage(const wxString& sheet, const wxString& pagePath, const OpenFailure& failure,
                              bool pageExists);
