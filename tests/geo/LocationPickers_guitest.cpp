// The location pickers in the main window: the placemark list, the degree dialog with its kml and photo imports,
// and the world-map dialog, driven as a user would and read back under Xvfb.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/modalhook.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "controls/MyTxtCanvas.h"
#include "geo/GpsPhoto.h"
#include "geo/MyDegreeDiag.h"
#include "geo/MyKltCanvas.h"
#include "geo/MyWorldDialog.h"
#include "imaging/ImageFile.h"
#include "platform/CNumbers.h"
#include "imaging/SharedFloatImage.h"
#include "preview/GLCanvasW.h"
#include "setdoc/MainWindowTestSupport.h"
#include "skin/MainWindowIds.h"
#include "skin/Skin.h"
#include "support/GuiTestSupport.h"
#include "support/TestSupport.h"

namespace {

using mainwindow::BuiltSkin;

// Sends a button command with the given id straight into the target's handler chain, as a click
// would, so it runs at once rather than waiting in the queue.
void Press(wxWindow* target, int id)
{
    wxCommandEvent press(wxEVT_BUTTON, id);
    press.SetEventObject(target);
    target->GetEventHandler()->ProcessEvent(press);
}

// Only the key code is filled in, so a handler that reads modifiers or the Unicode character sees
// the event's defaults.
void Key(wxWindow* target, int code)
{
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = code;
    key.SetEventObject(target);
    target->GetEventHandler()->ProcessEvent(key);
}

// The position is in the target's client coordinates, the way a real click arrives. Scrolled
// windows therefore get a point on screen, not a point in the list.
void Mouse(wxWindow* target, wxEventType type, int x, int y)
{
    wxMouseEvent event(type);
    event.SetPosition(wxPoint(x, y));
    event.SetEventObject(target);
    target->GetEventHandler()->ProcessEvent(event);
}

// Each test gets a new main window whose location starts at 47.376888, 8.5. The tests either
// change that location or check that it stayed.
class Location : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The image library is set up before the frame, which can load pictures while it is being
        // built.
        InitImageLibrary();
        frame = new MyFrame("Tessaro");
        frame->m_header.geoLat = 47.376888;
        frame->m_header.geoLong = 8.5;
    }
    void TearDown() override
    {
        // Destroy on a top-level window is deferred. The short pump lets the frame actually go
        // away before the next test builds its own.
        frame->Destroy();
        PumpFor(30);
        // The shared image is emptied so a map left by one test cannot make another test's check
        // that it was released pass or fail.
        SharedFloatImage.reset();
    }
    void Command(int id) { Press(frame, id); }

    // As a fixture member, it is constructed before SetUp runs and so exists while the frame is
    // built.
    BuiltSkin skin;
    MyFrame* frame = nullptr;
};

}  // namespace

// Six placemarks give a virtual height of 120, so rows are 20 pixels tall and a click at y picks
// row y / 20. For example, 39 gives row 1, 40 gives row 2 and 0 gives row 0.
TEST_F(Location, PlacemarkListPicksRowsAndKeepsItsSizeAfterAnEmptyImport)
{
    auto* dialog = new wxDialog(frame, wxID_ANY, "list", wxDefaultPosition, wxSize(300, 300));
    auto* list = new MyKltCanvas(dialog, wxID_ANY, wxPoint(0, 0), wxSize(180, 100));
    new wxWindow(dialog, wxID_ANY, wxPoint(250, 250), wxSize(4, 4));
    EXPECT_EQ(wxString(list->GetClassInfo()->GetClassName()), "MyKltCanvas");
    EXPECT_EQ(list->m_selectedRow, -1) << "no row is highlighted before the first click";
    int reached = 0;
    // Counts the row-selected notices that reach the dialog, which shows that the list passes each
    // click on after handling it.
    dialog->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { ++reached; }, ID_ROW_SELECTED);

    list->SetPlacemarks({{"a", 1, 2}, {"b", 3, 4}, {"c", 5, 6}, {"d", 7, 8}, {"e", 9, 10}, {"f", 11, 12}});
    EXPECT_EQ(list->GetVirtualSize().y, 120);
    for (const auto& [y, row] : {std::pair{39, 1}, std::pair{40, 2}, std::pair{0, 0}})
    {
        Mouse(list, wxEVT_LEFT_DOWN, 20, y);
        EXPECT_EQ(list->m_selectedRow, row) << y;
    }
    // The count is read only after pending events are run, so notices that the list queues rather
    // than sends at once are counted too.
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(reached, 3) << "each press travels on to the dialog after the handler";
    // The wheel scrolls both ways, a page where a notch means a screen, and stops at either end.
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    // A rotation of -120 over a delta of 120 is one notch toward the end of the list. The view
    // start must move down from 0.
    wheel.m_wheelRotation = -120;
    wheel.m_wheelDelta = 120;
    wheel.m_linesPerAction = 3;
    wheel.SetEventObject(list);
    list->GetEventHandler()->ProcessEvent(wheel);
    const int oneNotch = list->GetViewStart().y;
    EXPECT_GT(oneNotch, 0);
    // Ten more notches are far more than six 20-pixel rows in a 100-pixel view need. The end stops
    // at row 6, one past the last row index, and does not run past it.
    for (int i = 0; i < 10; ++i)
        list->GetEventHandler()->ProcessEvent(wheel);
    EXPECT_EQ(list->VisibleRows().second, 6) << "the last row is reached";
    wheel.m_wheelRotation = 120;
    for (int i = 0; i < 10; ++i)
        list->GetEventHandler()->ProcessEvent(wheel);
    EXPECT_EQ(list->GetViewStart().y, 0);
    // Returns to the top so the empty import below starts from a known position.
    list->Scroll(0, 0);
    // An import that finds nothing keeps the old size; the row picked before names nothing any more.
    list->SetPlacemarks({});
    EXPECT_EQ(list->placemarkCount, 0);
    EXPECT_EQ(list->GetVirtualSize().y, 120);
    EXPECT_EQ(list->m_selectedRow, -1);

    // A second file's list shows no row picked, whichever row was picked in the first.
    list->SetPlacemarks({{"a", 1, 2}, {"b", 3, 4}, {"c", 5, 6}});
    // A click at y 25 lies in row 1, since 25 / 20 is 1.
    Mouse(list, wxEVT_LEFT_DOWN, 20, 25);
    ASSERT_EQ(list->m_selectedRow, 1);
    list->SetPlacemarks({{"x", 1, 2}, {"y", 3, 4}, {"z", 5, 6}});
    EXPECT_EQ(list->m_selectedRow, -1);
    // The bitmap is 60 pixels high, exactly three 20-pixel rows. Pixel (2, 25) lies in row 1,
    // which with nothing selected must have the second alternating background.
    wxBitmap rows(180, 60, 24);
    {
        // The drawing context lives in its own block so it lets go of the bitmap before the bitmap
        // is turned into an image.
        wxMemoryDC dc(rows);
        list->DrawRows(dc, 0, 3);
    }
    const wxImage drawn = rows.ConvertToImage();
    EXPECT_EQ(wxColour(drawn.GetRed(2, 25), drawn.GetGreen(2, 25), drawn.GetBlue(2, 25)), g_skinColours.CE2bg);
    dialog->Destroy();
}

