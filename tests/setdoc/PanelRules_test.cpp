// The editing panel's rules without a window: reading numbers from fields, page conditions, the date and time
// fields' limits and carry, the time button's texts and the reach of a multiply or gamma edit.
#include <gtest/gtest.h>

#include <climits>

#include "document/SetFileLines.h"
#include "skin/MainWindowIds.h"
#include "setdoc/PanelRules.h"
#include "support/CommaDecimalLocale.h"

TEST(PanelRules, FieldNumbersAreTheLongestLeadingNumberWithAPoint)
{
    struct Case
    {
        const char* text;
        bool found;
        double value;
    };
    const Case cases[] = {
        {"1.5x", true, 1.5}, {"2e1", true, 20.0},   {"  -3.25", true, -3.25}, {"+4", true, 4.0},
        {".5", true, 0.5},   {"1,5", true, 1.0},    {"", false, 0.0},         {"-", false, 0.0},
        {"abc", false, 0.0}, {"x1", false, 0.0},    {"1e400", false, 0.0},    {"inf", false, 0.0},
        {"nan", false, 0.0}, {"1e300", true, 1e300},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const std::optional<double> x = ReadFieldNumber(c.text);
        ASSERT_EQ(x.has_value(), c.found);
        if (c.found)
        {
            EXPECT_EQ(*x, c.value);
        }
    }
}

TEST(PanelRules, FieldNumbersIgnoreACommaLocale)
{
    CommaDecimalLocale comma;
    if (!comma.Ready())
        GTEST_SKIP() << comma.Why();
    EXPECT_EQ(ReadFieldNumber("1.5"), 1.5);
    EXPECT_EQ(ReadFieldNumber("1,5"), 1.0);
    EXPECT_EQ(DateTimeTexts(CalendarTime{2024, 1, 2, 3, 4, 5})[0], "2024");
}

TEST(PanelRules, PageConditions)
{
    struct Case
    {
        int field;
        bool pages[5];  // icon, background, environment, reflection, plates
    };
    const Case cases[] = {
        {ID_NAME_TEXT, {true, true, true, true, true}},
        {ID_FILE_TEXT, {true, true, true, true, true}},  // clears the present flags even on the plates page
        {ID_COMMENT_TEXT, {true, true, true, true, false}},
        {ID_AUTHOR_TEXT, {true, false, false, false, false}},
        {ID_LOCATION_TEXT, {true, false, false, false, false}},
        {ID_LAT_TEXT, {true, false, false, false, false}},
        {ID_LON_TEXT, {true, false, false, false, false}},
        {ID_GEO_HEIGHT_TEXT, {true, false, false, false, false}},
        {ID_NORTH_TEXT, {true, true, true, true, true}},
        {ID_LINK_TEXT, {true, true, true, true, true}},
        {ID_MAP_HEIGHT_TEXT, {false, true, true, true, false}},
        {ID_OBJECT_TEXT, {false, true, true, true, false}},
        {ID_YEAR_TEXT, {true, true, true, true, true}},
        {ID_SUN_MULTI_TEXT, {true, true, true, true, true}},
    };
    for (const Case& c : cases)
        for (int page = 0; page < 5; ++page)
            EXPECT_EQ(ActsOnPage(FieldPageRule(c.field), page), c.pages[page]) << "field " << c.field << " page " << page;

    MapSlot background, environment, reflection;
    EXPECT_EQ(CurrentMapOf(MAP_ICON, background, environment, reflection), nullptr);
    EXPECT_EQ(CurrentMapOf(MAP_ENVIRONMENT, background, environment, reflection), &environment);
    EXPECT_EQ(CurrentMapOf(MAP_PLATES, background, environment, reflection), nullptr);
}

