/*
 * Builds two kinds of HTML page from set files: a content page for one set, and a contact sheet
 * covering many sets. It also writes the JPEG thumbnails those pages show. Set lines are reduced
 * to SheetValues, thumbnails fill in their file-name fields, and the Append functions then write
 * the page as a vector of lines: head, body or contact cells, then end. Thumbnail names are
 * checked against the other pages in the same folder so that another page's pictures are not
 * overwritten. A contact sheet is staged in a FileCommit so that its page and thumbnails are
 * replaced together. The last functions turn a write result or a failed browser launch into text
 * for the user.
 */
#include "browser/HtmlSheetCore.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <wx/arrstr.h>
#include <wx/defs.h>
#include <wx/filename.h>

#include "document/SetFileParsers.h"
#include "imaging/FinitePixels.h"
#include "imaging/ImageFile.h"
#include "platform/CNumbers.h"
#include "platform/FolderListing.h"
#include "platform/Paths.h"
#include "platform/Saturate.h"

namespace {

// Opens the outer table of each sheet and of each map table. Every user of it writes the matching
// "  <TBODY>" and later closes both.
const char* const kPercentTable = "<TABLE width=\"100%\">";

int IntegerOf(const wxString& line)
{
    // The value is parsed as a double first, so "3.0" still gives 3. SaturateToInt then brings it
    // to an int.
    return SaturateToInt(ParseDoubleValue(line));
}

float FloatOf(const wxString& line)
{
    return SaturateToFloat(ParseDoubleValue(line));
}

// Only the first "%s" is replaced. The inserted text is escaped beforehand, so a "%s" or "<"
// inside the user's value stays literal text.
wxString Cell(const wxString& format, const wxString& text)
{
    wxString line = format;
    line.Replace("%s", HtmlEscape(text), false);
    return line;
}

// The rows a set's table opens with on both pages: the icon (or a blank cell in its place) spanning the rows beside
// it, the comment, the author and the location's caption; the caller writes the location, which the pages end
// apart, and the rows that follow.
void AppendIconCommentAuthorRows(std::vector<wxString>& lines, const SheetValues& v, int iconRows, int blankRows)
{
    lines.push_back("  <TR>");
    // The icon cell's rowSpan differs depending on whether an icon is named. The content page
    // passes 4 and 6 and the contact cell passes 5 and 5, matching its five rows: comment, author,
    // location, maps and lights.
    const wxString iconCell = "    <TD id=\"\" width=125 rowSpan=" + FormatCInt(v.iconPresent ? iconRows : blankRows) +
                              " border=\"0\">";
    // Only a picture written for this page is shown: a failed one would be a broken image, or an old file.
    if (v.iconPresent && !v.iconThumbnail.empty())
        lines.push_back(iconCell + "<img src=\"" + HtmlEscape(UrlEncode(v.iconThumbnail)) + "\"></TD>");
    else
        lines.push_back(iconCell + "&nbsp;</TD>");
    lines.push_back("    <TD>");
    lines.push_back("      <P>Comment</P></TD>");
    lines.push_back(Cell("    <TD>%s</TD></TR>", v.comment));
    lines.push_back("  <TR>");
    lines.push_back("    <TD>Author </TD>");
    lines.push_back(Cell("   <TD>%s</TD></TR>", v.author));
    lines.push_back("  <TR>");
    lines.push_back("    <TD>Location </TD>");
}

}  // namespace