TEST_F(Location, DegreeDialogFillsItsFieldsAndFollowsTyping)
{
    MyDegreeDiag dialog(frame, wxID_ANY, 47.376888, -122.419416, "Degree calculation and kml import");
    EXPECT_EQ(dialog.m_fields[3]->GetValue(), "47.000000");
    EXPECT_EQ(dialog.m_fields[4]->GetValue(), "22.000000");
    EXPECT_EQ(dialog.m_fields[5]->GetValue(), "36.796800");
    EXPECT_EQ(dialog.m_fields[0]->GetValue(), "-122.000000");
    EXPECT_EQ(dialog.m_fields[2]->GetValue(), "9.897600");
    // Filling the fields changes no number: only typing does.
    EXPECT_EQ(dialog.m_latitude, 47.376888);
    EXPECT_EQ(dialog.m_longitude, -122.419416);
    EXPECT_EQ(dialog.m_latReadout->GetLabel(), "la  47.376888");
    // Typing runs the handler at once.
    dialog.m_fields[3]->SetValue("-0");
    EXPECT_NEAR(dialog.m_latitude, -0.376888, 1e-12);
    // Text that is no number leaves the latitude finite. The test expects zero unsigned degrees
    // plus the minutes and seconds, so the result is +0.376888.
    dialog.m_fields[3]->SetValue("nan");
    EXPECT_TRUE(std::isfinite(dialog.m_latitude));
    EXPECT_NEAR(dialog.m_latitude, 0.376888, 1e-12);
    // Typing alone neither picks a placemark nor closes the dialog, so the result stays 0.
    EXPECT_EQ(dialog.m_placemarkList->m_selectedRow, -1);
    EXPECT_EQ(dialog.m_dialogResult, 0);
}

// Every value the degree dialog shows is one it takes: accepted unedited it gives back the location it came with,
// each field typed again as it stands is taken and keeps the location to the seconds' last decimal, and a field
// changed alone joins the others as they are shown (6.6 shows 6 36 0, so 34 minutes give 6 34 0).
TEST_F(Location, DegreeDialogShowsOnlyValuesItTakesBack)
{
    // Emptying each field first and then restoring its text makes every field's handler run on the
    // text exactly as shown, in the order 0 to 5.
    const auto retypeAll = [](MyDegreeDiag& d) {
        for (wxTextCtrl* field : d.m_fields)
        {
            const wxString text = field->GetValue();
            field->SetValue("");
            field->SetValue(text);
        }
    };
    // The tolerance 1.4e-10 is half a unit in the seconds' sixth decimal, expressed in degrees:
    // 0.0000005 / 3600 ≈ 1.39e-10. A tolerance of 0 means no drift at all is allowed.
    const struct
    {
        const char* what;
        double latitude, longitude;
        std::function<void(MyDegreeDiag&)> type;  // empty: accepted as filled
        const char* longitudeFields;              // as shown when the dialog opens
        double keptLatitude, keptLongitude;       // afterwards
        double within;
    } cases[] = {
        {"unedited", 52.2, 6.6, {}, "6.000000 36.000000 0.000000", 52.2, 6.6, 0.0},
        {"retyped", 52.2, 6.6, retypeAll, "6.000000 36.000000 0.000000", 52.2, 6.6, 1.4e-10},
        {"the minutes alone", 52.2, 6.6, [](MyDegreeDiag& d) { d.m_fields[1]->SetValue("34"); },
         "6.000000 36.000000 0.000000", 52.2, DmsToDecimal(Dms{6, 34, 0}), 1e-15},
        {"unedited, near the limit", -0.0001, 179.99999999, {}, "179.000000 59.000000 59.999964", -0.0001,
         179.99999999, 0.0},
        {"retyped, near the limit", -0.0001, 179.99999999, retypeAll, "179.000000 59.000000 59.999964", -0.0001,
         179.99999999, 1.4e-10},
        {"unedited, seconds rounding to the next degree", -0.99999999999, 179.9999999999, {},
         "180.000000 0.000000 0.000000", -0.99999999999, 179.9999999999, 0.0},
        {"retyped, seconds rounding to the next degree", -0.99999999999, 179.9999999999, retypeAll,
         "180.000000 0.000000 0.000000", -0.99999999999, 179.9999999999, 1.4e-10},
    };
    std::vector<wxString> told;
    // Messages for the user are collected instead of shown, so a refusal can be read and no
    // message box blocks the test.
    frame->m_tellUser = [&](const wxString& message) { told.push_back(message); };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        told.clear();
        frame->m_header.geoLat = c.latitude;
        frame->m_header.geoLong = c.longitude;
        wxString shown;
        // The lambda runs while the modal dialog is up. The assertion on m_shown below confirms
        // that it opened exactly once.
        AnswerModal<MyDegreeDiag> answer([&](MyDegreeDiag& dialog) {
            shown = dialog.m_fields[0]->GetValue() + " " + dialog.m_fields[1]->GetValue() + " " +
                    dialog.m_fields[2]->GetValue();
            if (c.type)
                c.type(dialog);
            // 1606 stores like wxID_OK, and 1607 leaves like wxID_EXIT, as the next test checks.
            Press(&dialog, 1606);
            // If the dialog is still up after 1606, it refused the values. Cancelling ends the
            // modal loop so the command can return.
            if (dialog.IsShown())
                Press(&dialog, 1607);  // refused: what it said is checked below
        });
        Command(ID_DEGREE_DIALOG);
        ASSERT_EQ(answer.m_shown, 1);
        EXPECT_EQ(shown, c.longitudeFields);
        // The streamed told[0] is only evaluated when the expectation fails, that is, when the
        // list is not empty.
        EXPECT_TRUE(told.empty()) << told[0];
        // Near the limit, 179.99999999 shows as 59 minutes and 59.999964 seconds (0.99999999 × 60
        // = 59.9999994, then 0.9999994 × 60). In the rounding case, 59.99999964 seconds prints as
        // 60.000000, so the display carries to 180 0 0. Retyping that gives 180, which is 1e-10
        // from the start value and still within tolerance.
        if (c.within == 0.0)
        {
            EXPECT_EQ(frame->m_header.geoLat, c.keptLatitude);
            EXPECT_EQ(frame->m_header.geoLong, c.keptLongitude);
        }
        EXPECT_NEAR(frame->m_header.geoLat, c.keptLatitude, c.within);
        EXPECT_NEAR(frame->m_header.geoLong, c.keptLongitude, c.within);
        // A latitude such as -0.0001 has zero whole degrees, so its minus rests on a negative zero
        // in the degrees field. This check shows that the sign survives.
        EXPECT_EQ(std::signbit(frame->m_header.geoLat), std::signbit(c.keptLatitude));
    }
}

