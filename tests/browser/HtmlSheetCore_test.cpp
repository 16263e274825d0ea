// The HTML sheets: the pages byte for byte, the reader's rules, links, and the thumbnails beside a page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <limits>

#include <wx/arrstr.h>

#include "browser/HtmlSheetCore.h"
#include "controls/MessageBox.h"
#include "imaging/ImageFile.h"
#include "platform/Paths.h"
#include "platform/SafeFile.h"
#include "support/OpenWatch.h"
#include "support/TestSupport.h"

namespace {

// Resolves a path under tests/browser, rooted at TESSARO_TEST_SOURCE_DIR, or at the current
// directory when that variable is unset, so the golden files are found wherever the tests run
// from.
wxString SourceFile(const wxString& relative)
{
    const char* root = std::getenv("TESSARO_TEST_SOURCE_DIR");
    return JoinPath(JoinPath(wxString::FromUTF8(root ? root : "."), "tests/browser"), relative);
}

// Compares a page with its golden file; TESSARO_UPDATE_GOLDEN=1 writes the file instead.
void ExpectGolden(const std::vector<wxString>& lines, const char* name)
{
    // The page is compared as the CRLF bytes it would be written with, so line endings and
    // encoding are part of every golden comparison.
    const std::string bytes = CrlfTextBytes(lines);
    const wxString path = SourceFile(wxString("golden/") + name);
    // Only the variable's presence is checked, not its value. The file is written before it is
    // read back, so an update run compares the page with itself and passes.
    if (std::getenv("TESSARO_UPDATE_GOLDEN"))
        WriteFileBytes(path, bytes);
    const std::string golden = ReadFileBytes(path);
    // An empty read, as from a golden file never written, stops the test here with the file's name
    // rather than reporting a long byte difference.
    ASSERT_FALSE(golden.empty()) << name;
    EXPECT_EQ(bytes, golden) << name;
}

// Every text field carries characters HTML must escape (&, <, >, quotes) or non-ASCII letters, and
// the link holds a query ampersand, so the golden pages pin down escaping as well as layout.
SheetValues FullSet()
{
    SheetValues v;
    v.name = wxString::FromUTF8("<b>Café & \"Bar\"</b>");
    v.author = "Ann & Bob";
    v.location = wxString::FromUTF8("Zürich <CH>");
    v.comment = "5 > 3 & \"quoted\" 100%";
    v.link = "https://example.org/?a=1&b=2";
    v.iconFile = "icon.jpg";
    v.iconPresent = true;
    v.iconThumbnail = ContentThumbnailName(v.iconFile, "icon");
    SheetMap& bg = v.maps[SHEET_BACKGROUND];
    // The aggregate follows SheetMap's member order: file name, presence, projection code, then
    // the numeric settings, with the thumbnail name last. The projection code 2 shows as
    // cylindrical, as the table at the end of the reader test shows.
    bg = {"maps/room.hdr", true, 2, 0.25f, -0.5f, 3, 0.0f, 0.0f, ContentThumbnailName("maps/room.hdr", "bg")};
    SheetMap& ev = v.maps[SHEET_ENVIRONMENT];
    ev = {"env.blur.exr", true, 0, 0.0f, 0.125f, 0, 1.5f, 2.2f, ContentThumbnailName("env.blur.exr", "env")};
    SheetMap& ref = v.maps[SHEET_REFLECTION];
    ref = {"", true, 9, 0.0f, 0.0f, 0, 0.0f, 0.0f, ""};  // present with an empty name, an unknown projection
    return v;
}

TEST(HtmlSheet, ContentPageGolden)
{
    // The set's path also holds a non-ASCII letter, so its rendering on the page is fixed by the
    // golden file too.
    ExpectGolden(ContentPageLines(FullSet(), wxString::FromUTF8("/sets/Café/room.vxl")), "content.html");

    // Without icon, link or maps.
    SheetValues bare;
    // Only a name is set, so this page covers the branches that leave out the icon picture, the
    // link anchor and every map table.
    bare.name = "Bare";
    ExpectGolden(ContentPageLines(bare, "/sets/bare/bare.vxl"), "content_bare.html");
}

TEST(HtmlSheet, ContactSheetGolden)
{
    SheetValues a = FullSet();
    // A contact sheet refers to its icons by index-based names, not by the content-page names
    // FullSet gives them.
    a.iconThumbnail = ContactThumbnailName(0);
    // One map is switched off, so the cell shows the background map but not the environment map.
    a.maps[SHEET_ENVIRONMENT].present = false;
    SheetValues b;
    b.name = "No icon";
    // A set with no icon but a light count, so the cell's empty picture cell and its light row
    // both appear in the golden file.
    b.lightCount = 4;
    SheetValues c;
    c.name = "Third";
    c.iconPresent = true;
    c.iconFile = "i.png";
    c.iconThumbnail = ContactThumbnailName(2);
    ExpectGolden(ContactSheetLines({a, b, c}, "/last/image.hdr"), "contact3.html");
    // An empty list with an empty last-image path must still give a complete page, pinned by its
    // own golden file.
    ExpectGolden(ContactSheetLines({}, ""), "contact0.html");
}

TEST(HtmlSheet, LinksAreClickableOnlyForWebAddresses)
{
    struct Case
    {
        const char* link;
        const char* line;
    };
    // Only http, https, mailto and ftp addresses become anchors, and the scheme matches in any
    // letter case. Anything else, including javascript:, file: and a bare host name, is printed as
    // escaped text, so a crafted link can neither run script nor break out of the cell.
    const Case cases[] = {
        {"https://example.org/?a=1&b=2",
         "    <TD><A HREF= \"https://example.org/?a=1&amp;b=2\">https://example.org/?a=1&amp;b=2</A></TD>"},
        {"HTTP://EXAMPLE.ORG", "    <TD><A HREF= \"HTTP://EXAMPLE.ORG\">HTTP://EXAMPLE.ORG</A></TD>"},
        {"mailto:me@example.org", "    <TD><A HREF= \"mailto:me@example.org\">mailto:me@example.org</A></TD>"},
        {"ftp://files.example.org", "    <TD><A HREF= \"ftp://files.example.org\">ftp://files.example.org</A></TD>"},
        {"javascript:alert(1)", "    <TD>javascript:alert(1)</TD>"},
        {"file:///etc/passwd", "    <TD>file:///etc/passwd</TD>"},
        {"www.example.org", "    <TD>www.example.org</TD>"},
        {"\"><script>x</script>", "    <TD>&quot;&gt;&lt;script&gt;x&lt;/script&gt;</TD>"},
    };
    for (const Case& c : cases)
    {
        SheetValues v;
        v.link = c.link;
        std::vector<wxString> lines;
        AppendContentBody(lines, v);
        // With only a link set, the body's layout is fixed, so the link row can be checked by
        // position: its label at index 17, its value at 18.
        ASSERT_GE(lines.size(), 20u);
        EXPECT_EQ(lines[17], "    <TD>Link</TD>") << c.link;
        EXPECT_EQ(lines[18], c.line) << c.link;
    }
}

std::vector<SetFileLine> Lines(const std::vector<wxString>& text)
{
    return ClassifySetFileLines(text);
}

TEST(HtmlSheet, ReaderSkipsTheFirstLineAndTakesTheLastOfEachKey)
{
    // The first line is skipped whatever it holds, and a later key overrides an earlier one. A
    // doubled quote inside a quoted value does not end the value, so the Name inside Comment is
    // not read. A line starting with ';' is ignored.
    SheetValues v = ReadSheetValues(Lines({"Name = \"first line\"", "Name = \"one\"", "Name = \"two\"",
                                           "Comment = \"Name = \"\"trap\"\" and Link = x\"", "; Name = \"comment\"",
                                           "[Sun]", "[Light1]", "[Light2]", "[Light3]", "Link = \"https://a.b\""}));
    EXPECT_EQ(v.name, "two");
    EXPECT_EQ(v.link, "https://a.b");
    // [Sun] and the three [LightN] sections give four lights, as counted from these section
    // headings.
    EXPECT_EQ(v.lightCount, 4);
    EXPECT_FALSE(v.iconPresent);

    // A section whose name merely ends in a digit, such as [Plate1], is not counted as a light.
    v = ReadSheetValues(Lines({"[Header]", "Name = \"x\"", "[Plate1]"}));
    EXPECT_EQ(v.lightCount, 0);
    std::vector<wxString> cell;
    AppendContactCell(cell, v);
    // Even with no lights the cell keeps its last row's <TR> and </TR>, so every cell has the same
    // number of lines.
    EXPECT_EQ(cell.size(), 23u) << "no light row, but its <TR> and </TR>";
    EXPECT_EQ(cell[cell.size() - 2], "  <TR>");
    EXPECT_EQ(cell.back(), "  </TR>");

    // A map counts as present once its file key is read, even with an empty name, while a section
    // holding only REFmap stays absent. Numbers are cut toward zero when an integer is wanted (3.9
    // gives 3, -2.7 gives -2), and text that is not a number reads as 0.
    v = ReadSheetValues(Lines({"[Header]", "[Background]", "BGfile = \"\"", "BGmap = 0", "BGu = 0.5",
                               "[Enviroment]", "EVfile = \"e.hdr\"", "EVmap = 3.9", "EVheight = -2.7",
                               "EVmulti = 1.25", "EVgamma = x", "[Reflection]", "REFmap = 5"}));
    EXPECT_TRUE(v.maps[SHEET_BACKGROUND].present);
    EXPECT_EQ(v.maps[SHEET_BACKGROUND].file, "");
    EXPECT_EQ(v.maps[SHEET_BACKGROUND].projection, 0);
    EXPECT_EQ(v.maps[SHEET_BACKGROUND].shiftU, 0.5f);
    EXPECT_EQ(v.maps[SHEET_ENVIRONMENT].projection, 3);
    EXPECT_EQ(v.maps[SHEET_ENVIRONMENT].height, -2);
    EXPECT_EQ(v.maps[SHEET_ENVIRONMENT].multiply, 1.25f);
    EXPECT_EQ(v.maps[SHEET_ENVIRONMENT].gamma, 0.0f);
    EXPECT_FALSE(v.maps[SHEET_REFLECTION].present);
    std::vector<wxString> page;
    AppendContentBody(page, v);
    // The background table is written with an empty picture cell (no image with an empty source) and file cell,
    // and code 0 reads as spherical.
    EXPECT_NE(std::find(page.begin(), page.end(), "<p><FONT size=3>Background</FONT></p>"), page.end());
    EXPECT_NE(std::find(page.begin(), page.end(), "    <TD id=\"\" width=125 rowSpan=7 border=\"0\">&nbsp;</TD>"),
              page.end());
    for (const wxString& line : page)
        EXPECT_FALSE(line.Contains("<img")) << line;
    EXPECT_NE(std::find(page.begin(), page.end(), "    <TD>spherical</TD>"), page.end());
    EXPECT_EQ(std::find(page.begin(), page.end(), "<p><FONT size=3>Reflection</FONT></p>"), page.end());

    // Codes below 2, including negatives, all read as spherical, and 8 reads as unknown.
    const int codes[] = {-3, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    const char* names[] = {"spherical", "spherical", "spherical", "cylindrical", "angular map", "rectangular",
                           "cubic strip", "cubic horizontal cross", "cubic vertical cross", "unknown"};
    for (size_t i = 0; i < std::size(codes); ++i)
        EXPECT_EQ(ProjectionCell(codes[i]), wxString("    <TD>") + names[i] + "</TD>");
}

// Writes an image in a format to a file.
void WriteImage(FIBITMAP* image, FREE_IMAGE_FORMAT format, const wxString& path)
{
    // The image is encoded into a FreeImage memory stream first, so the file is written in one
    // call through the project's own file writer.
    FIMEMORY* memory = FreeImage_OpenMemory();
    ASSERT_TRUE(FreeImage_SaveToMemory(format, image, memory, 0));
    BYTE* data = nullptr;
    DWORD size = 0;
    // The acquired pointer refers to the stream's own buffer and is valid only until the stream is
    // closed, so the bytes are copied into a string before the close below.
    FreeImage_AcquireMemory(memory, &data, &size);
    WriteFileBytes(path, std::string(reinterpret_cast<char*>(data), size));
    FreeImage_CloseMemory(memory);
}

// Fills only the pixel bytes of each row (width * bpp / 8 of them, so 900 for a 300-pixel 24-bit
// row) with a ramp repeating every 50 bytes. The picture is not flat, and its JPEG and PNG files
// decode to real content.
FreeImagePtr ByteImage(int width, int height, int bpp)
{
    FreeImagePtr image(FreeImage_Allocate(width, height, bpp));
    for (int y = 0; y < height; ++y)
    {
        BYTE* row = FreeImage_GetScanLine(image.get(), y);
        // For a 32-bit image this byte loop also sets the alpha bytes, so the PNG holds a partly
        // transparent picture.
        for (int x = 0; x < width * bpp / 8; ++x)
            row[x] = static_cast<BYTE>(100 + x % 50);
    }
    return image;
}

// The library's thumbnail tone-maps a float picture over all its pixels: a NaN or infinite pixel must weigh as
// a black one, not turn the whole thumbnail black or white.
TEST(HtmlSheet, NonFinitePixelsWeighAsBlackInAFloatThumbnail)
{
    // Three pixels carry the test values: NaN at (3,4), +inf at (100,50) and -inf in red and blue
    // at the last pixel (199,99). Every other pixel follows a ramp that spans the tone range.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    TempFolder folder;
    // The same generator makes both pictures, so they differ only in those three pixels.
    const auto picture = [](float a, float b, float c) {
        return MakeFloatImage(200, 100, [=](int x, int y) {
            if (x == 3 && y == 4)
                return FloatPixel{a, a, a};
            if (x == 100 && y == 50)
                return FloatPixel{b, b, b};
            if (x == 199 && y == 99)
                return FloatPixel{c, 0.5f, c};
            return FloatPixel{x / 50.0f, 0.5f, y / 100.0f};
        });
    };
    WriteImage(picture(nan, inf, -inf).get(), FIF_PFM, folder.File("damaged.pfm"));
    WriteImage(picture(0, 0, 0).get(), FIF_PFM, folder.File("zeroed.pfm"));
    ASSERT_EQ(WriteSheetThumbnail(folder.File("damaged.pfm"), folder.File("damaged.jpg"), false, nullptr),
              SheetThumbnail::Written);
    ASSERT_EQ(WriteSheetThumbnail(folder.File("zeroed.pfm"), folder.File("zeroed.jpg"), false, nullptr),
              SheetThumbnail::Written);
    // Byte-equal JPEGs show that the non-finite pixels produced exactly what zero pixels produce,
    // both in the pixels themselves and in the exposure chosen for the whole picture.
    EXPECT_TRUE(ReadFileBytes(folder.File("damaged.jpg")) == ReadFileBytes(folder.File("zeroed.jpg")));
}

// A JPEG, a 32-bit PNG, a 16-bit-per-channel PNG and two float HDR files must each become a
// readable 24-bit JPEG whose longest side is 128. The 8-by-4 HDR stays 8, so small pictures are
// not enlarged.
TEST(HtmlSheet, ThumbnailsAreReadable24BitJpegsBesideThePage)
{
    TempFolder folder;
    const wxString set = folder.File("set");
    MakeFolders(JoinPath(set, "maps"));
    WriteImage(ByteImage(300, 150, 24).get(), FIF_JPEG, JoinPath(set, "icon.jpg"));
    WriteImage(ByteImage(200, 200, 32).get(), FIF_PNG, JoinPath(set, "rgba.png"));
    WriteImage(MakeFloatImage(8, 4, [](int, int) { return FloatPixel{0.5f, 0.2f, 2.0f}; }).get(), FIF_HDR,
               JoinPath(set, "icon.hdr"));
    WriteImage(MakeFloatImage(1024, 512, [](int x, int) { return FloatPixel{x / 512.0f, 0.5f, 0.1f}; }).get(),
               FIF_HDR, JoinPath(set, "maps/room.hdr"));
    WriteFileBytes(JoinPath(set, "notes.jpg"), "not a picture");
    // The 16-bit image is allocated and saved as it comes, with no pixel data written. The case
    // checks only that the deep format is converted down to 24 bits.
    FreeImagePtr deep(FreeImage_AllocateT(FIT_RGB16, 256, 64));
    WriteImage(deep.get(), FIF_PNG, JoinPath(set, "deep.png"));  // 16 bits per channel

    struct Case
    {
        const char* file;
        int longest;
    };
    const Case cases[] = {
        {"icon.jpg", 128}, {"rgba.png", 128}, {"deep.png", 128}, {"icon.hdr", 8}, {"maps/room.hdr", 128}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        // Every case writes to the same target, so each iteration also checks that an existing
        // thumbnail is overwritten.
        const wxString target = folder.File("thumb.jpg");
        wxString error;
        EXPECT_EQ(WriteSheetThumbnail(JoinPath(set, c.file), target, false, &error), SheetThumbnail::Written)
            << error;
        FreeImagePtr thumb = LoadImageFile(target);
        ASSERT_TRUE(thumb);
        EXPECT_EQ(DetectImageFileType(target), FIF_JPEG);
        EXPECT_EQ(FreeImage_GetBPP(thumb.get()), 24u);
        EXPECT_EQ(static_cast<int>(std::max(FreeImage_GetWidth(thumb.get()), FreeImage_GetHeight(thumb.get()))),
                  c.longest);
    }
    // A file with a picture's extension but no picture data, a missing file and a folder all give
    // None rather than a written thumbnail.
    EXPECT_EQ(WriteSheetThumbnail(JoinPath(set, "notes.jpg"), folder.File("n.jpg"), false, nullptr),
              SheetThumbnail::None);
    EXPECT_EQ(WriteSheetThumbnail(JoinPath(set, "missing.jpg"), folder.File("n.jpg"), false, nullptr),
              SheetThumbnail::None);
    EXPECT_EQ(WriteSheetThumbnail(set, folder.File("n.jpg"), false, nullptr), SheetThumbnail::None);

    // A content page's thumbnails carry their role, so an icon and a map of one stem do not collide, and they
    // are written into the page's own folder, even one whose name holds the page's name.
    const wxString pageFolder = JoinPath(folder.Path(), "index.html.d");
    MakeFolders(pageFolder);
    const wxString page = JoinPath(pageFolder, "index.html");
    // The page's folder is taken from the last path separator, so the ".html.d" folder name is
    // kept whole, with a trailing slash.
    EXPECT_EQ(PageFolderOf(page), pageFolder + "/");
    SheetValues v;
    v.iconPresent = true;
    v.iconFile = "icon.jpg";
    v.maps[SHEET_BACKGROUND].present = true;
    v.maps[SHEET_BACKGROUND].file = "icon.hdr";
    v.maps[SHEET_ENVIRONMENT].present = true;
    v.maps[SHEET_ENVIRONMENT].file = "maps/room.hdr";
    v.maps[SHEET_REFLECTION].present = true;
    v.maps[SHEET_REFLECTION].file = "missing.exr";
    std::vector<wxString> failures;
    MakeContentThumbnails(v, set, page, failures);
    // A failure to make one map's thumbnail does not stop the others: the icon and two maps are
    // still made, and the one failure names the missing file.
    ASSERT_EQ(failures.size(), 1u);  // the missing reflection map, told; the others were made
    EXPECT_TRUE(failures[0].Contains("missing.exr")) << failures[0];
    failures.clear();
    // Content thumbnails are named html_<stem>_<role>.jpg, where the stem is the file name without
    // folders and cut at its first dot. So the icon and the background map, both from files with
    // stem "icon", differ only by role.
    EXPECT_EQ(v.iconThumbnail, "html_icon_icon.jpg");
    EXPECT_EQ(v.maps[SHEET_BACKGROUND].thumbnail, "html_icon_bg.jpg");
    EXPECT_EQ(v.maps[SHEET_ENVIRONMENT].thumbnail, "html_room_env.jpg");
    EXPECT_EQ(v.maps[SHEET_REFLECTION].thumbnail, "");
    for (const char* name : {"html_icon_icon.jpg", "html_icon_bg.jpg", "html_room_env.jpg"})
        EXPECT_TRUE(IsRegularFile(JoinPath(pageFolder, name))) << name;
    EXPECT_FALSE(IsRegularFile(JoinPath(set, "maps/html_room_env.jpg")));
    // "my.env.hdr" is cut at its first dot, giving the stem "my", and the role "env" follows:
    // html_my_env.jpg.
    EXPECT_EQ(ContentThumbnailName("my.env.hdr", "env"), "html_my_env.jpg");

    // A thumbnail that cannot be written is reported and not referred to: the page shows no broken picture.
    MakeFolders(JoinPath(pageFolder, "html_icon3.jpg"));  // a folder where the file should go
    SheetValues icon;
    icon.iconPresent = true;
    icon.iconFile = "rgba.png";
    icon.name = "Broken";
    // Contact thumbnails are named html_icon<index>.jpg, so index 3 aims at the folder made above,
    // and the write fails.
    MakeContactThumbnail(icon, set, PageFolderOf(page), 3, {}, failures);
    EXPECT_EQ(icon.iconThumbnail, "");
    EXPECT_EQ(failures.size(), 1u);
    for (const wxString& line : ContactSheetLines({icon}, "sheet.html"))
        EXPECT_FALSE(line.Contains("<img")) << line;
}

// A picture the sheet shows none of is told with the loader's own reason, one line naming the file whole, as the
// editor tells it of the same file.
TEST(HtmlSheet, APictureLeftOutIsToldWithItsReason)
{
    TempFolder folder;
    const wxString set = folder.File("set");
    MakeFolders(set);
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(EncodeImage(MakeFloatImage(64, 16, [](int x, int) { return FloatPixel{x / 64.0f, 0.5f, 0.1f}; })
                                .get(),
                            FIF_HDR, bytes));
    // A valid HDR file with its last byte removed, which the loader reports as incomplete rather
    // than as unreadable.
    WriteFileBytes(JoinPath(set, "cut.hdr"), std::string(bytes.begin(), bytes.end() - 1));
    SheetValues v;
    v.iconPresent = true;
    v.iconFile = "gone.png";
    // Only the file name and the presence flag matter here; the remaining settings are zero and
    // the thumbnail name is empty.
    v.maps[SHEET_BACKGROUND] = {"cut.hdr", true, 0, 0.0f, 0.0f, 0, 0.0f, 0.0f, ""};
    std::vector<wxString> failures;
    MakeContentThumbnails(v, set, folder.File("page.html"), failures);
    struct Case
    {
        const char* file;
        const char* reason;
        const char* leftOut;  // what the page shows instead, said after the reason
    };
    const Case cases[] = {
        {"gone.png", "the file cannot be opened (no such file or directory)",
         "The content sheet's icon cell is empty."},
        {"cut.hdr", "the file is incomplete", "The content sheet's background cell is empty."}};
    // Failures are reported in order, the icon before the background map, so they can be checked
    // by index.
    ASSERT_EQ(failures.size(), std::size(cases));
    for (size_t n = 0; n < std::size(cases); ++n)
    {
        EXPECT_TRUE(failures[n].Contains("\"" + JoinPath(set, cases[n].file) + "\"")) << failures[n];
        EXPECT_TRUE(failures[n].Contains(cases[n].reason)) << failures[n];
        // Each failure is one line: the full quoted path, the loader's reason, then what the page
        // shows instead.
        EXPECT_TRUE(failures[n].EndsWith(cases[n].leftOut)) << failures[n];
        EXPECT_FALSE(failures[n].Contains("\n")) << failures[n];
    }
    EXPECT_EQ(v.iconThumbnail, "");
    EXPECT_EQ(v.maps[SHEET_BACKGROUND].thumbnail, "");

    // The contact sheet's icon goes the same way: a cut one is told with its reason.
    SheetValues cell;
    cell.iconPresent = true;
    cell.iconFile = "cut.hdr";
    failures.clear();
    MakeContactThumbnail(cell, set, PageFolderOf(folder.File("index.html")), 0, {}, failures);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_TRUE(failures[0].Contains("\"" + JoinPath(set, "cut.hdr") + "\": the file is incomplete")) << failures[0];
}

// A collection of damaged sets gives one failure a set; the browser's box shows them bounded so its OK stays on
// the screen.
TEST(HtmlSheet, AFailureListIsBoundedAndCountsTheRest)
{
    // 61 failures are more than the box shows. With kMessageRows lines of room, 19 failures are
    // kept and the last line counts the other 42 (19 + 42 = 61), so kMessageRows is 20.
    std::vector<wxString> failures;
    for (int n = 1; n <= 61; ++n)
        failures.push_back(wxString::Format("Could not read the image \"set%d/icon.jpg\".", n));
    // The escape character '\0' turns escaping off in both wxJoin and wxSplit, so the lines pass
    // through unchanged.
    const wxString message = BoundedMessage(wxJoin(wxArrayString(failures.size(), failures.data()), '\n', '\0'));
    const wxArrayString lines = wxSplit(message, '\n', '\0');
    ASSERT_EQ(lines.size(), static_cast<size_t>(kMessageRows));
    EXPECT_EQ(lines[0], failures[0]);
    EXPECT_EQ(lines[kMessageRows - 2], failures[kMessageRows - 2]);
    EXPECT_EQ(lines[kMessageRows - 1], wxString::FromUTF8("\u2026 and 42 more"));
}

TEST(HtmlSheet, SourcesAndLinksArePercentEncoded)
{
    struct Case
    {
        const char* text;
        const char* encoded;
    };
    // File names keep only letters, digits and - _ . ~. Every other byte, including each byte of a
    // UTF-8 letter, becomes %XX in upper-case hex.
    const Case names[] = {
        {"html_ic#1_icon.jpg", "html_ic%231_icon.jpg"},
        {"a?b%c d.jpg", "a%3Fb%25c%20d.jpg"},
        {"\"q\"&<x>.jpg", "%22q%22%26%3Cx%3E.jpg"},
        {"Gr\xc3\xbcn-_.~.jpg", "Gr%C3%BCn-_.~.jpg"},
    };
    for (const Case& c : names)
        EXPECT_EQ(UrlEncode(wxString::FromUTF8(c.text)), c.encoded) << c.text;

    // Links keep their structure characters (: / ? & = # @) and any well-formed %XX escape, but a
    // '%' not followed by two hex digits becomes %25. Spaces, quotes, '<' and non-ASCII bytes are
    // encoded.
    const Case links[] = {
        {"http://example.org/a b?q=1&r=\"2\"#top", "http://example.org/a%20b?q=1&r=%222%22#top"},
        {"https://example.org/%C3%BC/100%", "https://example.org/%C3%BC/100%25"},
        {"mailto:me@example.org", "mailto:me@example.org"},
        {"http://example.org/\xc3\xbc<", "http://example.org/%C3%BC%3C"},
    };
    for (const Case& c : links)
        EXPECT_EQ(UrlEncodeLink(wxString::FromUTF8(c.text)), c.encoded) << c.text;
}

TEST(HtmlSheet, AnIconWithAHashInItsNameIsReferredToByItsEncodedName)
{
    TempFolder folder;
    const wxString set = folder.File("set");
    const wxString pageFolder = folder.File("page");
    MakeFolders(set);
    MakeFolders(pageFolder);
    // The thumbnails are stored on disk under the raw names, with '#' and '?' in them. Only the
    // references in the page are encoded.
    WriteImage(ByteImage(64, 32, 24).get(), FIF_JPEG, JoinPath(set, "ic#1.jpg"));
    WriteImage(ByteImage(64, 32, 24).get(), FIF_JPEG, JoinPath(set, "bg?1.jpg"));
    SheetValues v = ReadSheetValues(Lines({"[Header]", "ICOfile = \"ic#1.jpg\"", "Name = \"A & B\"",
                                           "Link = \"http://example.org/a&b\"", "[Background]",
                                           "BGfile = \"bg?1.jpg\""}));
    std::vector<wxString> failures;
    MakeContentThumbnails(v, set, JoinPath(pageFolder, "a.html"), failures);
    EXPECT_TRUE(failures.empty());
    // The files in the page folder keep the raw characters, so the encoded src on the page leads
    // back to exactly these names.
    EXPECT_TRUE(IsRegularFile(JoinPath(pageFolder, "html_ic#1_icon.jpg")));
    EXPECT_TRUE(IsRegularFile(JoinPath(pageFolder, "html_bg?1_bg.jpg")));
    const std::vector<wxString> page = ContentPageLines(v, JoinPath(set, "a.vxl"));
    const auto has = [&](const wxString& text) {
        return std::any_of(page.begin(), page.end(), [&](const wxString& line) { return line.Contains(text); });
    };
    // The icon's src and the background's src are written with different spacing around '=', so
    // each expected line carries its own form.
    EXPECT_TRUE(has("<img src=\"html_ic%231_icon.jpg\">"));
    EXPECT_TRUE(has("<img src =\"html_bg%3F1_bg.jpg\">"));
    EXPECT_TRUE(has("<A HREF= \"http://example.org/a&amp;b\">http://example.org/a&amp;b</A>"));
    EXPECT_FALSE(has("ic#1_icon"));

    std::vector<SheetValues> sets{v};
    MakeContactThumbnail(sets[0], set, pageFolder + "/", 0, {}, failures);
    const std::vector<wxString> sheet = ContactSheetLines(sets, "sheet.html");
    // A contact cell names its icon by index only, so the '#' in the set's icon name never reaches
    // the contact sheet.
    EXPECT_NE(std::find(sheet.begin(), sheet.end(), "    <TD id=\"\" width=125 rowSpan=5 border=\"0\"><img src=\"html_icon0.jpg\"></TD>"),
              sheet.end());
}

// Three sets with icons; the page folder holds an older sheet of them.
struct ContactSheetFixture
{
    // Members are initialized before this body runs, and folder is declared first, so pageFolder
    // and page already hold paths inside the temporary folder here.
    ContactSheetFixture()
    {
        for (int n = 0; n < 3; ++n)
        {
            const wxString set = folder.File(wxString::Format("sets/s%d", n));
            MakeFolders(set);
            WriteImage(ByteImage(64, 32, 24).get(), FIF_JPEG, JoinPath(set, "icon.jpg"));
            // A minimal set file with CRLF lines naming the icon and a distinct name for each set,
            // so the sheet can be checked for each set's own text.
            WriteFileBytes(JoinPath(set, "s.vxl"),
                           "[Header]\r\nICOfile = \"icon.jpg\"\r\nName = \"Set " + std::to_string(n) + "\"\r\n");
            sets.push_back({set, JoinPath(set, "s.vxl")});
        }
        // The old sheet and the old first thumbnail are planted so that each test can tell whether
        // they were replaced or kept.
        MakeFolders(pageFolder);
        WriteFileBytes(page, "the old sheet");
        WriteFileBytes(JoinPath(pageFolder, "html_icon0.jpg"), "the old thumbnail");
    }
    TempFolder folder;
    wxString pageFolder = folder.File("pages");
    wxString page = JoinPath(pageFolder, "index.html");
    std::vector<CollectionSetFile> sets;
};

TEST(HtmlSheet, AStoppedContactSheetLeavesTheOldSheetAndNoTemporary)
{
    // Stopped before the first set, in the middle, and after the last set's thumbnail.
    for (const int stopAt : {0, 2, 3})
    {
        SCOPED_TRACE(stopAt);
        ContactSheetFixture fixture;
        std::vector<std::pair<int, int>> told;
        // The progress callback gets (done, total) and returns whether to go on. Returning false
        // for done == stopAt stops at once, before the page or any thumbnail replaces the old
        // ones.
        const ContactSheetWrite sheet =
            WriteContactSheet(fixture.sets, fixture.page, "", [&](int done, int total) {
                told.emplace_back(done, total);
                return done < stopAt;
            });
        EXPECT_TRUE(sheet.cancelled);
        EXPECT_FALSE(sheet.written.ok);
        // The callback is called with done starting at 0, so stopping at 0 stops before the first
        // set. Stopping at 3 stops after the last thumbnail but before the page is written.
        EXPECT_EQ(told.back(), std::make_pair(stopAt, 3));
        EXPECT_EQ(ReadFileBytes(fixture.page), "the old sheet");
        EXPECT_EQ(ReadFileBytes(JoinPath(fixture.pageFolder, "html_icon0.jpg")), "the old thumbnail");
        // The folder holds exactly the two planted files afterwards, so no temporary page or
        // thumbnail survives a stop.
        EXPECT_EQ(NamesIn(fixture.pageFolder), (std::vector<std::string>{"html_icon0.jpg", "index.html"}));
    }
}

TEST(HtmlSheet, AContactSheetReplacesThePageAndItsThumbnailsTogether)
{
    ContactSheetFixture fixture;
    std::vector<int> told;
    // The callback is called once before the first set and once after each set, giving 0, 1, 2 and
    // 3 for three sets.
    const ContactSheetWrite sheet = WriteContactSheet(fixture.sets, fixture.page, "last.hdr", [&](int done, int) {
        told.push_back(done);
        return true;
    });
    ASSERT_TRUE(sheet.written.ok) << sheet.written.message;
    EXPECT_FALSE(sheet.cancelled);
    EXPECT_TRUE(sheet.failures.empty());
    // Every call is expected with done counted up by one each time, including the opening 0.
    EXPECT_EQ(told, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(NamesIn(fixture.pageFolder),
              (std::vector<std::string>{"html_icon0.jpg", "html_icon1.jpg", "html_icon2.jpg", "index.html"}));
    EXPECT_TRUE(LoadImageFile(JoinPath(fixture.pageFolder, "html_icon0.jpg")));
    const std::string bytes = ReadFileBytes(fixture.page);
    EXPECT_NE(bytes.find("<b>Set 2</b>"), std::string::npos);
    EXPECT_NE(bytes.find("<img src=\"html_icon1.jpg\">"), std::string::npos);

    // A page that cannot be written takes its thumbnails with it: the old ones stay, no new one is left.
    ContactSheetFixture blocked;
    const wxString folderInTheWay = JoinPath(blocked.pageFolder, "sheet.html");
    MakeFolders(folderInTheWay);
    // A folder at the page's own path makes the page write fail. Called without a callback, the
    // write still goes through all the sets.
    const ContactSheetWrite failed = WriteContactSheet(blocked.sets, folderInTheWay, "");
    EXPECT_FALSE(failed.written.ok);
    EXPECT_TRUE(failed.written.message.Contains("sheet.html")) << failed.written.message;
    EXPECT_EQ(ReadFileBytes(JoinPath(blocked.pageFolder, "html_icon0.jpg")), "the old thumbnail");
    // The planted old thumbnail keeps its bytes and no html_icon1 or html_icon2 is left, so
    // thumbnails are only put in place together with the page.
    EXPECT_EQ(NamesIn(blocked.pageFolder),
              (std::vector<std::string>{"html_icon0.jpg", "index.html", "sheet.html"}));
}

TEST(HtmlSheet, TwoContentPagesInOneFolderKeepTheirOwnPictures)
{
    // Two sets whose pictures share names, their pages written into one folder; then the first page again.
    TempFolder folder;
    const wxString pages = folder.File("pages");
    MakeFolders(pages);
    const wxString sets[] = {folder.File("alps"), folder.File("beach")};
    const int widths[] = {64, 96};
    for (int n = 0; n < 2; ++n)
    {
        MakeFolders(sets[n]);
        WriteImage(ByteImage(widths[n], 32, 24).get(), FIF_JPEG, JoinPath(sets[n], "icon.jpg"));
        WriteImage(ByteImage(widths[n], widths[n] / 2, 24).get(), FIF_JPEG, JoinPath(sets[n], "bg.jpg"));
    }
    // A thumbnail name no page in the folder refers to is free to take: alps overwrites this stray
    // file rather than choosing a new name.
    WriteFileBytes(JoinPath(pages, "html_bg_bg.jpg"), "left by a page since deleted");
    // Each call reads the same set text, so both sets name icon.jpg and bg.jpg and their thumbnail
    // names collide unless the writer keeps them apart.
    const auto writePage = [&](int n, const wxString& page) {
        SheetValues v = ReadSheetValues(Lines({"[Header]", "ICOfile = \"icon.jpg\"", "[Background]",
                                               "BGfile = \"bg.jpg\""}));
        std::vector<wxString> failures;
        MakeContentThumbnails(v, sets[n], page, failures);
        EXPECT_TRUE(failures.empty());
        EXPECT_TRUE(WriteTextFileCrlf(page, ContentPageLines(v, JoinPath(sets[n], "s.vxl"))).ok);
        return v;
    };
    const wxString alpsPage = JoinPath(pages, "alps.html");
    const wxString beachPage = JoinPath(pages, "beach.html");
    const SheetValues alps = writePage(0, alpsPage);
    EXPECT_EQ(alps.iconThumbnail, "html_icon_icon.jpg");
    // The stray file at html_bg_bg.jpg is taken over, since no page shows it.
    EXPECT_EQ(alps.maps[SHEET_BACKGROUND].thumbnail, "html_bg_bg.jpg") << "no page shows the file that was there";
    const SheetValues beach = writePage(1, beachPage);
    // The second page gets names with _2 added before the extension, because the first page's
    // thumbnails already use the plain names.
    EXPECT_EQ(beach.iconThumbnail, "html_icon_icon_2.jpg");
    EXPECT_EQ(beach.maps[SHEET_BACKGROUND].thumbnail, "html_bg_bg_2.jpg");
    // Written again, a page keeps its names and the other page's pictures stay.
    const SheetValues again = writePage(0, alpsPage);
    EXPECT_EQ(again.iconThumbnail, "html_icon_icon.jpg");

    const auto width = [&](const char* name) {
        FreeImagePtr image = LoadImageFile(JoinPath(pages, name));
        return image ? static_cast<int>(FreeImage_GetWidth(image.get())) : 0;
    };
    // The widths, 64 for alps and 96 for beach, show which set each thumbnail was made from, so
    // the check proves no page's pictures were overwritten by the other's.
    EXPECT_EQ(width("html_icon_icon.jpg"), 64);
    EXPECT_EQ(width("html_icon_icon_2.jpg"), 96);
    EXPECT_EQ(width("html_bg_bg.jpg"), 64);
    EXPECT_EQ(width("html_bg_bg_2.jpg"), 96);
    EXPECT_NE(ReadFileBytes(beachPage).find("<img src=\"html_icon_icon_2.jpg\">"), std::string::npos);
}

// The width of the picture at `path`, 0 when it is none.
int PictureWidth(const wxString& path)
{
    // Yields 0 both for a missing file and for one that does not load as a picture.
    FreeImagePtr image = LoadImageFile(path);
    return image ? static_cast<int>(FreeImage_GetWidth(image.get())) : 0;
}

TEST(HtmlSheet, TwoContactSheetsInOneFolderKeepTheirOwnIcons)
{
    // A second collection whose icons are wider, its sheet written beside the first one's.
    ContactSheetFixture fixture;
    std::vector<CollectionSetFile> others;
    for (int n = 0; n < 2; ++n)
    {
        const wxString set = fixture.folder.File(wxString::Format("others/t%d", n));
        MakeFolders(set);
        WriteImage(ByteImage(96, 32, 24).get(), FIF_JPEG, JoinPath(set, "icon.jpg"));
        WriteFileBytes(JoinPath(set, "t.vxl"), "[Header]\r\nICOfile = \"icon.jpg\"\r\n");
        others.push_back({set, JoinPath(set, "t.vxl")});
    }
    const wxString otherPage = JoinPath(fixture.pageFolder, "others.html");
    ASSERT_TRUE(WriteContactSheet(fixture.sets, fixture.page, "").written.ok);
    ASSERT_TRUE(WriteContactSheet(others, otherPage, "").written.ok);
    EXPECT_NE(ReadFileBytes(otherPage).find("<img src=\"html_icon0_2.jpg\">"), std::string::npos);
    EXPECT_NE(ReadFileBytes(otherPage).find("<img src=\"html_icon1_2.jpg\">"), std::string::npos);
    // Written again, the first sheet keeps its names and leaves the other's icons alone.
    ASSERT_TRUE(WriteContactSheet(fixture.sets, fixture.page, "").written.ok);
    EXPECT_NE(ReadFileBytes(fixture.page).find("<img src=\"html_icon0.jpg\">"), std::string::npos);
    for (const char* name : {"html_icon0.jpg", "html_icon1.jpg", "html_icon2.jpg"})
        EXPECT_EQ(PictureWidth(JoinPath(fixture.pageFolder, name)), 64) << name;
    for (const char* name : {"html_icon0_2.jpg", "html_icon1_2.jpg"})
        EXPECT_EQ(PictureWidth(JoinPath(fixture.pageFolder, name)), 96) << name;
}

// A received folder may hold links at the names a sheet gives its thumbnails. Those are names the sheet makes up,
// not files the user chose: the link is replaced and the file it led to outside keeps its bytes, also when the
// page itself is a link the user chose to write through.
TEST(HtmlSheet, ThumbnailsNeverWriteThroughALinkLeadingOutOfThePagesFolder)
{
    // Symbolic links stand at the thumbnail names in the set folder, at the contact icon name and
    // at the page in the collection folder. Each target is relative to the link's own folder: two
    // levels up from coll/q, one level up from coll.
    TempFolder root;
    const wxString collection = root.File("coll");
    const wxString set = JoinPath(collection, "q");
    const wxString outside = root.File("outside");
    for (const wxString& made : {set, outside})
        MakeFolders(made);
    WriteImage(ByteImage(64, 32, 24).get(), FIF_JPEG, JoinPath(set, "v.jpg"));
    WriteImage(ByteImage(64, 32, 24).get(), FIF_JPEG, JoinPath(set, "bg.jpg"));
    WriteFileBytes(JoinPath(set, "q.vxl"),
                   "[Header]\r\nICOfile = \"v.jpg\"\r\n[Background]\r\nBGfile = \"bg.jpg\"\r\n");
    for (const char* name : {"v_icon.txt", "bg_bg.txt", "c_icon.txt", "index.html"})
        WriteFileBytes(JoinPath(outside, name), std::string("the user's own ") + name);
    const auto link = [](const char* target, const wxString& at) {
        std::filesystem::create_symlink(target, std::string(at.utf8_str()));
    };
    link("../../outside/v_icon.txt", JoinPath(set, "html_v_icon.jpg"));
    link("../../outside/bg_bg.txt", JoinPath(set, "html_bg_bg.jpg"));
    link("../outside/c_icon.txt", JoinPath(collection, "html_icon0.jpg"));
    link("../outside/index.html", JoinPath(collection, "index.html"));
    // A snapshot of every file outside, to prove afterwards that only the page chosen through a
    // link changed.
    const auto before = FolderContents(outside);

    // The content sheet into the set's own folder, the contact sheet (its page chosen through a link) into the
    // collection folder.
    SheetValues values = ReadSheetValuesFromFile(JoinPath(set, "q.vxl"));
    std::vector<wxString> failures;
    MakeContentThumbnails(values, set, JoinPath(set, "q.html"), failures);
    EXPECT_TRUE(failures.empty());
    const ContactSheetWrite sheet =
        WriteContactSheet({{set, JoinPath(set, "q.vxl")}}, ChosenByUser(JoinPath(collection, "index.html")), "");
    ASSERT_TRUE(sheet.written.ok) << sheet.written.message;

    auto after = FolderContents(outside);
    EXPECT_NE(after[JoinPath(outside, "index.html")].find("<HTML>"), std::string::npos) << "the page chosen";
    // The chosen page is expected to change, so its old bytes are put back, and the comparison
    // then covers every other file outside.
    after[JoinPath(outside, "index.html")] = before.at(JoinPath(outside, "index.html"));
    EXPECT_EQ(after, before);
    for (const wxString& thumbnail : {JoinPath(set, "html_v_icon.jpg"), JoinPath(set, "html_bg_bg.jpg"),
                                      JoinPath(collection, "html_icon0.jpg")})
    {
        EXPECT_FALSE(std::filesystem::is_symlink(std::string(thumbnail.utf8_str()))) << thumbnail;
        // Each thumbnail name now holds a regular 64-pixel picture rather than a link, so the link
        // itself was replaced instead of being written through.
        EXPECT_EQ(PictureWidth(thumbnail), 64) << thumbnail;
    }
}

// A content or contact sheet writes a thumbnail of each picture a set names into the sheet's folder: a name that
// leads out of the set's folder is neither read nor copied there, and the page shows no picture for it.
TEST(HtmlSheet, NamesLeadingOutOfTheSetFolderAreNotCopiedIntoTheSheet)
{
    // Four names: a relative escape, a path that leaves the set folder and comes back
    // (sub/../bg.jpg, which is accepted), an absolute path, and an absolute path behind a long run
    // of "..".
    TempFolder folder;
    const wxString set = folder.File("set");
    const wxString outside = folder.File("outside");
    const wxString pages = folder.File("pages");
    for (const wxString& made : {set, outside, pages})
        MakeFolders(made);
    WriteImage(ByteImage(64, 32, 24).get(), FIF_JPEG, JoinPath(outside, "secret.jpg"));
    WriteImage(ByteImage(64, 32, 24).get(), FIF_JPEG, JoinPath(set, "bg.jpg"));
    const std::string absolute = std::string(JoinPath(outside, "secret.jpg").utf8_str());
    SheetValues v = ReadSheetValues(Lines({"[Header]", "ICOfile = \"../outside/secret.jpg\"", "[Background]",
                                           "BGfile = \"sub/../bg.jpg\"", "[Enviroment]",
                                           "EVfile = \"" + absolute + "\"", "[Reflection]",
                                           "REFfile = \"../../../../../../../../.." + absolute + "\""}));
    // The watch records any file opened in the outside folder, so the test proves the refused
    // names were not even opened, let alone copied.
    OpenWatch watch({outside});
    std::vector<wxString> failures;
    const wxString page = JoinPath(pages, "set.html");
    MakeContentThumbnails(v, set, page, failures);
    MakeContactThumbnail(v, set, PageFolderOf(page), 0, {}, failures);
    // A refused name is not counted as a failure: it is left off the page without being reported.
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(v.iconThumbnail, "");
    EXPECT_EQ(v.maps[SHEET_BACKGROUND].thumbnail, "html_bg_bg.jpg");
    EXPECT_EQ(v.maps[SHEET_ENVIRONMENT].thumbnail, "");
    EXPECT_EQ(v.maps[SHEET_REFLECTION].thumbnail, "");
    // Only the background thumbnail lands in the page folder, since it is the only name that stays
    // inside the set.
    EXPECT_EQ(NamesIn(pages), std::vector<std::string>{"html_bg_bg.jpg"});
    EXPECT_TRUE(watch.Opened().empty());
}

TEST(HtmlSheet, AContactSheetCountsTheIconsItLeftOut)
{
    // Of five sets, only s2 keeps a valid icon. s0 holds text, s1 is empty, s3 names a missing
    // file, and s4 has no icon line.
    ContactSheetFixture fixture;
    // Icons that are not pictures, a missing one, a set without an icon line: three left out, none of them a
    // failure to read a picture.
    WriteFileBytes(JoinPath(fixture.sets[0].folder, "icon.jpg"), "not a picture");
    WriteFileBytes(JoinPath(fixture.sets[1].folder, "icon.jpg"), "");
    const wxString extra[] = {fixture.folder.File("sets/s3"), fixture.folder.File("sets/s4")};
    MakeFolders(extra[0]);
    WriteFileBytes(JoinPath(extra[0], "s.vxl"), "[Header]\r\nICOfile = \"gone.png\"\r\nName = \"Gone\"\r\n");
    MakeFolders(extra[1]);
    WriteFileBytes(JoinPath(extra[1], "s.vxl"), "[Header]\r\nName = \"No icon\"\r\n");
    fixture.sets.push_back({extra[0], JoinPath(extra[0], "s.vxl")});
    fixture.sets.push_back({extra[1], JoinPath(extra[1], "s.vxl")});

    const ContactSheetWrite sheet = WriteContactSheet(fixture.sets, fixture.page, "");
    ASSERT_TRUE(sheet.written.ok) << sheet.written.message;
    // Three icons are left out (s0, s1 and s3). The set with no icon line is not counted, since it
    // names no icon to leave out.
    EXPECT_EQ(sheet.iconsLeftOut, 3);
    const std::vector<wxString> report = ContactSheetReport(sheet);
    ASSERT_EQ(report.size(), 1u);
    // All three left-out icons are told in one line that gives their count, not one line per set.
    EXPECT_TRUE(report[0].StartsWith("The contact sheet shows no icon for 3 sets")) << report[0];
    const std::string page = ReadFileBytes(fixture.page);
    size_t images = 0;
    for (size_t at = page.find("<img"); at != std::string::npos; at = page.find("<img", at + 1))
        ++images;
    // Every <img in the page is counted, and only s2's icon appears.
    EXPECT_EQ(images, 1u);

    // Every icon shown: nothing to tell.
    ContactSheetFixture whole;
    const ContactSheetWrite fine = WriteContactSheet(whole.sets, whole.page, "");
    EXPECT_EQ(fine.iconsLeftOut, 0);
    EXPECT_TRUE(ContactSheetReport(fine).empty());
}

}  // namespace

// A sheet no browser showed: where it is comes first, then why in the program's words, then what the opener
// said, less its claims that a page which is there is missing.
TEST(HtmlSheet, ASheetNoBrowserShowedIsToldWithItsPathFirst)
{
    // The page path holds a space and a '#', and address is its file URL with both
    // percent-encoded. The opener's messages refer to the page in either form.
    const wxString page = "/home/u/out dir/city #1.html";
    const wxString address = "file:///home/u/out%20dir/city%20%231.html";
    const wxString head = "The content sheet was written to\n" + page + "\nNo web browser showed it: open it there by hand.\n\n";
    const wxString said = "grep: not found\nxdg-open: file '/home/u/out%20dir/city%20%231.html' does not exist\n"
                          "gio: /home/u/out dir/city #1.html: No such file or directory\nbrowser: gave up";
    struct Case
    {
        const char* what;
        OpenFailure failure;
        bool pageExists;
        wxString told;
    };
    // Each case gives a failure, whether the page still exists and the message expected. Only the
    // case marked as not installed adds the hint to install xdg-utils. Lines of the opener's
    // output that call the page missing are dropped while the page exists, and all its output is
    // kept once the page is gone.
    const Case cases[] = {
        {"no opener", {address, "", "", false, ""}, true,
         head + "This desktop has no program set to open web pages."},
        {"opener not installed",
         {address, "xdg-open", "could not be started (No such file or directory)", true, "", true}, true,
         head + "The desktop's opener xdg-open could not be started (No such file or directory). Install the package "
                "xdg-utils to have pages shown from here."},
        {"opener there but not runnable", {address, "xdg-open", "could not be started (Permission denied)", true, ""},
         true, head + "The desktop's opener xdg-open could not be started (Permission denied)."},
        {"the page is there", {address, "xdg-open", "ended with exit status 2", false, said}, true,
         head + "The desktop's opener xdg-open ended with exit status 2 without showing the page.\n\n"
                "What xdg-open said:\ngrep: not found\nbrowser: gave up"},
        {"the page is gone again", {address, "xdg-open", "ended with exit status 2", false, said}, false,
         head + "The desktop's opener xdg-open ended with exit status 2 without showing the page.\n\n"
                "What xdg-open said:\n" + said},
        {"it said nothing else", {address, "xdg-open", "ended with exit status 2", false,
                                  "xdg-open: file '/home/u/out dir/city #1.html' does not exist"}, true,
         head + "The desktop's opener xdg-open ended with exit status 2 without showing the page."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SheetNotShownMessage("content sheet", page, c.failure, c.pageExists), c.told) << c.what;
}