SheetValues ReadSheetValues(const std::vector<SetFileLine>& lines)
{
    // Every field starts at its default, so a key absent from the file leaves 0, an empty string
    // or false.
    SheetValues v;
    SheetMap& bg = v.maps[SHEET_BACKGROUND];
    SheetMap& ev = v.maps[SHEET_ENVIRONMENT];
    SheetMap& ref = v.maps[SHEET_REFLECTION];
    // The first line is the file's "[Header]" and is passed over; of a key's lines the last one counts.
    for (size_t n = 1; n < lines.size(); ++n)
    {
        const SetFileLine& line = lines[n];
        if (line.kind == SetLineKind::Section)
        {
            // Sun and Light sections are the only ones counted. Every other section line is
            // skipped like a comment.
            if (line.tag == SetFileTag::Sun || line.tag == SetFileTag::Light)
                ++v.lightCount;
            continue;
        }
        if (line.kind != SetLineKind::Key)
            continue;
        const wxString& t = line.text;
        switch (line.key)
        {
        // iconPresent is set even when the value is empty. This is what lets an empty icon key
        // still count as a named icon for the thumbnail and report steps.
        case SetFileKey::ICOfile: v.iconFile = ParseSetValue(t); v.iconPresent = true; break;
        case SetFileKey::Name: v.name = ParseSetValue(t); break;
        case SetFileKey::Author: v.author = ParseSetValue(t); break;
        case SetFileKey::Link: v.link = ParseSetValue(t); break;
        case SetFileKey::Location: v.location = ParseSetValue(t); break;
        case SetFileKey::Comment: v.comment = ParseSetValue(t); break;
        case SetFileKey::BGfile: bg.file = ParseSetValue(t); bg.present = true; break;
        case SetFileKey::EVfile: ev.file = ParseSetValue(t); ev.present = true; break;
        case SetFileKey::REFfile: ref.file = ParseSetValue(t); ref.present = true; break;
        // Projection and height are read through IntegerOf; shifts, multiply and gamma through
        // FloatOf. For example, "BGmap=3" sets projection 3, which ProjectionCell shows as
        // "cylindrical".
        case SetFileKey::BGmap: bg.projection = IntegerOf(t); break;
        case SetFileKey::EVmap: ev.projection = IntegerOf(t); break;
        case SetFileKey::REFmap: ref.projection = IntegerOf(t); break;
        case SetFileKey::BGu: bg.shiftU = FloatOf(t); break;
        case SetFileKey::EVu: ev.shiftU = FloatOf(t); break;
        case SetFileKey::REFu: ref.shiftU = FloatOf(t); break;
        case SetFileKey::BGv: bg.shiftV = FloatOf(t); break;
        case SetFileKey::EVv: ev.shiftV = FloatOf(t); break;
        case SetFileKey::REFv: ref.shiftV = FloatOf(t); break;
        case SetFileKey::BGheight: bg.height = IntegerOf(t); break;
        case SetFileKey::EVheight: ev.height = IntegerOf(t); break;
        case SetFileKey::REFheight: ref.height = IntegerOf(t); break;
        case SetFileKey::EVmulti: ev.multiply = FloatOf(t); break;
        case SetFileKey::REFmulti: ref.multiply = FloatOf(t); break;
        case SetFileKey::EVgamma: ev.gamma = FloatOf(t); break;
        case SetFileKey::REFgamma: ref.gamma = FloatOf(t); break;
        default: break;
        }
    }
    return v;
}

SheetValues ReadSheetValuesFromFile(const wxString& setFile)
{
    std::vector<SetFileLine> lines;
    // Any lines the reader collects, possibly none, go straight to ReadSheetValues. If there are
    // none, the loop never runs and the start values come back.
    ReadSetFileLines(setFile, lines);
    return ReadSheetValues(lines);
}

wxString HtmlEscape(const wxString& text)
{
    wxString escaped;
    // Reserves at least the input length, since each character becomes one or more output
    // characters.
    escaped.reserve(text.length());
    for (wxUniChar c : text)
    {
        if (c == '&')
            escaped += "&amp;";
        else if (c == '<')
            escaped += "&lt;";
        else if (c == '>')
            escaped += "&gt;";
        else if (c == '"')
            escaped += "&quot;";
        else
            escaped += c;
    }
    return escaped;
}

namespace {

// The UTF-8 bytes of text with every byte outside the unreserved set and outside `kept` as %XX.
wxString PercentEncode(const wxString& text, const char* kept)
{
    // Each byte that is not kept becomes '%' followed by two upper-case hex digits. For example,
    // '#' (0x23) gives 0x23 >> 4 = 2 and 0x23 & 15 = 3, so "%23".
    static const char kHex[] = "0123456789ABCDEF";
    // Works on the UTF-8 bytes, so a non-ASCII letter becomes several %XX groups, one per byte.
    const wxScopedCharBuffer bytes = text.utf8_str();
    std::string encoded;
    encoded.reserve(bytes.length());
    for (size_t n = 0; n < bytes.length(); ++n)
    {
        const unsigned char c = static_cast<unsigned char>(bytes.data()[n]);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        // The c != 0 test is needed because strchr finds the terminating zero of `kept`. Without
        // it a zero byte would be copied unencoded.
        if (unreserved || (c != 0 && std::strchr(kept, c) != nullptr))
        {
            encoded += static_cast<char>(c);
        }
        else
        {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 15];
        }
    }
    // The output is pure ASCII, so converting it back from UTF-8 cannot fail.
    return wxString::FromUTF8(encoded);
}