// 12 degrees 30 minutes 0 seconds gives 12.5. Setting the longitude degrees to 0 over the 20 0 0
// shown for 20.0 gives 0.0.
TEST_F(Location, DegreeDialogOkStoresCancelAndCloseBoxLeave)
{
    const struct
    {
        int button;  // 0: the close box
        bool stored;
    } cases[] = {{1606, true}, {int(wxID_OK), true}, {1607, false}, {int(wxID_EXIT), false}, {0, false}};
    for (const auto& c : cases)
    {
        frame->m_header.geoLat = 10.0;
        frame->m_header.geoLong = 20.0;
        AnswerModal<MyDegreeDiag> answer([&](MyDegreeDiag& dialog) {
            dialog.m_fields[3]->SetValue("12");
            dialog.m_fields[4]->SetValue("30");
            dialog.m_fields[5]->SetValue("0");
            dialog.m_fields[0]->SetValue("0");  // a text that is no number is refused (see the refusals below)
            // Case 0 stands for the close box and leaves through Close() instead of a button.
            if (c.button)
                Press(&dialog, c.button);
            else
                dialog.Close();
        });
        Command(ID_DEGREE_DIALOG);
        ASSERT_EQ(answer.m_shown, 1);
        if (c.stored)
        {
            EXPECT_DOUBLE_EQ(frame->m_header.geoLat, 12.5) << c.button;
            EXPECT_DOUBLE_EQ(frame->m_header.geoLong, 0.0);
            // The main window's latitude field is refreshed after storing, so it must begin with
            // the new value.
            EXPECT_EQ(frame->m_latText->GetValue().Left(4), "12.5") << "the panel shows the new location";
        }
        else
        {
            EXPECT_EQ(frame->m_header.geoLat, 10.0) << c.button;
            EXPECT_EQ(frame->m_header.geoLong, 20.0);
        }
    }
}

// The first placemark gives a Point as longitude, latitude, altitude. The second gives only a
// LookAt, whose longitude uses a comma as its decimal sign and must still read as -78.5.
TEST_F(Location, DegreeDialogImportsKmlPlacemarksAndPhotoGps)
{
    TempFolder folder;
    WriteFileBytes(folder.File("places.KML"), "<?xml version=\"1.0\"?>\n<kml>\n<Placemark id=\"p1\">\n<name>Zurich</name>\n"
                                              "<Point><coordinates>8.5,47.25,0</coordinates></Point>\n</Placemark>\n"
                                              "<Placemark>\n<name>Quito</name>\n<LookAt><longitude>-78,5</longitude>\n"
                                              "<latitude>-0.25</latitude></LookAt>\n</Placemark>\n</kml>\n");
    std::vector<wxString> asked;
    frame->m_chooseFile = [&](const wxString& title, const wxString&, const wxString& wildcard) -> wxString {
        asked.push_back(wildcard);
        if (title.Contains("kml"))
            return folder.File("places.KML");
        return "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/sample1.jpg";
    };
    double shownLat = 0, shownLong = 0;
    AnswerModal<MyDegreeDiag> answer([&](MyDegreeDiag& dialog) {
        Press(&dialog, 1608);
        // Two placemarks come in, Zurich in row 0 and Quito in row 1.
        EXPECT_EQ(dialog.m_placemarkList->placemarkCount, 2);
        // A click at y 25 falls in row 1, Quito. Pending events are run so the row notice reaches
        // the dialog.
        Mouse(dialog.m_placemarkList, wxEVT_LEFT_DOWN, 10, 25);
        wxTheApp->ProcessPendingEvents();
        // For -0.25, the degrees show as negative zero and the minutes as 0.25 × 60 = 15.
        EXPECT_EQ(dialog.m_fields[3]->GetValue(), "-0.000000");
        EXPECT_EQ(dialog.m_fields[4]->GetValue(), "15.000000");
        EXPECT_DOUBLE_EQ(dialog.m_latitude, -0.25);
        EXPECT_DOUBLE_EQ(dialog.m_longitude, -78.5);
        // A click below the last row changes nothing.
        Mouse(dialog.m_placemarkList, wxEVT_LEFT_DOWN, 10, 75);
        wxTheApp->ProcessPendingEvents();
        EXPECT_DOUBLE_EQ(dialog.m_latitude, -0.25);
        // The photograph's position replaces it.
        Press(&dialog, 1609);
        shownLat = dialog.m_latitude;
        shownLong = dialog.m_longitude;
        Press(&dialog, 1606);
    });
    Command(ID_DEGREE_DIALOG);
    ASSERT_EQ(answer.m_shown, 1);
    EXPECT_NEAR(shownLat, 39.9155556, 1e-5);
    EXPECT_NEAR(shownLong, 116.3908333, 1e-5);
    // The stored value equals the one the dialog last showed, so accepting adds no rounding.
    EXPECT_DOUBLE_EQ(frame->m_header.geoLat, shownLat);
    ASSERT_EQ(asked.size(), 2u);
    // The kml chooser offers an upper-case pattern. The photo chooser's last filter matches any
    // file.
    EXPECT_TRUE(asked[0].Contains("*.KML"));
    EXPECT_EQ(asked[1].AfterLast('|'), "*");
}