TEST(PanelRules, DateAndTimeFieldsLimitCutAndCarry)
{
    struct Case
    {
        int field;
        const char* text;
        int stored;  // what the header member held before
        std::optional<int> value;
        bool cut;
        const char* kept;
        const char* carried;
        int next;
    };
    const Case cases[] = {
        {ID_MONTH_TEXT, "13", 0, 12, false, "", "", 0},
        {ID_MONTH_TEXT, "123", 0, 12, true, "12", "3", ID_DAY_TEXT},
        {ID_YEAR_TEXT, "20145", 0, 2014, true, "2014", "5", ID_MONTH_TEXT},
        {ID_YEAR_TEXT, "1e300", 0, INT_MAX, true, "1e30", "0", ID_MONTH_TEXT},
        // Nothing below 0: "-01" is no part of a date or time of day.
        {ID_DAY_TEXT, "-5", 3, 0, false, "", "", 0},
        {ID_YEAR_TEXT, "-1", 3, 0, false, "", "", 0},
        {ID_HOUR_TEXT, "-1", 3, 0, false, "", "", 0},
        {ID_MINUTE_TEXT, "-1e300", 3, 0, true, "-1", "0", ID_SECOND_TEXT},
        // A day has hours 0 to 23: 24:30 is no time of day.
        {ID_HOUR_TEXT, "25", 0, 23, false, "", "", 0},
        {ID_HOUR_TEXT, "24", 0, 23, false, "", "", 0},
        {ID_HOUR_TEXT, "23", 0, 23, false, "", "", 0},
        {ID_MINUTE_TEXT, "597", 0, 59, true, "59", "7", ID_SECOND_TEXT},
        // Day and second keep two characters and drop the rest.
        {ID_SECOND_TEXT, "99999", 0, 59, true, "99", "", 0},
        {ID_DAY_TEXT, "456", 0, 31, true, "45", "", 0},
        {ID_MONTH_TEXT, "", 0, std::nullopt, false, "", "", 0},
        {ID_HOUR_TEXT, "ab7", 0, std::nullopt, true, "ab", "7", ID_MINUTE_TEXT},
        // Characters, not bytes.
        {ID_MINUTE_TEXT, "1\xc3\xbc", 0, 1, false, "", "", 0},
        // The text of the value held, as a file gave it: kept whole, out of range or not.
        {ID_SECOND_TEXT, "75", 75, 75, false, "", "", 0},
        {ID_SECOND_TEXT, "-01", -1, -1, false, "", "", 0},
        {ID_DAY_TEXT, "123", 123, 123, false, "", "", 0},
        {ID_HOUR_TEXT, "24", 24, 24, false, "", "", 0},
        {ID_YEAR_TEXT, "20145", 20145, 20145, false, "", "", 0},
        // The same text typed over another value is limited.
        {ID_SECOND_TEXT, "75", 74, 59, false, "", "", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.field << " \"" << c.text << "\" over " << c.stored);
        const DateTimeOutcome outcome = DateTimeRule(c.field, wxString::FromUTF8(c.text), c.stored);
        EXPECT_EQ(outcome.value, c.value);
        EXPECT_EQ(outcome.cut, c.cut);
        if (c.cut)
        {
            EXPECT_EQ(outcome.keptText, c.kept);
            EXPECT_EQ(outcome.carried, c.carried);
            EXPECT_EQ(outcome.nextField, c.next);
        }
    }
    EXPECT_EQ(DateTimeTarget(ID_SECOND_TEXT), &SetHeader::second);
    EXPECT_EQ(DateTimeTarget(ID_LINK_TEXT), nullptr);
    EXPECT_FALSE(DateTimeRule(ID_LINK_TEXT, "12", 0).value);
}

TEST(PanelRules, TimeButtonTextsArePadded)
{
    const std::array<wxString, 6> texts = DateTimeTexts(CalendarTime{987, 1, 9, 0, 5, 59});
    const std::array<wxString, 6> expected = {"0987", "01", "09", "00", "05", "59"};
    EXPECT_EQ(texts, expected);
}