bool IsHexDigit(wxUniChar c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

}  // namespace

wxString UrlEncode(const wxString& text)
{
    // An empty `kept` set means every delimiter is encoded too, so a file name containing '/' or
    // '?' stays a single name.
    return PercentEncode(text, "");
}

wxString UrlEncodeLink(const wxString& link)
{
    // The delimiters give the address its parts; an escape already written stays one.
    const char* const delimiters = ":/?#[]@!$&'()*+,;=";
    wxString encoded;
    wxString run;
    for (size_t n = 0; n < link.length(); ++n)
    {
        // An existing escape is recognised only when two hex digits follow the '%'. For example,
        // "a b%20c" gives "a%20b", then "%20" copied as is, then "c". A bare "%zz" is encoded as
        // "%25zz".
        if (link[n] == '%' && n + 2 < link.length() && IsHexDigit(link[n + 1]) && IsHexDigit(link[n + 2]))
        {
            // The text collected before the escape is encoded with the delimiters kept, and the
            // three escape characters are appended unchanged.
            encoded += PercentEncode(run, delimiters) + link.substr(n, 3);
            run.clear();
            n += 2;
        }
        else
        {
            run += link[n];
        }
    }
    // Text after the last escape, or the whole link when it contains none, is still in `run`.
    return encoded + PercentEncode(run, delimiters);
}

bool IsWebLink(const wxString& link)
{
    const wxString lower = link.Lower();  // the schemes are ASCII
    for (const char* scheme : {"http://", "https://", "ftp://", "mailto:"})
        if (lower.StartsWith(scheme))
            return true;
    return false;
}

wxString ProjectionCell(int code)
{
    static const char* const kNames[] = {"spherical",   "cylindrical",  "angular map",           "rectangular",
                                         "cubic strip", "cubic horizontal cross", "cubic vertical cross"};
    const char* name = "unknown";
    // Codes 1 and below, including 0 and negatives, show "spherical". Codes 2 to 7 use kNames[code
    // - 1], so 2 is "cylindrical" and 7 is "cubic vertical cross". Anything above 7 stays
    // "unknown".
    if (code <= 1)
        name = kNames[0];
    else if (code <= 7)
        name = kNames[code - 1];
    return wxString("    <TD>") + name + "</TD>";
}