namespace {

// A world map of the program folder: left half red, right half blue.
class TestWorldMap
{
public:
    // The map is split at x 128, so after JPEG compression each half stays clearly red or clearly
    // blue for the threshold check. The program folder is pointed at the temporary folder for as
    // long as this object lives.
    TestWorldMap()
    {
        wxFileName::Mkdir(m_folder.File("img"));
        FreeImagePtr map(FreeImage_Allocate(256, 128, 24));
        for (int y = 0; y < 128; ++y)
        {
            BYTE* row = FreeImage_GetScanLine(map.get(), y);
            for (int x = 0; x < 256; ++x)
            {
                // The FreeImage channel offsets place each colour in the byte order the library
                // uses for 24-bit scanlines.
                row[3 * x + FI_RGBA_RED] = x < 128 ? 255 : 0;
                row[3 * x + FI_RGBA_GREEN] = 0;
                row[3 * x + FI_RGBA_BLUE] = x < 128 ? 0 : 255;
            }
        }
        EXPECT_TRUE(SaveImage(map.get(), m_folder.File("img/earthmap.jpg"), FIF_JPEG));
        ::setenv("TESSARO_PROGRAM_DIR", m_folder.Path().utf8_str(), 1);
    }
    // The destructor body runs before the folder member is destroyed, so the variable is pointed
    // back at the build folder first.
    ~TestWorldMap() { ::setenv("TESSARO_PROGRAM_DIR", TESSARO_BUILD_DIR, 1); }

private:
    TempFolder m_folder;
};

// Waits, pumping events, until the window is really on screen, giving up after 5000.
bool OnScreen(wxWindow* window)
{
    return PumpUntil([window] { return window->IsShownOnScreen(); }, 5000);
}

}  // namespace

TEST_F(Location, WorldMapShowsTheMapAndAClickThenReturnWritesTheLocation)
{
    TestWorldMap map;
    int redLeft = 0, blueRight = 0;
    double picked[2] = {}, pixel[2] = {};  // latitude, longitude
    AnswerModal<MyWorldDialog> answer([&](MyWorldDialog& dialog) {
        GLCanvasW* view = dialog.m_mapView;
        ASSERT_TRUE(OnScreen(view));
        // The view must finish setting up its GL state before Render and reading back pixels mean
        // anything.
        EXPECT_TRUE(PumpUntil([view] { return view->m_glReady; }, 3000));
        EXPECT_FALSE(SharedFloatImage) << "the first draw took the map";
        const wxSize size = view->GetClientSize();
        // Pick coordinates map to degrees as latitude = y × 180 and longitude = x × 360, so ±0.5
        // spans the whole map. Moving the mark to -0.3, 0.3 keeps its lines off the sampled
        // columns.
        view->m_pickX = -0.3f;  // keep the mark and its lines away from the samples
        view->m_pickY = 0.3f;
        view->Render();
        // The samples are read from the back buffer.
        glReadBuffer(GL_BACK);
        unsigned char left[3] = {}, right[3] = {};
        // GL counts rows from the bottom. The samples sit at one eighth and seven eighths of the
        // width, deep inside the red and blue halves, 20 rows from the middle.
        glReadPixels(size.x / 8, size.y / 2 + 20, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, left);
        glReadPixels(size.x * 7 / 8, size.y / 2 + 20, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, right);
        redLeft = left[0] > 200 && left[2] < 60;
        blueRight = right[2] > 200 && right[0] < 60;
        // A click at a third of the width and height sets the pick. The expected degrees are taken
        // from the view's own pick values, so the test does not depend on the view's exact size.
        Mouse(view, wxEVT_LEFT_DOWN, size.x / 3, size.y / 3);
        picked[0] = view->m_pickY * 180.0;
        picked[1] = view->m_pickX * 360.0;
        // One pixel spans 180 / height degrees of latitude. In a view 300 pixels high, that is 0.6
        // degrees.
        pixel[0] = 180.0 / size.y;
        pixel[1] = 360.0 / size.x;
        Key(view, WXK_RETURN);
    });
    Command(ID_WORLD_MAP);
    ASSERT_EQ(answer.m_shown, 1);
    EXPECT_TRUE(redLeft);
    EXPECT_TRUE(blueRight);
    // The point clicked, to the digits a pixel of the map spans (more than half a degree: one decimal).
    const double written[2] = {frame->m_header.geoLat, frame->m_header.geoLong};
    for (int i = 0; i < 2; ++i)
    {
        // Because a pixel spans more than 0.1 degree, rounding to one decimal stays within half a
        // pixel of the point clicked.
        ASSERT_GT(pixel[i], 0.1);
        EXPECT_NEAR(written[i], picked[i], pixel[i] / 2);
        // The written value must already be rounded to tenths. FormatCShortest prints it in full
        // if it is not.
        EXPECT_EQ(written[i], std::round(written[i] * 10) / 10) << FormatCShortest(written[i]);
    }
    // The click at a third of the height is off the equator, so a latitude of zero would mean
    // nothing was taken.
    EXPECT_NE(written[0], 0.0);
    EXPECT_FALSE(SharedFloatImage);
}

