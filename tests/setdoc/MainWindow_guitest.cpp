// The main window as its constructor builds it: every control in its place, the menus, the hidden collection
// drop-down, the skin colours and what the event table binds so far.
#include <map>
#include <string>
#include <vector>

#include <wx/bmpbuttn.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include "settings/Settings.h"
#include "controls/ApplyButton.h"
#include "controls/ApplySwitchButton.h"
#include "controls/MyCheckbox.h"
#include "controls/MyHistoFrame.h"
#include "controls/MyPopup.h"
#include "controls/MyPopupDialog.h"
#include "controls/MySlider.h"
#include "lights/MyBigFrame.h"
#include "lights/MyLightCanvas.h"
#include "plates/MyPlateCanvas.h"
#include "preview/GLCanvasPlate.h"
#include "skin/MainWindowIds.h"
#include "setdoc/MainWindowTestSupport.h"
#include "setdoc/NumberFieldValidator.h"

namespace mainwindow {
namespace {

// Kind names the class a window in kControls must have; IsKind turns each kind into a
// dynamic_cast, so a row passes for that class or any class derived from it.
enum class Kind
{
    Field,
    Slider,
    Button,
    Switch,
    CheckBox,
    DropDown,
    PageButton,
    BigPreview,
};

// Returns whether the window casts to the class its kind stands for. A null window casts to null
// and so gives false for every kind. The final return false covers a Kind value that none of the
// cases matches.
bool IsKind(wxWindow* window, Kind kind)
{
    switch (kind)
    {
    case Kind::Field: return dynamic_cast<wxTextCtrl*>(window) != nullptr;
    case Kind::Slider: return dynamic_cast<MySlider*>(window) != nullptr;
    case Kind::Button: return dynamic_cast<ApplyButton*>(window) != nullptr;
    case Kind::Switch: return dynamic_cast<ApplySwitchButton*>(window) != nullptr;
    case Kind::CheckBox: return dynamic_cast<MyCheckbox*>(window) != nullptr;
    case Kind::DropDown: return dynamic_cast<MyPopup*>(window) != nullptr;
    case Kind::PageButton: return dynamic_cast<wxBitmapButton*>(window) != nullptr;
    case Kind::BigPreview: return dynamic_cast<MyBigFrame*>(window) != nullptr;
    }
    return false;
}

// One expected child of the frame: its id, its class, its position relative to the frame, its
// size, and whether it is shown before the first panel refresh.
struct ControlRow
{
    int id;
    Kind kind;
    // A width of -1 compares only the height, as in the check-box rows.
    int x, y, width, height;  // a width of -1: not checked here
    bool shown;
};

// Every control with an id, as the window must have it before the first panel refresh.
const ControlRow kControls[] = {
    {211, Kind::Field, 250, 10, 300, 19, true},
    {212, Kind::Field, 180, 350, 184, 15, true},
    {213, Kind::Field, 180, 367, 200, 15, true},
    {214, Kind::Field, 180, 384, 200, 15, true},
    {262, Kind::Field, 180, 401, 184, 15, true},
    {215, Kind::Field, 180, 418, 200, 15, true},
    {216, Kind::Field, 180, 384, 60, 15, true},
    {217, Kind::Field, 180, 401, 60, 15, true},
    {241, Kind::Field, 180, 435, 115, 15, true},
    {242, Kind::Field, 180, 452, 115, 15, true},
    {246, Kind::Field, 180, 452, 60, 15, true},
    {247, Kind::Field, 180, 469, 115, 15, true},
    {248, Kind::Field, 180, 486, 30, 15, true},
    {249, Kind::Field, 212, 486, 15, 15, true},
    {250, Kind::Field, 229, 486, 15, 15, true},
    {251, Kind::Field, 331, 486, 15, 15, true},
    {252, Kind::Field, 348, 486, 15, 15, true},
    {253, Kind::Field, 365, 486, 15, 15, true},
    {254, Kind::Field, 180, 503, 200, 15, true},
    {267, Kind::Field, 180, 503, 184, 15, false},
    {218, Kind::Field, 180, 435, 60, 15, true},
    {219, Kind::Field, 180, 452, 60, 15, true},
    {220, Kind::Field, 180, 469, 60, 15, true},
    {225, Kind::Field, 620, 172, 60, 15, false},
    {224, Kind::Field, 620, 384, 60, 15, false},
    {223, Kind::Field, 620, 401, 60, 15, false},
    {222, Kind::Field, 637, 350, 83, 15, false},
    {231, Kind::Slider, 242, 384, 138, 15, true},
    {232, Kind::Slider, 242, 401, 138, 15, true},
    {233, Kind::Slider, 242, 452, 138, 15, true},
    {234, Kind::Slider, 242, 469, 138, 15, true},
    {256, Kind::Slider, 297, 435, 83, 15, true},
    {257, Kind::Slider, 297, 452, 83, 15, true},
    {258, Kind::Slider, 242, 452, 138, 15, true},
    {259, Kind::Slider, 297, 469, 83, 15, true},
    {226, Kind::DropDown, 180, 418, 200, 15, true},
    {240, Kind::Switch, 385, 418, 15, 15, true},
    {243, Kind::Button, 385, 435, 15, 15, true},
    {244, Kind::Button, 385, 456, 21, 8, true},
    {255, Kind::Button, 385, 486, 15, 15, true},
    {196, Kind::Button, 365, 350, 15, 15, true},
    {261, Kind::Button, 365, 401, 15, 15, true},
    {263, Kind::Button, 382, 401, 15, 15, true},
    {268, Kind::Button, 365, 503, 15, 15, false},
    {269, Kind::Button, 382, 503, 15, 15, false},
    {197, Kind::Switch, 620, 406, 22, 22, true},
    {227, Kind::Button, 720, 170, 22, 22, false},
    {199, Kind::Switch, 668, 406, 22, 22, true},
    {245, Kind::Button, 450, 310, 15, 15, true},  // the size of its picture
    {235, Kind::CheckBox, 385, 384, -1, 15, false},
    {236, Kind::CheckBox, 385, 401, -1, 15, false},
    {190, Kind::PageButton, 10, 70, 50, 50, true},
    {191, Kind::PageButton, 10, 150, 50, 50, true},
    {192, Kind::PageButton, 10, 230, 50, 50, true},
    {193, Kind::PageButton, 10, 310, 50, 50, true},
    {198, Kind::PageButton, 10, 390, 50, 50, true},
    {194, Kind::BigPreview, 80, 40, 500, 250, false},
    {422, Kind::DropDown, 570, 2, 200, 15, false},
};

// Fixture that builds a bare MyFrame for each test, without the start-up and without showing it.
// The skin member is constructed with the fixture, before SetUp, so the frame is built over the
// loaded bitmaps and default colours. BuiltSkin's destructor runs after TearDown, so the skin
// globals are put back only after the frame is gone.
class MainWindow : public ::testing::Test
{
protected:
    // Built on the heap, since the window is released through Destroy in TearDown and is never
    // deleted directly.
    void SetUp() override { frame = new MyFrame("Tessaro"); }
    void TearDown() override
    {
        frame->Destroy();
        // Handles the events still queued for the frame before the fixture and its skin are torn
        // down.
        wxTheApp->ProcessPendingEvents();
    }