TEST(PanelRules, ToneEditsReachTheirMaps)
{
    struct Case
    {
        int page;
        bool alt, envLoaded, refLoaded;
        ToneEditPlan plan;  // store env, store ref, render env, render ref, shown
    };
    const Case cases[] = {
        {MAP_ENVIRONMENT, false, true, true, {true, false, true, false, MAP_ENVIRONMENT}},
        {MAP_REFLECTION, false, true, true, {false, true, false, true, MAP_REFLECTION}},
        {MAP_REFLECTION, true, true, true, {true, true, true, true, MAP_REFLECTION}},
        {MAP_ENVIRONMENT, true, true, false, {true, true, true, false, MAP_ENVIRONMENT}},
        // The current map's copy is missing: nothing is drawn, not even the other map's.
        {MAP_ENVIRONMENT, true, false, true, {true, true, false, false, MAP_ICON}},
        {MAP_BACKGROUND, false, true, true, {false, false, false, false, MAP_ICON}},
        {MAP_ICON, true, true, true, {true, true, false, false, MAP_ICON}},
        {MAP_PLATES, false, true, true, {false, false, false, false, MAP_ICON}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "page " << c.page << " alt " << c.alt << " loaded " << c.envLoaded
                                        << c.refLoaded);
        const ToneEditPlan plan = PlanToneEdit(c.page, c.alt, c.envLoaded, c.refLoaded);
        EXPECT_EQ(plan.storeEnvironment, c.plan.storeEnvironment);
        EXPECT_EQ(plan.storeReflection, c.plan.storeReflection);
        EXPECT_EQ(plan.renderEnvironment, c.plan.renderEnvironment);
        EXPECT_EQ(plan.renderReflection, c.plan.renderReflection);
        EXPECT_EQ(plan.bigPreviewShows, c.plan.bigPreviewShows);
    }
}