// Return and a right press accept the mark where it stands, while Escape and the close box leave.
// In every case the start latitude must come back unchanged.
TEST_F(Location, WorldMapKeysAndRightPress)
{
    TestWorldMap map;
    const double startLat = 47.376888;
    const struct
    {
        const char* what;
        std::function<void(MyWorldDialog&)> act;
        bool accepted;
    } cases[] = {
        {"Return", [](MyWorldDialog& d) { Key(d.m_mapView, WXK_RETURN); }, true},
        {"right press, without moving the mark",
         [](MyWorldDialog& d) { Mouse(d.m_mapView, wxEVT_RIGHT_DOWN, 5, 5); }, true},
        {"Escape", [](MyWorldDialog& d) { Key(d.m_mapView, WXK_ESCAPE); }, false},
        {"another key only copies, then the close box",
         [](MyWorldDialog& d) {
             // Another key copies the view's pick into the dialog without closing it. That is why
             // the dialog is still shown and its pick reads 0.25.
             d.m_mapView->m_pickX = 0.25f;
             Key(d.m_mapView, 'A');
             EXPECT_EQ(d.m_pickX, 0.25f);
             EXPECT_TRUE(d.IsShown());
             d.Close();
         },
         false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        frame->m_header.geoLat = startLat;
        frame->m_header.geoLong = 8.5;
        AnswerModal<MyWorldDialog> answer(c.act);
        Command(ID_WORLD_MAP);
        ASSERT_EQ(answer.m_shown, 1);
        EXPECT_EQ(frame->m_header.geoLat, startLat) << "the mark did not move";
        // The shared map image must also be released when the dialog closes before its first draw.
        EXPECT_FALSE(SharedFloatImage) << "also when the dialog closed before its first draw";
    }
}

TEST_F(Location, WorldMapWithoutAMapStillWorksAndKeepsItsSize)
{
    TempFolder empty;
    ::setenv("TESSARO_PROGRAM_DIR", empty.Path().utf8_str(), 1);
    AnswerModal<MyWorldDialog> answer([&](MyWorldDialog& dialog) {
        ASSERT_TRUE(OnScreen(dialog.m_mapView));
        EXPECT_TRUE(PumpUntil([&] { return dialog.m_mapView->m_glReady; }, 3000)) << "drawn untextured";
        // Asking for 500 × 200 leaves at least 600 × 300, a minimum size the dialog keeps. The
        // view is resized to fill the client area.
        dialog.SetSize(500, 200);
        PumpFor(200);
        EXPECT_GE(dialog.GetSize().x, 600);
        EXPECT_GE(dialog.GetSize().y, 300);
        EXPECT_EQ(dialog.m_mapView->GetSize(), dialog.GetClientSize()) << "the view follows the dialog";
        const wxSize size = dialog.m_mapView->GetClientSize();
        // A click on the rightmost column at half height gives longitude 180 and latitude 0. The
        // right press then accepts it.
        Mouse(dialog.m_mapView, wxEVT_LEFT_DOWN, size.x, size.y / 2);
        Mouse(dialog.m_mapView, wxEVT_RIGHT_DOWN, 0, 0);
    });
    Command(ID_WORLD_MAP);
    ::setenv("TESSARO_PROGRAM_DIR", TESSARO_BUILD_DIR, 1);
    // The program folder variable is put back before these assertions, so a failure here still
    // leaves it restored.
    ASSERT_EQ(answer.m_shown, 1);
    EXPECT_NEAR(frame->m_header.geoLong, 180.0, 1e-4);
    EXPECT_NEAR(frame->m_header.geoLat, 0.0, 1e-4);
}

TEST_F(Location, ScrolledPlacemarkListPaintsAndPicksTheRowsOnScreen)
{
    auto* dialog = new wxDialog(frame, wxID_ANY, "list", wxDefaultPosition, wxSize(300, 300));
    // A hundred thousand rows check that drawing and hit-testing work from the scroll position and
    // not from the list's start.
    auto* list = new MyKltCanvas(dialog, wxID_ANY, wxPoint(0, 0), wxSize(180, 100));
    std::vector<Placemark> placemarks;
    for (int i = 0; i < 100000; ++i)
        placemarks.push_back({"P" + std::to_string(i), 1, 2});
    list->SetPlacemarks(std::move(placemarks));
    dialog->Show();
    ASSERT_TRUE(PumpUntil([list] { return list->IsShownOnScreen(); }, 5000));
    const int height = list->GetClientSize().y;
    ASSERT_GT(height, 40);

    // Scroll units are ten pixels. Row 50000's top lies at 50000 × kRowHeight pixels, so dividing
    // by 10 gives the scroll position.
    list->Scroll(0, 50000 * MyKltCanvas::kRowHeight / 10);  // ten pixels a scroll unit
    const auto [first, end] = list->VisibleRows();
    EXPECT_EQ(first, 50000);
    // The end counts a partly visible last row: it is first + ceil(height / row height). A
    // 100-pixel view with 20-pixel rows gives 50005.
    EXPECT_EQ(end, 50000 + (height + MyKltCanvas::kRowHeight - 1) / MyKltCanvas::kRowHeight);

    // y 45 is row 2 from the visible top, and 50000 + 2 gives 50002.
    Mouse(list, wxEVT_LEFT_DOWN, 20, 45);
    EXPECT_EQ(list->m_selectedRow, 50002) << "the row under the pointer, counted from the list's top";
    wxTheApp->ProcessPendingEvents();
    PumpFor(200);
    const wxImage shown = Capture(list);
    auto colourAt = [&](int y) {
        return wxColour(shown.GetRed(150, y), shown.GetGreen(150, y), shown.GetBlue(150, y)).GetAsString(wxC2S_HTML_SYNTAX);
    };
    // The chosen row uses the selection colour, and rows 50001 and 50000 keep their alternating
    // backgrounds.
    EXPECT_EQ(colourAt(45), g_skinColours.Cinputsel.GetAsString(wxC2S_HTML_SYNTAX)) << "the chosen row, where clicked";
    EXPECT_EQ(colourAt(25), g_skinColours.CE2bg.GetAsString(wxC2S_HTML_SYNTAX)) << "row 50001";
    EXPECT_EQ(colourAt(5), g_skinColours.CE1bg.GetAsString(wxC2S_HTML_SYNTAX)) << "row 50000";

    // The wheel reaches the last row.
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    // One event carries 20000 notches, far more than needed, so the end must stop exactly at
    // 100000.
    wheel.m_wheelRotation = -120 * 20000;
    wheel.m_wheelDelta = 120;
    wheel.m_linesPerAction = 3;
    wheel.SetEventObject(list);
    list->GetEventHandler()->ProcessEvent(wheel);
    EXPECT_EQ(list->VisibleRows().second, 100000);
    int x = 0, y = 0;
    // The middle of row 99999 is turned into client coordinates. It must lie inside the view
    // before the click picks it.
    list->CalcScrolledPosition(0, 99999 * MyKltCanvas::kRowHeight + 5, &x, &y);
    EXPECT_LT(y, height);
    Mouse(list, wxEVT_LEFT_DOWN, 20, y);
    EXPECT_EQ(list->m_selectedRow, 99999);
    dialog->Destroy();
}

TEST_F(Location, EveryRefusedLocationAndEmptySourceIsTold)
{
    TempFolder folder;
    // In the three placemarks, row 0 has latitude 91, row 1 has a longitude that is not a number,
    // and row 2 is written in hexadecimal. Rows 0, 1 and 2 are picked at y 5, 25 and 45.
    WriteFileBytes(folder.File("beyond.kml"),
                   "<kml><Placemark><name>Past the pole</name><Point><coordinates>10,91</coordinates></Point>"
                   "</Placemark><Placemark><name>Broken</name><Point><coordinates>x,1</coordinates></Point>"
                   "</Placemark><Placemark><name>Hex</name><Point><coordinates>0x10,0x20</coordinates></Point>"
                   "</Placemark></kml>");
    WriteFileBytes(folder.File("empty.kml"), "<kml><Document><name>Nothing here</name></Document></kml>");
    WriteFileBytes(folder.File("broken.kml"), "<kml>\n<Placemark>\n</kml>\n");
    WriteFileBytes(folder.File("notes.txt"), "not a picture");
    {
        FreeImagePtr photo(FreeImage_Allocate(16, 16, 24));
        ASSERT_TRUE(SaveImage(photo.get(), folder.File("no gps.jpg"), FIF_JPEG));
    }
    // The latitude minutes have a zero denominator, which must surface as a refused NaN latitude.
    WriteGpsPhoto(folder.File("zero.jpg"), {{52, 1}, {30, 0}, {0, 1}}, {{13, 1}, {0, 1}, {0, 1}});
    // Typed into the latitude's degrees (and 30 minutes): no number, so not 0 and not +0.5.
    auto typedDegrees = [](const char* degrees) {
        return [degrees](MyDegreeDiag& d) {
            // Each typed text is followed by OK, and the dialog must stay open.
            d.m_fields[3]->SetValue(degrees);
            d.m_fields[4]->SetValue("30");
            Press(&d, 1606);
            EXPECT_TRUE(d.IsShown()) << "the dialog stays open for a correction";
        };
    };
    // Typed into one minutes or seconds field, then Return: refused, the text kept as typed for a correction.
    auto typedPart = [](int field, const char* text) {
        return [field, text](MyDegreeDiag& d) {
            d.m_fields[field]->SetValue(text);
            // Return is sent as a char-hook event on the dialog, the way the dialog sees keys
            // before the focused field does.
            wxKeyEvent key(wxEVT_CHAR_HOOK);
            key.m_keyCode = WXK_RETURN;
            key.SetEventObject(&d);
            d.GetEventHandler()->ProcessEvent(key);
            EXPECT_TRUE(d.IsShown()) << "the dialog stays open for a correction";
            // The refused text stays in the field unchanged, so the user can correct it.
            EXPECT_EQ(d.m_fields[field]->GetValue(), text);
        };
    };
    const struct
    {
        const char* what;
        const char* file;
        std::function<void(MyDegreeDiag&)> act;
        const char* says;
    } cases[] = {
        {"longitude minutes typed 75", "", typedPart(1, "75"),
         "The longitude minutes \"75\" is not a number from 0 to under 60."},
        {"latitude seconds typed -5", "", typedPart(5, "-5"),
         "The latitude seconds \"-5\" is not a number from 0 to under 60: a minus sign belongs on the degrees."},
        {"a latitude typed beyond 90", "",
         [](MyDegreeDiag& d) {
             d.m_fields[3]->SetValue("95");
             Press(&d, 1606);
             EXPECT_TRUE(d.IsShown()) << "the dialog stays open for a correction";
         },
         "The latitude \"95\" is not between -90 and 90 degrees."},
        {"a longitude typed far beyond 180", "",
         [](MyDegreeDiag& d) {
             d.m_fields[0]->SetValue("1e300");
             Press(&d, 1606);
             EXPECT_TRUE(d.IsShown()) << "the dialog stays open for a correction";
         },
         "The longitude \"1e300\" is not between -180 and 180 degrees."},
        {"a longitude typed with minutes far beyond 180", "",
         [](MyDegreeDiag& d) {
             d.m_fields[0]->SetValue("1e300");
             d.m_fields[1]->SetValue("30");
             // With minutes added, the message quotes the computed value 1e+300 instead of the
             // typed text.
             Press(&d, 1606);
         },
         "The longitude 1e+300 is not between -180 and 180 degrees."},
        {"a longitude typed beyond 180", "",
         [](MyDegreeDiag& d) {
             d.m_fields[0]->SetValue("-216");
             d.m_fields[1]->SetValue("40");
             // The longitude is −(216 + 40/60) = −216.666…, which the message starts to show.
             Press(&d, 1606);
         },
         "The longitude -216.66"},
        {"a placemark past the pole", "beyond.kml",
         [](MyDegreeDiag& d) {
             Press(&d, 1608);
             Mouse(d.m_placemarkList, wxEVT_LEFT_DOWN, 10, 5);
             wxTheApp->ProcessPendingEvents();
         },
         "The placemark Past the pole was not taken: The latitude 91 is not between -90 and 90 degrees."},
        {"a placemark whose longitude is no number", "beyond.kml",
         [](MyDegreeDiag& d) {
             Press(&d, 1608);
             Mouse(d.m_placemarkList, wxEVT_LEFT_DOWN, 10, 25);
             wxTheApp->ProcessPendingEvents();
         },
         "The placemark Broken was not taken: The longitude NaN"},
        {"latitude degrees typed nan", "", typedDegrees("nan"), "The latitude degrees \"nan\" is not a number."},
        {"latitude degrees typed inf", "", typedDegrees("inf"), "The latitude degrees \"inf\" is not a number."},
        {"latitude degrees typed 1e999", "", typedDegrees("1e999"),
         "The latitude degrees \"1e999\" is not a number."},
        {"latitude degrees typed -inf", "", typedDegrees("-inf"), "The latitude degrees \"-inf\" is not a number."},
        {"a placemark in hexadecimal", "beyond.kml",
         [](MyDegreeDiag& d) {
             Press(&d, 1608);
             Mouse(d.m_placemarkList, wxEVT_LEFT_DOWN, 10, 45);
             wxTheApp->ProcessPendingEvents();
         },
         "The placemark Hex was not taken: The latitude NaN"},
        {"a GPS position with a zero denominator", "zero.jpg", [](MyDegreeDiag& d) { Press(&d, 1609); },
         "was not taken: The latitude NaN"},
        {"a kml without placemarks", "empty.kml", [](MyDegreeDiag& d) { Press(&d, 1608); }, "holds no placemark"},
        {"a kml that is not well-formed", "broken.kml", [](MyDegreeDiag& d) { Press(&d, 1608); },
         "mismatched tag at line 3"},
        {"a photo without GPS", "no gps.jpg", [](MyDegreeDiag& d) { Press(&d, 1609); }, "holds no GPS position"},
        {"a file that is no picture", "notes.txt", [](MyDegreeDiag& d) { Press(&d, 1609); }, "is no picture"},
    };
    std::vector<wxString> told;
    frame->m_tellUser = [&](const wxString& message) { told.push_back(message); };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        told.clear();
        frame->m_header.geoLat = 10.0;
        frame->m_header.geoLong = 20.0;
        // Each case's chooser returns its own file. An empty name is used in cases that never open
        // a chooser.
        frame->m_chooseFile = [&](const wxString&, const wxString&, const wxString&) { return folder.File(c.file); };
        double latitude = 0, longitude = 0;
        AnswerModal<MyDegreeDiag> answer([&](MyDegreeDiag& dialog) {
            latitude = dialog.m_latitude;
            longitude = dialog.m_longitude;
            c.act(dialog);
            // Cases that type may change the dialog's numbers on purpose. For every other case, a
            // refused source must leave them as they were.
            if (std::string(c.what).find("typed") == std::string::npos)
            {
                EXPECT_EQ(dialog.m_latitude, latitude) << "the dialog's location did not change";
                EXPECT_EQ(dialog.m_longitude, longitude);
            }
            // Cancel ends the modal loop whatever the case did.
            Press(&dialog, 1607);
        });
        Command(ID_DEGREE_DIALOG);
        ASSERT_EQ(answer.m_shown, 1);
        // Each refusal or empty source produces exactly one message.
        ASSERT_EQ(told.size(), 1u);
        EXPECT_TRUE(told[0].Contains(c.says)) << told[0];
        // File cases name the file in the message, except placemark refusals, which start with the
        // placemark's name instead.
        if (*c.file)
        {
            EXPECT_TRUE(told[0].Contains(folder.File(c.file)) || told[0].StartsWith("The placemark")) << told[0];
        }
        EXPECT_EQ(frame->m_header.geoLat, 10.0);
        EXPECT_EQ(frame->m_header.geoLong, 20.0);
    }

    // A world-map mark off the map, or no number at all.
    TestWorldMap map;
    // 0.75 × 360 = 270 is off the map, and NaN is no number at all. The frame still holds a
    // longitude of 20.0 from the last degree-dialog case.
    for (const float x : {0.75f, std::numeric_limits<float>::quiet_NaN()})
    {
        told.clear();
        AnswerModal<MyWorldDialog> answer([x](MyWorldDialog& dialog) {
            dialog.m_mapView->m_pickX = x;
            Key(dialog.m_mapView, WXK_RETURN);
        });
        Command(ID_WORLD_MAP);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_TRUE(told[0].StartsWith("The point picked on the map was not taken: The longitude ")) << told[0];
        EXPECT_EQ(frame->m_header.geoLong, 20.0);
    }
}

