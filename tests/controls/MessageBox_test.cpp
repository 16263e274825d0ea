// How much of a long message a box shows.
#include <gtest/gtest.h>

#include <wx/tokenzr.h>

#include "controls/MessageBox.h"
#include "platform/ProcessRunner.h"

namespace {

wxString Lines(int count, int length = 20)
{
    wxString text;
    for (int i = 0; i < count; ++i)
        text << (i == 0 ? "" : "\n") << wxString::Format("%d ", i) << wxString('x', length);
    return text;
}

wxArrayString Split(const wxString& text)
{
    return wxStringTokenize(text, "\n", wxTOKEN_RET_EMPTY_ALL);
}

const wxString kEllipsis = wxString::FromUTF8("\xE2\x80\xA6");

}  // namespace

TEST(BoundedMessage, ShortMessagesComeBackUnchanged)
{
    for (const wxString& message : {wxString(), wxString("One line."), Lines(20), wxString("a\n\nb"),
                                    wxString("Could not load \"x.hdr\":\nthe file is damaged."),
                                    // A sentence wraps whole; only a huge line (a deep path) is cut.
                                    wxString("The set name \"my_city_pano\" cannot be a file name: it must not be "
                                             "empty, \".\" or \"..\", nor hold \"/\", \"\\\", a double quote or a "
                                             "control character.")})
        EXPECT_EQ(BoundedMessage(message), message);
}

TEST(BoundedMessage, ManyLinesStopAtTwentyAndCountTheRest)
{
    const struct
    {
        int lines;
        int length;     // of each line's x's
        size_t shown;   // lines kept, the counting line included
        int more;
    } cases[] = {
        {21, 20, 20, 2},      // one too many: 19 lines and "… and 2 more"
        {300, 20, 20, 281},   // a collection full of damaged sets
        {100, 300, 20, 81},   // long lines are kept whole: the box scrolls them
    };
    for (const auto& c : cases)
    {
        const wxArrayString shown = Split(BoundedMessage(Lines(c.lines, c.length)));
        ASSERT_EQ(shown.size(), c.shown) << c.lines;
        EXPECT_EQ(shown.back(), kEllipsis + wxString::Format(" and %d more", c.more));
        EXPECT_TRUE(shown[0].StartsWith("0 "));
        EXPECT_TRUE(shown[shown.size() - 2].StartsWith(wxString::Format("%d ", c.lines - c.more - 1)));
        EXPECT_EQ(shown[shown.size() - 2].length(), Split(Lines(c.lines, c.length))[shown.size() - 2].length());
    }
}

// A name is never cut: the user could not tell which file it is.
TEST(BoundedMessage, AVeryLongLineStaysWhole)
{
    const wxString path = "/home/user/" + wxString('d', 5000) + "/set.vxl";
    for (const wxString& message : {"Could not write\n" + path, "Could not keep the picture \"" + path + "\"."})
        EXPECT_EQ(BoundedMessage(message), message);
}

// What another program said on its standard error, as a failure message carries it: its sentences and addresses
// whole, however long their line; only a run without a blank longer than kErrorTailLineChars (a dump) is cut.
TEST(BoundedMessage, AnotherProgramsWordsShowWhole)
{
    const std::string sentence = "[24754:24754:1216/012001.641012:ERROR:content/browser/zygote_host/zygote_host_impl"
                                 "_linux.cc:103] Running as root without --no-sandbox is not supported. See "
                                 "https://crbug.com/638180.";
    const std::string dump(kErrorTailLineChars + 40, 'x');
    struct Case
    {
        const char* what;
        std::string said;
        std::string shown;
    };
    const Case cases[] = {
        {"a sentence ending in an address", "starting\n" + sentence + "\n", "starting\n" + sentence},
        {"a dump inside a sentence", "read " + dump + " failed\n",
         "read " + std::string(kErrorTailLineChars, 'x') + " failed"},
    };
    for (const Case& c : cases)
    {
        const wxString message = "\"https://example.org\" could not be opened.\n\n" + ErrorTail(c.said);
        EXPECT_EQ(BoundedMessage(message), "\"https://example.org\" could not be opened.\n\n" + wxString::FromUTF8(c.shown))
            << c.what;
    }
}
