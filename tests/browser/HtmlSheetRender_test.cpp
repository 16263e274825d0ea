// The written sheets as a real web browser shows them: headless Chromium renders a content page and a contact
// sheet; every thumbnail must appear where the page puts it, and a name full of markup must read as typed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <wx/filename.h>

#include "browser/HtmlSheetCore.h"
#include "imaging/ImageFile.h"
#include "platform/Paths.h"
#include "platform/SafeFile.h"
#include "support/TestSupport.h"

// The parent's environment, handed unchanged to each program `Run` starts.
extern char** environ;

namespace {

// Checked before anything is built: without this file the whole test is skipped.
const char* const kChromium = "/usr/bin/chromium";

// Runs a program with an argument vector, its output into `stdoutPath` (or nowhere); true when it exited 0.
bool Run(const std::vector<std::string>& args, const std::string& stdoutPath)
{
    // `posix_spawn` takes non-const pointers, so each points into a string of `args`, which
    // outlives the call; the vector ends with the null entry the call requires.
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output goes to `stdoutPath`, created or truncated with mode 0644, or to /dev/null
    // when the path is empty; standard error always goes to /dev/null, so browser chatter stays
    // out of the test log.
    posix_spawn_file_actions_addopen(&actions, 1, stdoutPath.empty() ? "/dev/null" : stdoutPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // `posix_spawn` does not search PATH, so `argv[0]` must be a full path, here /usr/bin/timeout;
    // the file actions are destroyed right after because the child has already applied them.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Nonzero means no child was started, so there is nothing to wait for.
    if (spawned != 0)
        return false;
    int status = 0;
    // A child ended by a signal, such as the one `timeout` sends, fails `WIFEXITED` and counts as
    // a failure.
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs headless Chromium on a local page with a profile folder inside the test's temporary folder,
// so no run touches a profile outside it.
class Chromium
{
public:
    explicit Chromium(const wxString& folder) : m_profile(std::string(JoinPath(folder, "profile").utf8_str())) {}

    // `timeout` kills a browser that hangs past 120 seconds; the page's file URL is always the
    // last element, and callers insert their options before it.
    std::vector<std::string> Args(const wxString& page) const
    {
        return {"/usr/bin/timeout", "120", kChromium, "--headless", "--no-sandbox", "--disable-gpu",
                "--hide-scrollbars", "--user-data-dir=" + m_profile,
                std::string(wxFileName::FileNameToURL(wxFileName(page)).utf8_str())};
    }
    // A screenshot of the page in an 800 x 1600 window; no image when Chromium did not make one.
    FreeImagePtr Screenshot(const wxString& page, const wxString& png) const
    {
        std::vector<std::string> args = Args(page);
        // Inserted at `end() - 1`, ahead of the URL, because Chromium's options must precede the
        // page.
        args.insert(args.end() - 1, {"--window-size=800,1600", "--screenshot=" + std::string(png.utf8_str())});
        // The exit status is ignored: the screenshot file is the only sign of success that is
        // checked.
        Run(args, "");
        return IsRegularFile(png) ? LoadImageFile(png) : FreeImagePtr();
    }
    // The document as the browser parsed it.
    std::string Dom(const wxString& page, const wxString& out) const
    {
        std::vector<std::string> args = Args(page);
        args.insert(args.end() - 1, "--dump-dom");
        // `--dump-dom` prints the parsed document to standard output, which `Run` captures into
        // `out`.
        Run(args, std::string(out.utf8_str()));
        return ReadFileBytes(out);
    }

private:
    std::string m_profile;
};

// A 24-bit image filled with one colour; the FreeImage channel macros place each byte whatever the
// platform's byte order, and a failed save stops only this helper, not the test.
void WriteSolidPng(const wxString& path, int width, int height, BYTE r, BYTE g, BYTE b)
{
    FreeImagePtr image(FreeImage_Allocate(width, height, 24));
    for (int y = 0; y < height; ++y)
    {
        BYTE* row = FreeImage_GetScanLine(image.get(), y);
        for (int x = 0; x < width; ++x)
        {
            row[3 * x + FI_RGBA_RED] = r;
            row[3 * x + FI_RGBA_GREEN] = g;
            row[3 * x + FI_RGBA_BLUE] = b;
        }
    }
    ASSERT_TRUE(SaveImage(image.get(), path, FIF_PNG));
}

// `pixels` counts matching pixels; `meanY` is their mean row from the top, or -1 when none
// matched.
struct Spot
{
    int pixels = 0;
    double meanY = 0;
};

// Where a colour shows in a screenshot: how many pixels lie close to it and their mean row from the top.
Spot Find(FIBITMAP* shot, int r, int g, int b)
{
    // Converted to 24 bits so every pixel is three bytes whatever depth the screenshot has;
    // FreeImage stores rows bottom-up, so stored row `height - 1 - y` is row `y` from the top.
    FreeImagePtr converted(FreeImage_ConvertTo24Bits(shot));
    const int width = static_cast<int>(FreeImage_GetWidth(converted.get()));
    const int height = static_cast<int>(FreeImage_GetHeight(converted.get()));
    Spot spot;
    double sumY = 0;
    for (int y = 0; y < height; ++y)
    {
        const BYTE* row = FreeImage_GetScanLine(converted.get(), height - 1 - y);
        for (int x = 0; x < width; ++x)
        {
            const BYTE* p = row + 3 * x;
            // Each channel must lie within 39 of the target: for red (230, 20, 20) the pixel (200,
            // 50, 10) matches, (180, 20, 20) does not.
            if (std::abs(p[FI_RGBA_RED] - r) < 40 && std::abs(p[FI_RGBA_GREEN] - g) < 40 &&
                std::abs(p[FI_RGBA_BLUE] - b) < 40)
            {
                ++spot.pixels;
                sumY += y;
            }
        }
    }
    spot.meanY = spot.pixels ? sumY / spot.pixels : -1;
    return spot;
}

// Markup, an entity, quotes and a non-ASCII letter in one name; the pages must show all of it as
// literal text.
const char* const kTrickyName = "<b>Caf&eacute; \"ü\"</b>";

TEST(HtmlSheetRender, PagesShowTheirThumbnailsAndTextAsTyped)
{
    if (!IsRegularFile(kChromium))
        GTEST_SKIP() << "Chromium is not installed (Debian package chromium): the pages cannot be rendered here";
    TempFolder folder;
    const wxString set = folder.File("set");
    std::filesystem::create_directories(std::string(set.utf8_str()));
    // Each picture gets its own colour so a screenshot tells them apart: the icon red, background
    // green, environment blue, reflection magenta; `i1` and `i2` reuse green and blue for the
    // second and third contact-sheet sets.
    WriteSolidPng(JoinPath(set, "icon.png"), 200, 100, 230, 20, 20);
    WriteSolidPng(JoinPath(set, "bg.png"), 400, 200, 20, 200, 20);
    WriteSolidPng(JoinPath(set, "env.png"), 400, 200, 20, 20, 230);
    WriteSolidPng(JoinPath(set, "ref.png"), 400, 200, 230, 20, 230);
    WriteSolidPng(JoinPath(set, "i1.png"), 100, 100, 20, 200, 20);
    WriteSolidPng(JoinPath(set, "i2.png"), 100, 100, 20, 20, 230);

    SheetValues v;
    v.name = wxString::FromUTF8(kTrickyName);
    v.comment = "a comment";
    v.iconPresent = true;
    v.iconFile = "icon.png";
    // Maps 0, 1 and 2 are the background, environment and reflection, in the order the page lists
    // them.
    const char* files[] = {"bg.png", "env.png", "ref.png"};
    for (size_t m = 0; m < 3; ++m)
    {
        v.maps[m].present = true;
        v.maps[m].file = files[m];
    }
    const wxString pages = folder.File("pages");
    std::filesystem::create_directories(std::string(pages.utf8_str()));
    const wxString content = JoinPath(pages, "content.html");
    std::vector<wxString> failures;
    // Writes the thumbnails beside the page; any failure ends the test before Chromium runs.
    MakeContentThumbnails(v, set, content, failures);
    ASSERT_TRUE(failures.empty());
    ASSERT_TRUE(WriteTextFileCrlf(content, ContentPageLines(v, JoinPath(set, "set.vxl"))).ok);

    // Three sets; the first carries the markup name so the contact sheet is checked for escaping
    // as well.
    std::vector<SheetValues> sets(3);
    const char* icons[] = {"icon.png", "i1.png", "i2.png"};
    for (size_t n = 0; n < 3; ++n)
    {
        sets[n].name = n == 0 ? wxString::FromUTF8(kTrickyName) : wxString::Format("Set %zu", n);
        sets[n].iconPresent = true;
        sets[n].iconFile = icons[n];
    }
    const wxString contact = JoinPath(pages, "index.html");
    for (size_t n = 0; n < 3; ++n)
        MakeContactThumbnail(sets[n], set, PageFolderOf(contact), static_cast<int>(n), {}, failures);
    ASSERT_TRUE(failures.empty());
    ASSERT_TRUE(WriteTextFileCrlf(contact, ContactSheetLines(sets, "")).ok);

    // The profile folder lies in the temporary folder, so it goes when the test ends.
    const Chromium chromium(folder.Path());
    const FreeImagePtr contentShot = chromium.Screenshot(content, folder.File("content.png"));
    // Chromium exists but produced no file, so there is nothing to measure.
    if (!contentShot)
        GTEST_SKIP() << "Chromium did not start here (no screenshot written)";

    // The content page: icon, then the background, environment and reflection tables from top to bottom.
    const Spot red = Find(contentShot.get(), 230, 20, 20);
    // A 128 x 64 thumbnail covers 8192 pixels; more than 3000 of them must match.
    const Spot green = Find(contentShot.get(), 20, 200, 20);
    const Spot blue = Find(contentShot.get(), 20, 20, 230);
    const Spot magenta = Find(contentShot.get(), 230, 20, 230);
    for (const Spot& spot : {red, green, blue, magenta})
        EXPECT_GT(spot.pixels, 3000) << "a 128 x 64 thumbnail";
    // Mean rows ordered top to bottom: icon, then background, environment and reflection.
    EXPECT_LT(red.meanY, green.meanY);
    EXPECT_LT(green.meanY, blue.meanY);
    EXPECT_LT(blue.meanY, magenta.meanY);

    // The contact sheet: two sets in the first row, the third below.
    const FreeImagePtr contactShot = chromium.Screenshot(contact, folder.File("contact.png"));
    ASSERT_TRUE(contactShot);
    const Spot first = Find(contactShot.get(), 230, 20, 20);
    const Spot second = Find(contactShot.get(), 20, 200, 20);
    const Spot third = Find(contactShot.get(), 20, 20, 230);
    EXPECT_GT(first.pixels, 3000);
    EXPECT_GT(second.pixels, 3000);
    EXPECT_GT(third.pixels, 3000);
    // The first two sets' icons share a row to within 2 pixels, and the third lies at least 40
    // pixels lower.
    EXPECT_NEAR(first.meanY, second.meanY, 2.0);
    EXPECT_GT(third.meanY, second.meanY + 40);

    // The name is text: the parsed document holds it escaped as typed, in UTF-8, with no bold element.
    const std::string typed = std::string(wxString::FromUTF8("&lt;b&gt;Caf&amp;eacute; \"ü\"&lt;/b&gt;").utf8_str());
    for (const wxString& page : {content, contact})
    {
        // Both pages are dumped into the same file, the second run overwriting the first.
        const std::string dom = chromium.Dom(page, folder.File("dom.html"));
        ASSERT_FALSE(dom.empty());
        EXPECT_NE(dom.find(typed), std::string::npos) << dom.substr(0, 600);
        // A bold element here would mean the name's markup was parsed rather than shown.
        EXPECT_EQ(dom.find("<b>Caf"), std::string::npos);
    }
}

}  // namespace