TEST_F(Location, DegreeDialogTextsAreWholeAndApart)
{
    // The widest values a place on Earth gives, and one typed far past the limits.
    MyDegreeDiag dialog(frame, wxID_ANY, -89.999999, -179.999999, "Degree calculation and kml import");
    dialog.Show();
    ASSERT_TRUE(PumpUntil([&] { return dialog.IsShownOnScreen(); }, 5000));
    // Each field and readout must show its whole text. The two readouts must not overlap, and
    // every child must lie inside the dialog without touching another.
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        for (wxTextCtrl* field : dialog.m_fields)
        {
            const wxSize text = field->GetTextExtent(field->GetValue());
            EXPECT_GE(field->GetClientSize().x, text.x + 2) << field->GetValue();
            EXPECT_GE(field->GetClientSize().y, text.y) << field->GetValue();
        }
        for (wxStaticText* readout : {dialog.m_longReadout, dialog.m_latReadout})
        {
            EXPECT_GE(readout->GetSize().x, readout->GetTextExtent(readout->GetLabelText()).x)
                << readout->GetLabelText();
        }
        EXPECT_FALSE(dialog.m_longReadout->GetRect().Intersects(dialog.m_latReadout->GetRect()));
        const wxRect client(wxPoint(0, 0), dialog.GetClientSize());
        for (wxWindow* child : dialog.GetChildren())
        {
            EXPECT_TRUE(client.Contains(child->GetRect())) << child->GetName();
            for (wxWindow* other : dialog.GetChildren())
            {
                if (other != child)
                {
                    EXPECT_FALSE(child->GetRect().Intersects(other->GetRect()))
                        << child->GetName() << " " << child->GetRect().x << "," << child->GetRect().y << " "
                        << other->GetName() << " " << other->GetRect().x << "," << other->GetRect().y;
                }
            }
        }
    };
    check("opened");
    // −216 40 0 gives −216.666667, longer than any real longitude. The readout shows it anyway,
    // and the layout must still hold.
    dialog.m_fields[0]->SetValue("-216");
    dialog.m_fields[1]->SetValue("40");
    dialog.m_fields[2]->SetValue("0");
    EXPECT_EQ(dialog.m_longReadout->GetLabelText(), "lo -216.666667");
    check("typed past the limits");
    dialog.Hide();
}