    // Looks up a child window by id and casts it to T. If it is missing or of another class, the
    // failure names the id, the test goes on, and null is returned.
    template <class T>
    T* Control(int id)
    {
        T* control = dynamic_cast<T*>(frame->FindWindow(id));
        EXPECT_NE(control, nullptr) << "id " << id;
        return control;
    }

    BuiltSkin skin;
    MyFrame* frame = nullptr;
};

TEST_F(MainWindow, EveryIdIsOneControlOfItsKindInItsPlace)
{
    // Counts the children per id so that a duplicate shows up as 2. operator[] inserts a 0 for an
    // id that is absent, so the check below fails for missing ids as well as duplicates.
    std::map<int, int> childrenById;
    for (wxWindow* child : frame->GetChildren())
        ++childrenById[child->GetId()];

    for (const ControlRow& row : kControls)
    {
        SCOPED_TRACE(testing::Message() << "id " << row.id);
        // ASSERT rather than EXPECT: with no window or two of them, FindWindow below would give
        // null or an arbitrary one. A failure here ends the whole test, not just this row.
        ASSERT_EQ(childrenById[row.id], 1) << "one child window with this id";
        wxWindow* control = frame->FindWindow(row.id);
        EXPECT_EQ(control->GetParent(), frame);
        EXPECT_TRUE(IsKind(control, row.kind));
        // GetPosition is relative to the parent, which the line above pins to the frame, so the
        // table's x and y are frame coordinates.
        EXPECT_EQ(control->GetPosition(), wxPoint(row.x, row.y));
        if (row.width >= 0)
            EXPECT_EQ(control->GetSize(), wxSize(row.width, row.height));
        else
            EXPECT_EQ(control->GetSize().y, row.height);
        EXPECT_EQ(control->IsShown(), row.shown);
        // Removing each listed id leaves only unlisted children for the range check that follows,
        // so any other child carrying an id from those ranges fails.
        childrenById.erase(row.id);
    }
    // The ids of the window's vocabulary name no other child.
    for (const auto& [id, count] : childrenById)
        EXPECT_FALSE((id >= 190 && id <= 269) || id == 422 || id >= 7266) << "unexpected child with id " << id;

    // The folder button's size is its picture's, which the build draws at 15 x 15.
    EXPECT_EQ(frame->FindWindow(ID_OPEN_FOLDER)->GetSize(), g_skinBitmaps.openexp.GetSize());
}

TEST_F(MainWindow, FieldsSlidersAndCheckBoxesAreSetUpAsTheirRowsSay)
{
    // The name field's font is 12 point bold, while the file field's just below is 8 point normal.
    const wxFont name = Control<wxTextCtrl>(ID_NAME_TEXT)->GetFont();
    EXPECT_EQ(name.GetPointSize(), 12);
    EXPECT_EQ(name.GetWeight(), wxFONTWEIGHT_BOLD);
    const wxFont file = Control<wxTextCtrl>(ID_FILE_TEXT)->GetFont();
    EXPECT_EQ(file.GetPointSize(), 8);
    EXPECT_EQ(file.GetWeight(), wxFONTWEIGHT_NORMAL);

    // The date and time fields start at zero, centred and numeric; so are North and the ground height but for
    // the centring. The light column starts with its own values.
    const std::map<int, std::pair<const char*, long>> startTexts = {
        {248, {"0000", wxTE_CENTRE}}, {249, {"00", wxTE_CENTRE}}, {250, {"00", wxTE_CENTRE}},
        {251, {"00", wxTE_CENTRE}},   {252, {"00", wxTE_CENTRE}}, {253, {"00", wxTE_CENTRE}},
        {246, {"", 0}},               {247, {"", 0}},             {225, {"1.0", 0}},
        {224, {"0", 0}},              {223, {"0", 0}},            {222, {"0 0 0", 0}},
    };
    // For each field row, the expected start text and centring come from startTexts, and a field
    // absent from the map is expected empty and uncentred. For example, 248 expects "0000" and
    // centred, 246 expects "" and uncentred, and 211 is not in the map at all.
    for (const ControlRow& row : kControls)
    {
        if (row.kind != Kind::Field)
            continue;
        wxTextCtrl* field = Control<wxTextCtrl>(row.id);
        const auto it = startTexts.find(row.id);
        EXPECT_EQ(field->GetValue(), it == startTexts.end() ? "" : it->second.first) << row.id;
        EXPECT_EQ(field->HasFlag(wxTE_CENTRE), it != startTexts.end() && it->second.second != 0) << row.id;
        // A NumberFieldValidator is expected exactly on 246, 247 and 248 through 253; every other
        // field must have none.
        const bool numeric = row.id == 246 || row.id == 247 || (row.id >= 248 && row.id <= 253);
        EXPECT_EQ(dynamic_cast<NumberFieldValidator*>(field->GetValidator()) != nullptr, numeric) << row.id;
    }

    // A slider's id, the id of the field it is linked to, its m_min, m_range and m_style. The
    // slider covers m_min up to m_min + m_range; for example, row 256 covers -90 to 90 and row 257
    // covers -180 to 180.
    struct SliderCase
    {
        int id, field;
        double minimum, range;
        int style;
    };
    const SliderCase sliders[] = {
        {231, 216, -1.0, 2.0, 1},     {232, 217, -1.0, 2.0, 1},     {233, 219, 0.0, 4.0, 0},
        {234, 220, 0.0, 4.0, 0},      {256, 241, -90.0, 180.0, 1},  {257, 242, -180.0, 360.0, 1},
        {258, 246, -180.0, 360.0, 1}, {259, 247, 0.0, 100.0, 1},
    };
    for (const SliderCase& c : sliders)
    {
        MySlider* slider = Control<MySlider>(c.id);
        EXPECT_EQ(slider->m_linkedText, frame->FindWindow(c.field)) << c.id;
        EXPECT_EQ(slider->m_min, c.minimum) << c.id;
        EXPECT_EQ(slider->m_range, c.range) << c.id;
        EXPECT_EQ(slider->m_style, c.style) << c.id;
        // The three bar channels are combined into one wxColour, so the bar colour is checked as a
        // single value.
        EXPECT_EQ(wxColour(slider->m_barRed, slider->m_barGreen, slider->m_barBlue), wxColour(60, 110, 60)) << c.id;
    }
    // 138 x 15 is the size of the full-width slider rows in kControls; the 83-wide rows differ
    // from it.
    EXPECT_EQ(SliderSize, wxSize(138, 15));

    MyCheckbox* allMaps = Control<MyCheckbox>(ID_APPLY_ALL_MAPS);
    MyCheckbox* toLight = Control<MyCheckbox>(ID_APPLY_TO_LIGHT);
    // The two boxes use different m_style values, 0 and 2, while the next check requires them to
    // be the same size.
    EXPECT_EQ(allMaps->m_style, 0);
    EXPECT_EQ(toLight->m_style, 2);
    EXPECT_EQ(allMaps->m_caption->GetLabelText(), "Apply to All Maps");
    EXPECT_EQ(toLight->m_caption->GetLabelText(), "Apply to Light");
    // The shorter caption's box takes the longer one's width.
    EXPECT_GT(allMaps->GetSize().x, 100);
    // Equal sizes: the box with the shorter caption takes the wider box's width.
    EXPECT_EQ(toLight->GetSize(), allMaps->GetSize());

    MyPopup* projection = Control<MyPopup>(ID_PROJECTION);
    // The list order is checked, not just its contents.
    EXPECT_EQ(projection->m_list->m_items,
              (std::vector<wxString>{"spherical", "cylindrical", "angular map", "rectangular", "object"}));
    // With nothing chosen yet, the drawn label shows the list's first entry.
    EXPECT_EQ(projection->m_label->GetLabelText(), "spherical") << "the drawn text";
    EXPECT_EQ(projection->m_hoverColour, wxColour(240, 150, 20));
    EXPECT_EQ(projection->GetWindowStyleFlag(), wxBU_LEFT);

    // The histogram starts hidden; it shows only once its switch is pressed on the environment
    // page.
    EXPECT_FALSE(frame->m_histogram->IsShown());
    EXPECT_EQ(frame->m_histogram->GetRect(), wxRect(401, 418, 351, 110));
    EXPECT_EQ(frame->m_bigPreview->m_clickX, -1.0);
    EXPECT_EQ(frame->m_bigPreview->m_markersHidden, 1);
    EXPECT_EQ(frame->m_lightCanvas->GetRect(), wxRect(610, 200, 180, 200));
    // The light canvas and the big preview are linked by pointer, and so are the plate canvas and
    // the plate view.
    EXPECT_EQ(frame->m_lightCanvas->m_markerView, frame->m_bigPreview);
    EXPECT_EQ(frame->m_plateCanvas->GetRect(), wxRect(120, 350, 450, 200));
    EXPECT_FALSE(frame->m_plateCanvas->IsShown());
    EXPECT_EQ(frame->m_plateView->GetRect(), wxRect(90, 40, 500, 250));
    EXPECT_EQ(frame->m_plateView->GetName(), "3DView");
    EXPECT_EQ(frame->m_plateCanvas->m_plateViewLink, frame->m_plateView);
    EXPECT_EQ(frame->m_colourBar->GetRect(), wxRect(610, 145, 150, 10));
    // The colour bar's bitmap matches the window's 150 x 10 size.
    EXPECT_EQ(frame->m_colourBarBitmap.GetSize(), wxSize(150, 10));
}

// Labels of several pages share a spot; only "Object" starts hidden.
TEST_F(MainWindow, LabelsStandWhereThePagesExpectThem)
{
    // A label is found by its text alone, with the position and visibility it must have before any
    // page is chosen.
    struct LabelCase
    {
        const char* text;
        int x, y;
        bool shown;
    };
    const LabelCase labels[] = {
        {"Size X", 610, 40, true},    {"Color %", 610, 125, true},  {"FileName", 120, 350, true},
        {"Shift U", 130, 384, true},  {"Author", 120, 384, true},   {"Projection", 120, 418, true},
        {"Location", 120, 418, true}, {"North", 130, 520, true},    {"Preview", 120, 401, true},
        {"Time (HMS)", 260, 486, true}, {"Object", 120, 503, false}, {"Icon", 100, 10, true},
        {"Image", 5, 10, true},       {"Vexa", 120, 310, true},     {"Light", 610, 170, true},
    };
    // The inner loop keeps the last child whose text matches, so if two labels share a text only
    // the later one is checked.
    for (const LabelCase& c : labels)
    {
        wxStaticText* found = nullptr;
        for (wxWindow* child : frame->GetChildren())
            if (auto* text = dynamic_cast<wxStaticText*>(child); text && text->GetLabelText() == c.text)
                found = text;
        // ASSERT, because the checks below dereference the found label.
        ASSERT_NE(found, nullptr) << c.text;
        EXPECT_EQ(found->GetPosition(), wxPoint(c.x, c.y)) << c.text;
        EXPECT_EQ(found->IsShown(), c.shown) << c.text;
        // The whole text fits, in the label's own font.
        EXPECT_GE(found->GetSize().x, found->GetTextExtent(c.text).x) << c.text;
    }
    EXPECT_EQ(frame->m_imageTitle->GetFont().GetPointSize(), 12);
    EXPECT_EQ(frame->m_sizeXValue->GetLabelText(), "0");
    EXPECT_EQ(frame->m_midValue->GetLabelText(), "0.0");
    // The middle value label has both a start text and a fixed spot that are checked.
    EXPECT_EQ(frame->m_midValue->GetPosition(), wxPoint(690, 108));
}

TEST_F(MainWindow, MenusCarryTheirEntriesShortcutsAndHelpTexts)
{
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    // The count is asserted first, so the indices 0 to 3 used below are all valid menus.
    ASSERT_EQ(bar->GetMenuCount(), 4u);
    const char* titles[] = {"&File", "&Options", "&Experimental", "&Help"};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(bar->GetMenuLabel(i), titles[i]);
    EXPECT_EQ(bar->GetBackgroundColour(), g_skinColours.Cinputbg);

    struct Entry
    {
        size_t menu;
        // A row with id 0 stands for a separator; its label and help text are not compared.
        int id;  // 0: a separator
        const char* label;
        const char* help;
    };
    const Entry entries[] = {
        {0, ID_NEW_FROM_HDR, "&New Vexa from HDR\tAlt-N", "Imports HDR and generates the apropriate files"},
        {0, 0, "", ""},
        {0, ID_BROWSE, "&Browse Vexa\tAlt-B", "Opens Vexa Browser for editing"},
        {0, ID_OPEN_SET, "&Open Vexa\tAlt-O", "Opens Vexa for editing"},
        {0, 0, "", ""},
        {0, ID_SAVE_SET, "&Save Vexa\tAlt-S", "Saves as Vexa"},
        {0, ID_SAVE_SET_AS, "&Save Vexa as\tCtrl-S", "Saves current Vexa"},
        {0, 0, "", ""},
        {0, wxID_EXIT, "E&xit\tAlt-X", "Quit this program"},
        {1, ID_CONFIG, "&Config\tAlt-C", "Config Vexa"},
        {2, ID_EXPORT_AREA_LIGHTS, "&Export ObjectLights\tAlt-A", "Export AreaLights as Collada"},
        {2, ID_ADD_LIGHTS, "&AddMultibleLights\tAlt-L", "Adds MultibleLights"},
        {3, wxID_ABOUT, "&About...\tF1", "Show about dialog"},
        {3, ID_VISIT_UPDATES, "&visit Quarnel (updates)\tF2", "check for updates"},
        {3, 0, "", ""},
        {3, ID_VISIT_FORUM, "&visit Tessaro forum\tF3", "Visit the Tessaro forum"},
    };
    // Holds, per menu, the position of the next item to compare. Entries must be listed in menu
    // order, and separators move the position on too.
    std::vector<size_t> next(4, 0);
    for (const Entry& e : entries)
    {
        wxMenu* menu = bar->GetMenu(e.menu);
        // Stops FindItemByPosition before it is asked for a position past the menu's end.
        ASSERT_LT(next[e.menu], menu->GetMenuItemCount());
        const wxMenuItem* item = menu->FindItemByPosition(next[e.menu]++);
        SCOPED_TRACE(e.label);
        if (e.id == 0)
        {
            EXPECT_TRUE(item->IsSeparator());
            continue;
        }
        EXPECT_EQ(item->GetId(), e.id);
        EXPECT_EQ(item->GetKind(), wxITEM_NORMAL);
        // The label includes the accelerator after the tab, so the shortcut is checked together
        // with the text.
        EXPECT_EQ(item->GetItemLabel(), wxString(e.label));
        EXPECT_EQ(item->GetHelp(), wxString(e.help));
    }
    // After the walk, next[i] is the number of entries listed for menu i; an extra item in the
    // menu makes the counts differ.
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(bar->GetMenu(i)->GetMenuItemCount(), next[i]) << "menu " << i;
    // The window is built with no status bar.
    EXPECT_EQ(frame->GetStatusBar(), nullptr);
}

// The list is filled from the collection folders as they stand when the window is built, whatever the index.
TEST(MainWindowCollection, HiddenDropDownListsTheFolders)
{
    // A plain TEST with no BuiltSkin: the frame is built over whatever skin globals the process
    // holds at that point.
    struct Case
    {
        std::vector<wxString> folders;
        int index;
    };
    // The cases cover no folders, an index inside the list, an index of 2 with only two folders,
    // and a single folder. The list must match the folders in every case.
    const Case cases[] = {
        {{}, 0},
        {{"/sets/a", "/sets/b & c", "/sets/d"}, 1},
        {{"/sets/a", "/sets/b"}, 2},
        {{"/sets/a"}, 0},
    };
    // The globals are saved and then restored after the loop. The loop has only EXPECTs, so the
    // restore always runs.
    const std::vector<wxString> savedFolders = CollectionFolders;
    const int savedIndex = CollectionIndex;
    for (const Case& c : cases)
    {
        CollectionFolders = c.folders;
        CollectionIndex = c.index;
        MyFrame* frame = new MyFrame("Tessaro");
        MyPopup* popup = frame->m_collectionPopup;
        EXPECT_EQ(popup, frame->FindWindow(ID_COLLECTION_POPUP));
        EXPECT_EQ(popup->m_list->m_items, c.folders);
        // The count follows the folder list, not the index: 3 for the second case, 0 for the
        // first.
        EXPECT_EQ(popup->m_itemCount, static_cast<int>(c.folders.size()));
        EXPECT_FALSE(popup->IsShown());
        EXPECT_EQ(popup->GetWindowStyleFlag(), wxBU_LEFT);
        EXPECT_EQ(popup->m_hoverColour, wxColour(240, 150, 20));
        frame->Destroy();
    }
    CollectionFolders = savedFolders;
    CollectionIndex = savedIndex;
}

// Without the skin the window is still built: pictures are empty and the folder button has no size.
TEST(MainWindowWithoutSkin, BuildsWithEmptyPictures)
{
    // Empties the skin bitmaps, leaving the same state that BuiltSkin's destructor leaves; the
    // test does not put them back.
    g_skinBitmaps = SkinBitmaps();
    MyFrame* frame = new MyFrame("Tessaro");
    // The folder button takes its picture's size, so an empty picture gives 0 x 0.
    EXPECT_EQ(frame->FindWindow(ID_OPEN_FOLDER)->GetSize(), wxSize(0, 0));
    // The ID_NOW button stays 15 x 15 even with no picture.
    EXPECT_EQ(frame->FindWindow(ID_NOW)->GetSize(), wxSize(15, 15));
    frame->Destroy();
}

TEST_F(MainWindow, WindowIconComesInSeveralSizes)
{
    const wxIconBundle icons = frame->GetIcons();
    // Exactly four icons; each size below must be present at that exact width.
    ASSERT_EQ(icons.GetIconCount(), 4u);
    for (int size : {16, 32, 48, 64})
        EXPECT_EQ(icons.GetIconOfExactSize(size).GetWidth(), size);
}

// A preset reaches every control built with skin colours; only the big preview, which shows pictures, keeps what
// it was built with.
TEST_F(MainWindow, ApplySkinColoursRecoloursEveryControlBuiltWithSkinColours)
{
    // Colours built with, before the skin changes.
    struct Kept
    {
        wxWindow* window;
        wxColour foreground, background;
        // Whether the window had a foreground of its own. If not, it shows the frame's foreground,
        // which the preset does change.
        bool ownForeground;  // otherwise it shows the frame's
    };
    std::vector<Kept> kept;
    // Windows the preset must leave alone. Their colours are taken before the skin changes, so
    // that afterwards they can be compared with their build-time colours.
    std::vector<wxWindow*> unlisted = {frame->m_bigPreview};
    for (wxWindow* window : unlisted)
        kept.push_back(
            {window, window->GetForegroundColour(), window->GetBackgroundColour(), window->UseForegroundColour()});

    // Each colour gets a distinct value, so a control that takes the wrong colour is caught. For
    // example, Cfg (1,2,3) and Cinputfg (7,8,9) tell plain text apart from input text.
    SkinColours& c = g_skinColours;
    c.Cbg = wxColour(0, 0, 80);
    c.Cfg = wxColour(1, 2, 3);
    c.Cinputbg = wxColour(4, 5, 6);
    c.Cinputfg = wxColour(7, 8, 9);
    c.Cinputsel = wxColour(10, 11, 12);
    c.CE1fg = wxColour(13, 14, 15);
    c.CE1bg = wxColour(16, 17, 18);
    c.Cbut = wxColour(19, 20, 21);
    // Only the globals were changed above; the controls change only through this call.
    frame->ApplySkinColours();

    struct Expected
    {
        wxWindow* window;
        // Null means the foreground is not compared, and only the background is checked for that
        // window.
        const wxColour* foreground;  // null: not set
        const wxColour* background;
    };
    const Expected expected[] = {
        {frame->m_nameText, &c.Cinputfg, &c.Cinputbg},
        {frame->m_secondText, &c.Cinputfg, &c.Cinputbg},
        {frame->m_sunColourText, &c.Cinputfg, &c.Cinputbg},
        {frame->m_projectionPopup, &c.Cinputfg, &c.Cinputbg},
        {frame->m_applyAllMapsBox, &c.Cinputfg, &c.Cinputbg},
        {frame->m_applyToLightBox->m_caption, &c.Cinputfg, &c.Cinputbg},
        {frame->m_lightCanvas, &c.Cfg, &c.Cbg},
        {frame->m_loadMapImageButton, &c.Cinputfg, &c.Cinputbg},
        {frame->m_histogramSwitch, &c.Cinputfg, &c.Cinputbg},
        {frame->m_sliderHeight, nullptr, &c.Cinputbg},
        {frame->m_degreeButton, &c.Cinputfg, &c.Cbg},
        {frame->m_openFolderButton, nullptr, &c.Cbg},
        {frame->m_sunPlaceSwitch, &c.Cfg, &c.Cbg},
        {frame->m_refButton, nullptr, &c.Cbut},
        {frame->m_imageTitle, &c.CE1fg, &c.CE1bg},
        {frame->m_pageTitle, &c.Cfg, &c.Cbg},
        {frame->m_northLabel, &c.Cfg, &c.Cbg},
        {frame->m_midValue, &c.Cfg, &c.Cbg},
        {frame->m_objectLabel, &c.Cfg, &c.Cbg},
        {frame->m_previewLabel, &c.Cfg, &c.Cbg},
        {frame->m_objectText, &c.Cinputfg, &c.Cinputbg},
        {frame->m_previewText, &c.Cinputfg, &c.Cinputbg},
        {frame->m_loadPreviewButton, &c.Cinputfg, &c.Cinputbg},
        {frame->m_makePreviewButton, &c.Cfg, &c.Cbg},
        {frame->m_loadObjectButton, &c.Cinputfg, &c.Cinputbg},
        {frame->m_objectMapButton, &c.Cinputfg, &c.Cinputbg},
        {frame->m_platesButton, nullptr, &c.Cbut},
        {frame->m_histogram, nullptr, &c.Cinputbg},
        {frame->m_collectionPopup, &c.Cinputfg, &c.Cinputbg},
        {frame->m_plateView, &c.Cfg, &c.Cbg},
        {frame->m_plateCanvas, &c.Cfg, &c.Cbg},
        {frame->m_plateCanvas->m_commentText, &c.Cinputfg, &c.Cinputbg},
        {frame->GetMenuBar(), &c.Cinputfg, &c.Cinputbg},
        {frame, &c.Cfg, &c.Cbg},
    };
    for (const Expected& e : expected)
    {
        // Each failure is labelled with the window's name.
        SCOPED_TRACE(e.window->GetName().utf8_str().data());
        if (e.foreground)
        {
            EXPECT_EQ(e.window->GetForegroundColour(), *e.foreground);
        }
        EXPECT_EQ(e.window->GetBackgroundColour(), *e.background);
    }
    for (const Kept& k : kept)
    {
        SCOPED_TRACE(k.window->GetName().utf8_str().data());
        // The foreground is compared only when the window had one of its own; otherwise it follows
        // the frame's new colour.
        if (k.ownForeground)
        {
            EXPECT_EQ(k.window->GetForegroundColour(), k.foreground);
        }
        EXPECT_EQ(k.window->GetBackgroundColour(), k.background);
    }

    // Both check boxes take the input colours for caption, hover and background, in addition to
    // the window colours checked above.
    for (MyCheckbox* box : {frame->m_applyAllMapsBox, frame->m_applyToLightBox})
    {
        EXPECT_EQ(box->m_captionColour, c.Cinputfg);
        EXPECT_EQ(box->m_captionHoverColour, c.Cinputsel);
        EXPECT_EQ(box->m_captionBackground, c.Cinputbg);
    }
    // The projection drop-down recolours its drawn text, hover and list as well as its own window.
    MyPopup* projection = frame->m_projectionPopup;
    EXPECT_EQ(projection->m_textColour, c.Cinputfg);
    EXPECT_EQ(projection->m_backColour, c.Cinputbg);
    EXPECT_EQ(projection->m_hoverColour, c.Cinputsel);
    EXPECT_EQ(projection->m_list->GetForegroundColour(), c.Cinputfg);
    EXPECT_EQ(projection->m_list->GetBackgroundColour(), c.Cinputbg);
}

// The bound rows so far: the name field stores what it shows (the paint relies on it, see the screen tests).
TEST_F(MainWindow, NameFieldStoresItsTextInTheSet)
{
    // The names include an empty one and non-ASCII text with an ampersand; each must be stored
    // exactly as shown.
    const wxString names[] = {"Alps at dawn", "", "Ünïcødé & more"};
    for (const wxString& name : names)
    {
        // SetValue, unlike ChangeValue, sends a text event, and the frame's binding stores the
        // field's text in m_header.name.
        frame->m_nameText->SetValue(name);
        EXPECT_EQ(frame->m_header.name, name);
    }
    // Another field's text is not the name.
    frame->m_authorText->SetValue("Someone");
    // The author field's text must not reach the name, so the name still holds the last value set,
    // names[2].
    EXPECT_EQ(frame->m_header.name, names[2]);
}

}  // namespace
}  // namespace mainwindow