// A field that could not take the whole text hands back its beginning; that does not cut the stored text unless
// the user edited the field.
TEST(PanelRules, AFieldTooShortForTheTextKeepsItWhole)
{
    const wxString whole(wxUniChar('x'), 70000);
    const wxString shown(wxUniChar('x'), 65534);
    const wxString wideWhole(wxUniChar(0x2600), 30000);
    const wxString wideShown(wxUniChar(0x2600), 21844);  // 65,532 bytes
    const struct
    {
        const char* what;
        wxString stored, shown;
        bool edited;
        wxString result;
    } cases[] = {
        {"filled by the program", whole, shown, false, whole},
        {"edited by the user at the limit", whole, shown, true, shown},
        {"wide letters filled by the program", wideWhole, wideShown, false, wideWhole},
        {"the tail deleted", whole, shown.substr(0, 60000), false, shown.substr(0, 60000)},
        {"a character changed", whole, "y" + shown.substr(1), false, "y" + shown.substr(1)},
        {"a shorter beginning", "abc", "ab", false, "ab"},
        {"emptied", "abc", "", false, ""},
        {"same text", "abc", "abc", false, "abc"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextToStore(c.stored, c.shown, c.edited), c.result) << c.what;
}

// A text beyond its field's bound shows as its start and end around an ellipsis, within the bound, and the handler
// that the showing fires stores the whole text back, not the cut one; any other text is stored as shown.
TEST(PanelRules, ATextBeyondItsBoundShowsCutAndIsStoredWhole)
{
    const wxString ellipsis = wxString::FromUTF8("\u2026");
    const wxString longName = "Alpine" + wxString(wxUniChar(0x2600), 1000000) + "meadow";
    const FieldText shownName = ShownFieldText(longName, FieldShownLimit(ID_NAME_TEXT));
    EXPECT_TRUE(shownName.bounded);
    EXPECT_EQ(shownName.text.length(), kShownTextLimit);
    EXPECT_TRUE(shownName.text.StartsWith("Alpine"));
    EXPECT_TRUE(shownName.text.EndsWith("meadow"));
    EXPECT_TRUE(shownName.text.Contains(ellipsis));
    EXPECT_EQ(TextToStore(longName, shownName.text, false, kShownTextLimit), longName);
    EXPECT_EQ(TextToStore(longName, shownName.text, true, kShownTextLimit), shownName.text) << "typed by the user";
    EXPECT_EQ(TextToStore(longName, "short", false, kShownTextLimit), "short");

    const struct
    {
        int field;
        size_t length;
        bool bounded;
    } cases[] = {
        {ID_NAME_TEXT, kShownTextLimit, false},
        {ID_NAME_TEXT, kShownTextLimit + 1, true},
        {ID_AUTHOR_TEXT, kShownTextLimit + 1, true},
        {ID_COMMENT_TEXT, kShownTextLimit + 1, false},
        {ID_COMMENT_TEXT, kCommentShownLimit, false},
        {ID_COMMENT_TEXT, kCommentShownLimit + 1, true},
    };
    for (const auto& c : cases)
    {
        const wxString whole(wxUniChar('c'), c.length);
        const FieldText shown = ShownFieldText(whole, FieldShownLimit(c.field));
        EXPECT_EQ(shown.bounded, c.bounded) << c.field << " " << c.length;
        EXPECT_EQ(shown.text == whole, !c.bounded) << c.field << " " << c.length;
        EXPECT_LE(shown.text.length(), FieldShownLimit(c.field));
        // Bounded comments stay within what a field holds, whatever their letters.
        EXPECT_FALSE(FillsTextField(ShownFieldText(wxString(wxUniChar(0x1F600), c.length), FieldShownLimit(c.field)).text));
    }
    EXPECT_TRUE(BoundedFieldTip(1000006).Contains("1000006"));
}

// A number field stores what the file then holds, to the digit, and refuses what it cannot hold by quoting it.
TEST(PanelRules, SetNumberFieldsTakeWhatTheFileHoldsAndRefuseTheRest)
{
    const struct
    {
        const char* text;
        std::optional<double> stored;
        const char* refusal;  // empty: none
    } cases[] = {
        {"123456789.123", 123456789.123, ""},
        {"0.1234567", 0.1234567, ""},
        {"1.5x", 1.5, ""},
        {"-3.4e38", -3.4e38, ""},
        {"", std::nullopt, ""},
        {"-", std::nullopt, ""},
        {"1e300", std::nullopt, "The Ground \"1e300\" was not taken"},
        {"-4e38", std::nullopt, "The Ground \"-4e38\" was not taken"},
        {"1e400", std::nullopt, "The Ground \"1e400\" was not taken"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SetFieldNumber(c.text), c.stored);
        const wxString refusal = NumberFieldRefusal(ID_GEO_HEIGHT_TEXT, c.text);
        if (*c.refusal == 0)
            EXPECT_EQ(refusal, "");
        else
            EXPECT_TRUE(refusal.StartsWith(c.refusal)) << refusal;
    }
    EXPECT_TRUE(NumberFieldRefusal(ID_GAMMA_TEXT, "9e99").StartsWith("The Gamma \"9e99\""));
}

TEST(PanelRules, NumberFieldsTakeOnlyTheCharactersOfANumber)
{
    for (wxChar c : wxString("0123456789.,eE+-"))
        EXPECT_TRUE(IsNumberFieldCharacter(c)) << wxString(c);
    for (wxChar c : wxString("aSxX /:;d*"))
        EXPECT_FALSE(IsNumberFieldCharacter(c)) << wxString(c);
}

// The title names the set and the file Save writes, in its folder: after Save as the new file, not the old.
TEST(PanelRules, TheTitleNamesTheSetAndItsFileAndMarksUnsavedEdits)
{
    const struct
    {
        const char* name;
        const char* path;
        bool unsaved;
        const char* title;
    } cases[] = {
        {"", "", false, "Tessaro"},
        {"", "", true, "Tessaro *"},
        {"Alps", "/sets/alps/alps.vxl", false, "Tessaro - Alps - alps.vxl (/sets/alps)"},
        {"Alps", "/sets/Alps Copy.vxl", true, "Tessaro - Alps - Alps Copy.vxl (/sets) *"},
        {"Alps", "", true, "Tessaro - Alps *"},
        {"  ", "/sets/alps/alps.vxl", true, "Tessaro - alps.vxl (/sets/alps) *"},
        {"two\r\nlines", "/sets/a\nb/c.vxl", false, "Tessaro - two  lines - c.vxl (/sets/a b)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowTitle(wxString::FromUTF8(c.name), c.path, c.unsaved), c.title) << c.name;
    // The name questions use stands in for an empty one with the file's name.
    EXPECT_EQ(ShownSetName("  ", "/sets/alps/alps.vxl"), "alps.vxl");
}