// Each way into the set's location, accepted without an edit, leaves the numbers as they were to the last digit
// and the set unchanged; a placemark or a photograph's position comes in as its source gives it.
TEST_F(Location, AcceptedWithoutAnEditTheLocationStaysAsItWas)
{
    // More digits than the degree fields show: what the user may have typed in the main window.
    const double kLat = 47.376912345678;
    const double kLong = -122.419416123;
    TestWorldMap map;
    TempFolder folder;
    WriteFileBytes(folder.File("zurich.kml"), "<?xml version=\"1.0\"?>\n<kml>\n<Placemark>\n<name>Zurich</name>\n"
                                              "<Point><coordinates>8.5417,47.3769,0</coordinates></Point>\n"
                                              "</Placemark>\n</kml>\n");
    // The seconds are 3684/100 = 36.84 and 3012/100 = 30.12, with the default N and E references
    // and unsigned rationals.
    WriteGpsPhoto(folder.File("photo.jpg"), {{47, 1}, {22, 1}, {3684, 100}}, {{8, 1}, {32, 1}, {3012, 100}});
    frame->m_chooseFile = [&](const wxString& title, const wxString&, const wxString&) -> wxString {
        return folder.File(title.Contains("kml") ? "zurich.kml" : "photo.jpg");
    };
    // Return reaches the dialog as a char-hook event, as it would from whichever field has focus.
    auto returnKey = [](wxWindow& window) {
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = WXK_RETURN;
        key.SetEventObject(&window);
        window.GetEventHandler()->ProcessEvent(key);
    };
    // The expected photo position is built from the same seconds as the rationals, so the test
    // demands the exact same double.
    const double gpsLat = DmsToDecimal(Dms{47, 22, 36.84});
    const double gpsLong = DmsToDecimal(Dms{8, 32, 30.12});
    const struct
    {
        const char* what;
        int command;
        std::function<void(wxDialog&)> act;
        double latitude, longitude;  // afterwards
        bool changed;
    } cases[] = {
        {"degree dialog, Return", ID_DEGREE_DIALOG, returnKey, kLat, kLong, false},
        {"degree dialog, OK", ID_DEGREE_DIALOG, [](wxDialog& d) { Press(&d, 1606); }, kLat, kLong, false},
        {"world map, Return", ID_WORLD_MAP,
         [](wxDialog& d) { Key(static_cast<MyWorldDialog&>(d).m_mapView, WXK_RETURN); }, kLat, kLong,
         false},
        {"world map, right press", ID_WORLD_MAP,
         [](wxDialog& d) { Mouse(static_cast<MyWorldDialog&>(d).m_mapView, wxEVT_RIGHT_DOWN, 5, 5); }, kLat, kLong,
         false},
        {"degree dialog, a kml placemark", ID_DEGREE_DIALOG,
         [&](wxDialog& d) {
             Press(&d, 1608);
             Mouse(static_cast<MyDegreeDiag&>(d).m_placemarkList, wxEVT_LEFT_DOWN, 10, 5);
             wxTheApp->ProcessPendingEvents();
             returnKey(d);
         },
         47.3769, 8.5417, true},
        {"degree dialog, a photograph's position", ID_DEGREE_DIALOG,
         [&](wxDialog& d) {
             Press(&d, 1609);
             returnKey(d);
         },
         gpsLat, gpsLong, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        frame->m_header.geoLat = kLat;
        frame->m_header.geoLong = kLong;
        // The set is marked saved first, so unsaved edits afterwards can only come from the
        // dialog.
        frame->MarkSetSaved();
        ASSERT_FALSE(frame->HasUnsavedEdits());
        int shown = 0;
        // The wrapper counts openings for both dialog types, because each AnswerModal below is
        // typed for one dialog.
        auto act = [&](wxDialog& dialog) {
            ++shown;
            c.act(dialog);
        };
        if (c.command == ID_WORLD_MAP)
        {
            // Each answer is built in its own branch and must live until Command's modal loop
            // returns.
            AnswerModal<MyWorldDialog> answer(act);
            Command(c.command);
        }
        else
        {
            AnswerModal<MyDegreeDiag> answer(act);
            Command(c.command);
        }
        ASSERT_EQ(shown, 1);
        EXPECT_EQ(frame->m_header.geoLat, c.latitude);
        EXPECT_EQ(frame->m_header.geoLong, c.longitude);
        // Accepting without an edit must leave the set unsaved-free. A placemark or a photograph's
        // position counts as an edit.
        EXPECT_EQ(frame->HasUnsavedEdits(), c.changed);
    }
}