void AppendSheetHead(std::vector<wxString>& lines, const wxString& title, const wxString& fileName)
{
    lines.push_back("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">");
    lines.push_back("<HTML>");
    lines.push_back("<HEAD>");
    // The title is escaped twice in the head, once in TITLE and once in the heading, because the
    // same set name fills both.
    lines.push_back(Cell("<TITLE>%s</TITLE>", title));
    lines.push_back("<META http-equiv=Content-Type content=\"text/html; charset=utf-8\">");
    lines.push_back("<STYLE>");
    lines.push_back("  BODY {FONT-SIZE: 11px; COLOR: #000000; FONT-FAMILY: sans-serif; BACKGROUND-COLOR: #ffffff}");
    lines.push_back("  TABLE {FONT-SIZE: 11px; COLOR: #000000; FONT-FAMILY: sans-serif; BACKGROUND-COLOR: #ffffff}");
    lines.push_back("</STYLE>");
    lines.push_back("</HEAD>");
    lines.push_back("<BODY>");
    lines.push_back(Cell("<FONT size=4>%s</FONT><BR><BR>", title));
    lines.push_back(Cell(" <FONT size=3>Filename: %s</FONT>", fileName));
    lines.push_back("<BR>");
    // Leaves the outer table and its TBODY open. AppendContentBody or ContactSheetLines writes the
    // rows and closes them.
    lines.push_back(kPercentTable);
    lines.push_back("  <TBODY>");
}

void AppendContentBody(std::vector<wxString>& lines, const SheetValues& v)
{
    AppendIconCommentAuthorRows(lines, v, 4, 6);
    // The location cell is left without its closing TD; the row is closed on the next line.
    lines.push_back(Cell("    <TD>%s<BR>", v.location));
    lines.push_back("  </TR>");
    lines.push_back("   <TR>");
    lines.push_back("    <TD>Filename</TD>");
    lines.push_back(Cell("    <TD>%s</TD>", v.iconFile));
    lines.push_back("  </TR>");
    lines.push_back("   <TR>");
    // An empty link still writes two blank cells, so the row keeps the same two columns as the
    // others.
    if (!v.link.empty())
    {
        lines.push_back("    <TD>Link</TD>");
        // A page is opened in a browser: a link of another kind (javascript:, file:) must not become clickable.
        if (IsWebLink(v.link))
        {
            // The address is percent-encoded and then HTML-escaped for the attribute. The visible
            // text is only HTML-escaped, so it reads exactly as written in the file.
            lines.push_back("    <TD><A HREF= \"" + HtmlEscape(UrlEncodeLink(v.link)) + "\">" + HtmlEscape(v.link) +
                            "</A></TD>");
        }
        else
        {
            lines.push_back(Cell("    <TD>%s</TD>", v.link));
        }
    }
    else
    {
        lines.push_back("    <TD> </TD>");
        lines.push_back("    <TD> </TD>");
    }
    lines.push_back("  </TR>");
    lines.push_back("  </TBODY>");
    lines.push_back("</TABLE>");
    // Loops over the indices in enum order, so tables appear as background, environment,
    // reflection, and an absent map adds nothing.
    for (int which = SHEET_BACKGROUND; which <= SHEET_REFLECTION; ++which)
        if (v.maps[static_cast<size_t>(which)].present)
            AppendMapTable(lines, v.maps[static_cast<size_t>(which)], which);
}

void AppendMapTable(std::vector<wxString>& lines, const SheetMap& map, int which)
{
    static const char* const kCaptions[] = {"<p><FONT size=3>Background</FONT></p>",
                                            "<p><FONT size=3>Enviroment</FONT></p>",
                                            "<p><FONT size=3>Reflection</FONT></p>"};
    // `which` indexes the three captions directly and must be 0 to 2, one of the SheetMapIndex
    // values.
    lines.push_back(kCaptions[which]);
    lines.push_back(kPercentTable);
    lines.push_back("  <TBODY>");
    lines.push_back("  <TR>");
    // rowSpan=7 covers the seven rows of an environment or reflection table: shift U, shift V,
    // projection, height, multiply, gamma and file name.
    const wxString pictureCell = "    <TD id=\"\" width=125 rowSpan=7 border=\"0\">";
    // An empty thumbnail, whether never made or failed, gives a blank cell rather than an image
    // reference.
    if (map.thumbnail.empty())
        lines.push_back(pictureCell + "&nbsp;</TD>");
    else
        lines.push_back(pictureCell + "<img src =\"" + HtmlEscape(UrlEncode(map.thumbnail)) + "\"></TD>");
    lines.push_back("    <TD width=100>Shift U</TD>");
    lines.push_back("    <TD>" + FormatCFixed(map.shiftU) + "</TD></TR>");
    lines.push_back("  <TR>");
    lines.push_back("    <TD>Shift V</TD>");
    lines.push_back("    <TD>" + FormatCFixed(map.shiftV) + "</TD>");
    lines.push_back("  </TR>");
    lines.push_back("   <TR>");
    lines.push_back("    <TD>Projection</TD>");
    lines.push_back(ProjectionCell(map.projection));
    lines.push_back("  </TR>");
    lines.push_back("  <TR>");
    lines.push_back("    <TD>Height</TD>");
    lines.push_back("    <TD>" + FormatCInt(map.height) + "</TD>");
    lines.push_back("  </TR>");
    // Multiply and gamma rows are written only for environment and reflection; the background
    // table never shows them.
    if (which != SHEET_BACKGROUND)
    {
        lines.push_back("   <TR>");
        lines.push_back("    <TD>Multiply</TD>");
        lines.push_back("    <TD>" + FormatCFixed(map.multiply) + "</TD>");
        lines.push_back("  </TR>");
        lines.push_back("   <TR>");
        lines.push_back("    <TD>Gamma</TD>");
        lines.push_back("    <TD>" + FormatCFixed(map.gamma) + "</TD>");
        lines.push_back("  </TR>");
    }
    lines.push_back("   <TR>");
    lines.push_back("    <TD>Filename</TD>");
    lines.push_back(Cell("    <TD>%s</TD>", map.file));
    lines.push_back("  </TR>");
    lines.push_back("  </TBODY>");
    lines.push_back("</TABLE>");
}

void AppendSheetEnd(std::vector<wxString>& lines)
{
    lines.push_back("</BODY>");
    lines.push_back("</HTML>");
    // The empty string is the last element of every sheet's lines.
    lines.push_back(wxString());
}

void AppendContactCell(std::vector<wxString>& lines, const SheetValues& v)
{
    // The cell holds the set's name in bold and then a nested table. ContactSheetLines writes that
    // table's closing TBODY, TABLE and the TD itself.
    lines.push_back("    <TD id=\"\">");
    lines.push_back(Cell("    <b>%s</b>", v.name));
    lines.push_back(kPercentTable);
    lines.push_back("  <TBODY>");
    AppendIconCommentAuthorRows(lines, v, 5, 5);
    lines.push_back(Cell("    <TD>%s</TD>", v.location));
    lines.push_back("  </TR>");
    lines.push_back("  <TR>");
    lines.push_back("    <TD></TD>");
    lines.push_back("    <TD>");
    // Each present map adds its tag on a line of its own inside one cell, in the fixed order BG,
    // ENV, REF.
    if (v.maps[SHEET_BACKGROUND].present)
        lines.push_back("BG ");
    if (v.maps[SHEET_ENVIRONMENT].present)
        lines.push_back("ENV ");
    if (v.maps[SHEET_REFLECTION].present)
        lines.push_back("REF ");
    lines.push_back("</TD>");
    lines.push_back("  </TR>");
    lines.push_back("  <TR>");
    // With no lights the row is still opened and closed, only empty, so the row count under the
    // icon's span stays five.
    if (v.lightCount > 0)
    {
        lines.push_back("    <TD># Lights </TD>");
        lines.push_back("    <TD>" + FormatCInt(v.lightCount) + "</TD>");
    }
    lines.push_back("  </TR>");
}

std::vector<wxString> ContentPageLines(const SheetValues& values, const wxString& setFile)
{
    std::vector<wxString> lines;
    AppendSheetHead(lines, values.name, setFile);
    AppendContentBody(lines, values);
    AppendSheetEnd(lines);
    return lines;
}

std::vector<wxString> ContactSheetLines(const std::vector<SheetValues>& sets, const wxString& fileName)
{
    std::vector<wxString> lines;
    // A contact sheet has an empty title, so both the TITLE and the heading are empty.
    AppendSheetHead(lines, wxString(), fileName);
    for (size_t n = 0; n < sets.size(); ++n)
    {
        // Two sets to a row.
        if (n % 2 == 0)
            lines.push_back("  <TR>");
        AppendContactCell(lines, sets[n]);
        lines.push_back("  </TBODY>");
        lines.push_back("</TABLE>");
        lines.push_back("    </TD>");
        if (n % 2 == 1)
            lines.push_back("  </TR>");
    }
    lines.push_back("  </TBODY>");
    lines.push_back("</TABLE>");
    AppendSheetEnd(lines);
    return lines;
}

wxString PageFolderOf(const wxString& pagePath)
{
    // The trailing separator lets callers build a thumbnail path as pageFolder + name.
    return wxFileName(pagePath).GetPathWithSep();
}

SheetThumbnail WriteSheetThumbnail(const wxString& imagePath, const wxString& target, bool floatFallback,
                                   wxString* error, FileCommit* staged)
{
    // A missing path, a non-regular file, or one whose type cannot be detected gives None. This is
    // a separate result from Failed, so callers can decide whether to report it.
    if (!IsRegularFile(imagePath) || DetectImageFileType(imagePath) == FIF_UNKNOWN)
    {
        // A name leading out of the set's folder has no path: nothing was looked at, so there is no reason to give.
        if (error && !imagePath.empty())
            *error = ImageHeaderProblem(imagePath);
        return SheetThumbnail::None;
    }
    // Every failure after this point goes through this helper, which stores the message when asked
    // for one and returns Failed.
    const auto fail = [&](const wxString& message) {
        if (error)
            *error = message;
        return SheetThumbnail::Failed;
    };
    // The loader's own sentence names the file and why, as the editor tells it of the same file.
    wxString loadFailure;
    FreeImagePtr image = LoadImageFile(imagePath, &loadFailure);
    if (!image)
        return fail(loadFailure);
    // 16 bits per channel (a common PNG) has no standard-bitmap conversion of its own in the thumbnail step.
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(image.get());
    // 16-bit RGB and RGBA images are converted to 24 bits first. If that conversion returns null,
    // `image` becomes empty and the steps below skip it.
    if (type == FIT_RGB16 || type == FIT_RGBA16)
        image.reset(FreeImage_ConvertTo24Bits(image.get()));
    // The library's thumbnail tone-maps a float picture over all its pixels: one NaN or infinite one spoils it.
    ZeroNonFinite(image.get());
    // FreeImage_MakeThumbnail limits the longest side to 128 pixels.
    FreeImagePtr thumbnail(image ? FreeImage_MakeThumbnail(image.get(), 128, TRUE) : nullptr);
    // The float RGB retry happens only when the direct reduction returned nothing and the caller
    // allowed it. The contact sheet allows it; the content page does not.
    if (!thumbnail && image && floatFallback)
    {
        FreeImagePtr floats = ConvertToFloatRgb(image.get());
        if (floats)
            thumbnail.reset(FreeImage_MakeThumbnail(floats.get(), 128, TRUE));
    }
    if (!thumbnail)
        return fail(wxString::Format("Could not make a thumbnail of \"%s\".", imagePath));
    // The JPEG writer makes 24 bits of any input: an RGBA icon or a small float one stays as the library left it.
    wxString message;
    // With no commit, the JPEG is saved straight to the target. Otherwise it is encoded in memory
    // and handed to the commit, which decides when the file appears.
    if (!staged)
        return SaveImage(thumbnail.get(), target, FIF_JPEG, &message) ? SheetThumbnail::Written : fail(message);
    std::vector<std::uint8_t> bytes;
    if (!EncodeImage(thumbnail.get(), FIF_JPEG, bytes, &message))
        return fail(wxString::Format("Could not write \"%s\": %s.", target, message));
    // If the commit refuses the bytes, its own status message becomes this thumbnail's failure.
    if (!staged->Add(target, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
        return fail(staged->Status().message);
    return SheetThumbnail::Written;
}

wxString ContentThumbnailName(const wxString& imageFile, const wxString& role)
{
    const wxString name = wxFileName(imageFile).GetFullName();
    // The stem stops at the first dot, so "sky.hdr.gz" with role "bg" gives "html_sky_bg.jpg". A
    // name without a dot is used whole.
    const wxString stem = name.BeforeFirst('.');
    return "html_" + stem + "_" + role + ".jpg";
}

wxString ContactThumbnailName(int index)
{
    // The index is the set's position in the list, so set 0 gives "html_icon0.jpg".
    return "html_icon" + FormatCInt(index) + ".jpg";
}

namespace {

// Makes one thumbnail and returns its reference ("" when the file is no image). With `tellNoPicture` a named file
// that is missing or no picture is added to `failures` with its reason too. A failure is told with `leftOut` after
// it, the sentence that says what the page shows instead.
wxString Thumbnail(const wxString& setFolder, const wxString& file, const wxString& pageFolder,
                   const wxString& name, bool floatFallback, bool tellNoPicture, std::vector<wxString>& failures,
                   FileCommit* staged = nullptr, const wxString& leftOut = {})
{
    wxString error;
    const SheetThumbnail made =
        WriteSheetThumbnail(PathInsideFolder(setFolder, file), pageFolder + name, floatFallback, &error, staged);
    // Failed is always reported. None is reported only when the caller asked for it, a file was
    // named, and WriteSheetThumbnail gave a reason.
    if (made == SheetThumbnail::Failed ||
        (made == SheetThumbnail::None && tellNoPicture && !file.empty() && !error.empty()))
        failures.push_back(leftOut.empty() ? error : error + " " + leftOut);
    // A file of that name from an earlier run is not this image's picture: only a written one is referred to.
    return made == SheetThumbnail::Written ? name : wxString();
}

}  // namespace

// Read once per page written.
std::vector<wxString> OtherPagesText(const wxString& pagePath)
{
    std::vector<wxString> pages;
    const wxString folder = FolderOf(pagePath);
    const wxString self = ComparablePath(pagePath);
    // Only regular files are listed. Pages are recognised by their .html or .htm extension in any
    // case, and the page being written is excluded by comparing normalised paths.
    for (const wxString& name : ListFolder(folder, FolderEntryKind::Files))
    {
        const wxString extension = wxFileName(name).GetExt().Lower();
        const wxString path = JoinPath(folder, name);
        std::string bytes;
        // A page that cannot be read is simply left out, so its pictures are not protected by the
        // name check.
        if ((extension == "html" || extension == "htm") && ComparablePath(path) != self &&
            ReadWholeFile(path, bytes, 64 << 20))
            pages.push_back(wxString::FromUTF8(bytes.data(), bytes.size()));
    }
    return pages;
}

wxString FreeThumbnailName(const wxString& name, const std::vector<wxString>& otherPages)
{
    const auto shown = [&](const wxString& candidate) {
        // The candidate is matched in the same quoted, encoded and escaped form that the page's
        // img src uses, so only an actual reference counts as a match.
        const wxString reference = "\"" + HtmlEscape(UrlEncode(candidate)) + "\"";
        return std::any_of(otherPages.begin(), otherPages.end(),
                           [&](const wxString& page) { return page.Contains(reference); });
    };
    wxString candidate = name;
    // Suffixes are always built from the original name, not from the previous candidate. For
    // example, if "html_icon0.jpg" and "html_icon0_2.jpg" are both shown elsewhere, the result is
    // "html_icon0_3.jpg".
    for (int n = 2; shown(candidate); ++n)
        candidate = name.BeforeLast('.') + "_" + FormatCInt(n) + ".jpg";
    return candidate;
}

void MakeContentThumbnails(SheetValues& values, const wxString& setFolder, const wxString& pagePath,
                           std::vector<wxString>& failures)
{
    const wxString pageFolder = PageFolderOf(pagePath);
    // The other pages are read once here and shared by the icon and all three maps.
    const std::vector<wxString> otherPages = OtherPagesText(pagePath);
    // The page itself is written all the same: each failure says which of its cells stays empty.
    if (values.iconPresent)
        values.iconThumbnail =
            Thumbnail(setFolder, values.iconFile, pageFolder,
                      FreeThumbnailName(ContentThumbnailName(values.iconFile, "icon"), otherPages), false, true,
                      failures, nullptr, "The content sheet's icon cell is empty.");
    // These arrays are indexed by the map's position, which follows the SheetMapIndex order.
    const char* const roles[] = {"bg", "env", "ref"};
    const char* const names[] = {"background", "environment", "reflection"};
    for (size_t m = 0; m < values.maps.size(); ++m)
    {
        SheetMap& map = values.maps[m];
        if (map.present)
            map.thumbnail = Thumbnail(setFolder, map.file, pageFolder,
                                      FreeThumbnailName(ContentThumbnailName(map.file, roles[m]), otherPages),
                                      false, true, failures, nullptr,
                                      wxString("The content sheet's ") + names[m] + " cell is empty.");
    }
}

void MakeContactThumbnail(SheetValues& values, const wxString& setFolder, const wxString& pageFolder, int index,
                          const std::vector<wxString>& otherPages, std::vector<wxString>& failures,
                          FileCommit* staged)
{
    // No float fallback restriction applies here and tellNoPicture is false: a missing or
    // non-image icon is not added to `failures`, because WriteContactSheet counts it in
    // iconsLeftOut instead.
    if (values.iconPresent)
        values.iconThumbnail = Thumbnail(setFolder, values.iconFile, pageFolder,
                                         FreeThumbnailName(ContactThumbnailName(index), otherPages), true, false,
                                         failures, staged);
}

ContactSheetWrite WriteContactSheet(const std::vector<CollectionSetFile>& sets, const WritePlace& page,
                                    const wxString& fileNameLine, const SheetProgress& progress)
{
    ContactSheetWrite result;
    // The progress callback gets ints, so the set count is converted to int once here.
    const int total = static_cast<int>(sets.size());
    const wxString pageFolder = PageFolderOf(page.Path());
    // Another contact sheet in the folder keeps the icons it shows: this one takes names of its own.
    const std::vector<wxString> otherPages = OtherPagesText(page.Path());
    // Thumbnails and page go to temporaries and are renamed together at the end: a stopped or failed sheet
    // leaves the old page and the old thumbnails it shows as they were, and no temporary behind.
    FileCommit staged;
    std::vector<SheetValues> values;
    values.reserve(sets.size());
    for (int n = 0; n < total; ++n)
    {
        // Progress is asked before each set with the number already done. A false answer stops the
        // sheet without reaching Commit.
        if (progress && !progress(n, total))
        {
            result.cancelled = true;
            return result;
        }
        const CollectionSetFile& set = sets[static_cast<size_t>(n)];
        values.push_back(ReadSheetValuesFromFile(set.setFile));
        MakeContactThumbnail(values.back(), set.folder, pageFolder, n, otherPages, result.failures, &staged);
        // A named icon with no written thumbnail, whether missing, not a picture, or failed,
        // counts as left out, whatever the reason.
        if (values.back().iconPresent && values.back().iconThumbnail.empty())
            ++result.iconsLeftOut;
        if (!staged.Status())
        {
            // Nothing more can be written. The reason is told once, as the sheet's own failure below, not also
            // as this thumbnail's.
            result.failures.pop_back();
            break;
        }
    }
    // A final call reports all sets done and gives one last chance to cancel before the page is
    // added.
    if (progress && !progress(total, total))
    {
        result.cancelled = true;
        return result;
    }
    // The page text is built from the values read so far. It is added to the same commit as the
    // thumbnails, and `written` records the commit's outcome.
    staged.AddText(page, ContactSheetLines(values, fileNameLine));
    result.written = staged.Commit();
    return result;
}

std::vector<wxString> ContactSheetReport(const ContactSheetWrite& sheet)
{
    std::vector<wxString> lines;
    // A change cut off in the page's folder before, finished or undone as this sheet was written there.
    if (!sheet.written.told.empty())
        lines.push_back(sheet.written.told);
    if (sheet.iconsLeftOut > 0)
        lines.push_back(wxString::Format(sheet.iconsLeftOut == 1
                                             ? "The contact sheet shows no icon for %d set: its icon file is "
                                               "missing, not a picture or could not be reduced."
                                             : "The contact sheet shows no icon for %d sets: their icon files are "
                                               "missing, not pictures or could not be reduced.",
                                         sheet.iconsLeftOut));
    lines.insert(lines.end(), sheet.failures.begin(), sheet.failures.end());
    // The page's own failure is added last. It is skipped after a cancel because nothing was
    // committed then.
    if (!sheet.cancelled && !sheet.written.ok && !sheet.written.message.empty())
        lines.push_back(sheet.written.message);
    return lines;
}

long ContactSheetReportSign(const ContactSheetWrite& sheet)
{
    // The warning sign is used only when the page was written and no thumbnail failed. Icons left
    // out do not change it, and a failed write or any failure gives the error sign.
    return sheet.written.ok && sheet.failures.empty() ? wxICON_WARNING : wxICON_ERROR;
}

namespace {

// Whether a line of the opener's output says that the page is not there.
bool CallsPageMissing(const wxString& line, const wxString& pagePath, const wxString& address)
{
    const wxString name = wxFileName(pagePath).GetFullName();
    // The last segment of the address is also checked, since the opener may name the page by its
    // address rather than by its file name.
    const wxString addressName = address.AfterLast('/');
    // A line that names neither the page nor the address segment is never treated as a complaint
    // about this page.
    if (!(line.Contains(name) || (!addressName.empty() && line.Contains(addressName))))
        return false;
    const wxString lower = line.Lower();
    // The phrases are matched in lower case against the lower-cased line, so "No such file" also
    // matches.
    for (const char* missing : {"does not exist", "doesn't exist", "no such file", "not found", "cannot find"})
        if (lower.Contains(missing))
            return true;
    return false;
}

}  // namespace

wxString SheetNotShownMessage(const wxString& sheet, const wxString& pagePath, const OpenFailure& failure,
                              bool pageExists)
{
    wxString message = "The " + sheet + " was written to\n" + pagePath +
                       "\nNo web browser showed it: open it there by hand.\n\n";
    // An empty opener means no program was found at all, so there is no output to quote.
    if (failure.opener.empty())
        return message + "This desktop has no program set to open web pages.";
    message += "The desktop's opener " + failure.opener + " " + failure.how;
    // The order of checks matters: a missing opener and one that never started each end the
    // message at this point, before any opener output is quoted.
    if (failure.missing)
        return message + ". Install the package xdg-utils to have pages shown from here.";
    if (failure.notStarted)
        return message + ".";
    message += " without showing the page.";
    wxString said;
    // The output is split on newlines with '\0' as the escape character. When the page does exist,
    // lines claiming it is missing are dropped and the rest are rejoined.
    for (const wxString& line : wxSplit(failure.said, '\n', '\0'))
        if (!(pageExists && CallsPageMissing(line, pagePath, failure.target)))
            said += (said.empty() ? "" : "\n") + line;
    if (!said.empty())
        message += "\n\nWhat " + failure.opener + " said:\n" + said;
    return message;
}
