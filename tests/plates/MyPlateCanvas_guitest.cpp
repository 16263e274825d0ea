// The plate list window: thumbnails kept in step with the plates, the announcements it queues for the main
// window, the editors it hides when plates go, and its creation by class name.
#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/textctrl.h>

#include "controls/ApplyButton.h"
#include "controls/MyCheckbox.h"
#include "plates/MyPlateCanvas.h"
#include "skin/MainWindowIds.h"
#include "skin/Skin.h"
#include "platform/Paths.h"
#include "support/OpenWatch.h"
#include "support/TestSupport.h"

namespace {

class PlateCanvas : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "plates", wxPoint(0, 0), wxSize(600, 400));
        canvas = new MyPlateCanvas(frame, wxID_ANY, wxPoint(120, 50), wxSize(450, 200), wxBORDER_NONE);
        frame->Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) {
            if (event.GetId() == ID_PLATES_CHANGED)
                ++changes;
        });
    }
    void TearDown() override
    {
        frame->Destroy();
        wxTheApp->ProcessPendingEvents();
    }

    // The number of announcements a step queues: none while it runs, all after the queue is run.
    int ChangesOf(const std::function<void()>& step)
    {
        wxTheApp->ProcessPendingEvents();
        changes = 0;
        step();
        EXPECT_EQ(changes, 0) << "delivered before the caller returned";
        wxTheApp->ProcessPendingEvents();
        return changes;
    }

    // Stand-ins for the editors the list will carry, all shown.
    void GiveEditors()
    {
        wxTextCtrl** fields[] = {&canvas->m_fileText,      &canvas->m_thumbText,    &canvas->m_rollText,
                                 &canvas->m_uText,         &canvas->m_vText,        &canvas->m_hfovText,
                                 &canvas->m_realHfovText,  &canvas->m_camHeightText, &canvas->m_multiText,
                                 &canvas->m_gammaText,     &canvas->m_distanceText, &canvas->m_commentText,
                                 &canvas->m_previewText};
        for (wxTextCtrl** field : fields)
            *field = new wxTextCtrl(canvas, wxID_ANY);
        for (ApplyButton** button : {&canvas->m_importButton, &canvas->m_loadThumbButton,
                                     &canvas->m_loadPreviewButton})
            *button = new ApplyButton(canvas, wxID_ANY, wxBitmap(), wxBitmap(), 0);
        canvas->m_applyToMapsBox = new MyCheckbox(canvas, wxID_ANY, wxBitmap(), "Apply to Maps");
        canvas->m_applyToPlateBox = new MyCheckbox(canvas, wxID_ANY, wxBitmap(), "Apply to Plate");
    }

    std::vector<wxWindow*> TextFields() const
    {
        return {canvas->m_fileText,      canvas->m_thumbText,    canvas->m_rollText,      canvas->m_uText,
                canvas->m_vText,         canvas->m_hfovText,     canvas->m_realHfovText,  canvas->m_camHeightText,
                canvas->m_multiText,     canvas->m_gammaText,    canvas->m_distanceText,  canvas->m_commentText,
                canvas->m_previewText};
    }
    std::vector<wxWindow*> Buttons() const
    {
        return {canvas->m_importButton, canvas->m_loadThumbButton, canvas->m_loadPreviewButton,
                canvas->m_applyToMapsBox, canvas->m_applyToPlateBox};
    }

    void AddPlates(int count)
    {
        for (int i = 1; i <= count; ++i)
        {
            canvas->AddPlate("", "", "", 0, 0, 0, 0, 0, "");
            canvas->SetWidth(100 * i);
        }
    }

    wxFrame* frame = nullptr;
    MyPlateCanvas* canvas = nullptr;
    int changes = 0;
};

TEST_F(PlateCanvas, StartsEmptyWithTheColumnSizedFromTheWidth)
{
    EXPECT_EQ(canvas->GetName(), "test canvas");
    EXPECT_EQ(canvas->m_plateCount, 0);
    EXPECT_EQ(canvas->m_selectedPlate, -1);
    EXPECT_EQ(canvas->m_movingPlate, -1);
    EXPECT_EQ(canvas->m_relayoutPending, 1);
    EXPECT_EQ(canvas->m_editorLeft, 240);
    EXPECT_EQ(canvas->m_editorWidth, 170);
    EXPECT_EQ(canvas->m_labelWidth, 60);
    EXPECT_EQ(canvas->m_rowHeight, 293);
    EXPECT_TRUE(canvas->m_thumbBitmaps.empty());
}

TEST_F(PlateCanvas, ThumbnailsFollowThePlates)
{
    AddPlates(3);
    ASSERT_EQ(canvas->m_thumbBitmaps.size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FALSE(canvas->m_thumbBitmaps[static_cast<size_t>(i)].IsOk());  // a new plate has none
        canvas->m_thumbBitmaps[static_cast<size_t>(i)] = wxBitmap(10 + i, 10);
    }
    canvas->DeletePlate(1);
    ASSERT_EQ(canvas->m_thumbBitmaps.size(), 2u);
    EXPECT_EQ(canvas->plateWidth[0], 100);
    EXPECT_EQ(canvas->plateWidth[1], 300);
    EXPECT_EQ(canvas->m_thumbBitmaps[0].GetWidth(), 10);
    EXPECT_EQ(canvas->m_thumbBitmaps[1].GetWidth(), 12);

    canvas->DeletePlate(5);
    EXPECT_EQ(canvas->m_thumbBitmaps.size(), 2u);

    // Emptied the way the main window clears a set: through the plain list.
    PlateList& list = *canvas;
    list.ClearPlates();
    EXPECT_TRUE(canvas->m_thumbBitmaps.empty());
    canvas->AddPlate("", "", "", 0, 0, 0, 0, 0, "");
    ASSERT_EQ(canvas->m_thumbBitmaps.size(), 1u);
    EXPECT_FALSE(canvas->m_thumbBitmaps[0].IsOk());
}

TEST_F(PlateCanvas, EveryChangeOfTheListIsAnnouncedOnceAfterTheCallerReturned)
{
    EXPECT_EQ(ChangesOf([&] { canvas->AddPlate("", "", "", 0, 0, 0, 0, 0, ""); }), 1);
    EXPECT_EQ(ChangesOf([&] { canvas->AddPlate("", "", "", 0, 0, 0, 0, 0, ""); }), 1);
    EXPECT_EQ(ChangesOf([&] { canvas->SetPlateFile("a.jpg"); }), 1);
    EXPECT_EQ(ChangesOf([&] { canvas->SetPlatePreview("a_ppreview.jpg"); }), 1);
    EXPECT_EQ(ChangesOf([&] { canvas->SetPlateComment("left wall"); }), 1);
    EXPECT_EQ(ChangesOf([&] { canvas->LoadPlateThumb("missing.png"); }), 1);
    EXPECT_EQ(ChangesOf([&] {
                  canvas->SetU(0.5);
                  canvas->SetV(0.5);
                  canvas->SetRoll(1);
                  canvas->SetHfov(40);
                  canvas->SetRealHfov(40);
                  canvas->SetMulti(2);
                  canvas->SetGamma(2);
                  canvas->SetDistance(3);
                  canvas->SetWidth(10);
                  canvas->SetHeight(5);
              }),
              0);
    EXPECT_EQ(ChangesOf([&] { canvas->DeletePlate(0); }), 1);
    EXPECT_EQ(ChangesOf([&] { canvas->DeletePlate(7); }), 0);
    EXPECT_EQ(ChangesOf([&] { canvas->ClearPlates(); }), 0);
    // With no plate current, the setters change and announce nothing.
    EXPECT_EQ(ChangesOf([&] {
                  canvas->SetPlateFile("b.jpg");
                  canvas->LoadPlateThumb("b.png");
              }),
              0);
}

// A 40 x 20 PNG of one colour.
void WritePng(const wxString& path, BYTE red, BYTE green, BYTE blue)
{
    FreeImagePtr picture(FreeImage_Allocate(40, 20, 24));
    for (unsigned y = 0; y < 20; ++y)
    {
        BYTE* line = FreeImage_GetScanLine(picture.get(), y);
        for (unsigned x = 0; x < 40; ++x, line += 3)
        {
            line[FI_RGBA_RED] = red;
            line[FI_RGBA_GREEN] = green;
            line[FI_RGBA_BLUE] = blue;
        }
    }
    WriteFileBytes(path, LibraryEncodedBytes(picture.get(), FIF_PNG));
}

TEST_F(PlateCanvas, LoadPlateThumbKeepsTheNameAndLoadsFromTheImageFolder)
{
    TempFolder folder;
    const wxString name = wxString::FromUTF8("thumb 50%d ä.png");
    WritePng(folder.File(name), 200, 10, 10);

    canvas->m_imageFolder = folder.Path();
    AddPlates(2);
    canvas->m_currentPlate = 0;
    canvas->LoadPlateThumb(name);
    EXPECT_EQ(canvas->plateThumb[0], name);
    ASSERT_TRUE(canvas->m_thumbBitmaps[0].IsOk());
    EXPECT_EQ(canvas->m_thumbBitmaps[0].GetWidth(), 128);
    EXPECT_EQ(canvas->m_thumbBitmaps[0].GetHeight(), 128);
    const wxImage shown = canvas->m_thumbBitmaps[0].ConvertToImage();
    EXPECT_EQ(shown.GetRed(39, 19), 200);
    EXPECT_EQ(shown.GetRed(40, 0), 0);
    EXPECT_FALSE(canvas->m_thumbBitmaps[1].IsOk());

    // A name without a file keeps the name and leaves an empty thumbnail.
    canvas->LoadPlateThumb("gone.png");
    EXPECT_EQ(canvas->plateThumb[0], "gone.png");
    EXPECT_FALSE(canvas->m_thumbBitmaps[0].IsOk());
}

// A thumbnail name read from a set is a name inside the set's folder: one that climbs out with "..", however it
// is spelled, or a full path, reads nothing outside it, whether the reader sets it or the list reads it when its
// row comes into sight; the name itself is kept as given. A ".." that stays inside reads.
TEST_F(PlateCanvas, ThumbnailNamesLeadingOutOfTheSetFolderReadNothingThere)
{
    TempFolder root;
    const wxString folder = root.File("set");
    MakeFolders(JoinPath(folder, "sub"));
    WritePng(root.File("outside.png"), 200, 10, 10);
    WritePng(JoinPath(folder, "inside.png"), 10, 200, 10);
    canvas->m_imageFolder = folder;
    const std::string absolute = root.File("outside.png").utf8_string();
    const std::vector<std::string> outside = {"../outside.png", "sub/../../outside.png", "./../outside.png",
                                              "sub/../../set/../outside.png", absolute,
                                              "../../../../../../../../../../.." + absolute};
    OpenWatch watch({root.Path()});
    for (const std::string& name : outside)
    {
        SCOPED_TRACE(name);
        const wxString thumb = wxString::FromUTF8(name);
        AddPlates(1);
        canvas->LoadPlateThumb(thumb);
        EXPECT_EQ(canvas->plateThumb.back(), thumb);
        EXPECT_FALSE(canvas->m_thumbBitmaps.back().IsOk());
        canvas->AddPlate("", thumb, "", 0, 0, 0, 0, 0, "");
        canvas->ReadThumbnails(canvas->m_plateCount - 1, canvas->m_plateCount);
        EXPECT_FALSE(canvas->m_thumbBitmaps.back().IsOk());
    }
    EXPECT_TRUE(watch.Opened().empty());

    canvas->AddPlate("", "sub/../inside.png", "", 0, 0, 0, 0, 0, "");
    canvas->ReadThumbnails(canvas->m_plateCount - 1, canvas->m_plateCount);
    ASSERT_TRUE(canvas->m_thumbBitmaps.back().IsOk());
    EXPECT_EQ(canvas->m_thumbBitmaps.back().ConvertToImage().GetGreen(0, 0), 200);
}

// Plates that name one file in any spelling share one read and one bitmap, also when their rows come into sight
// one after the other; a file that did not load is not tried again. An emptied list forgets what it read: a new
// set may hold other pictures under the same names.
TEST_F(PlateCanvas, ThumbnailsOfOneFileAreReadOnceUntilTheListIsEmptied)
{
    TempFolder folder;
    WritePng(folder.File("a.png"), 200, 10, 10);
    ASSERT_EQ(::symlink("a.png", folder.File("link.png").utf8_str()), 0);
    canvas->m_imageFolder = folder.Path();
    for (const char* thumb : {"a.png", "link.png", "./a.png", "missing.png", "missing.png"})
        canvas->AddPlate("", thumb, "", 0, 0, 0, 0, 0, "");
    canvas->ReadThumbnails(0, 1);
    canvas->ReadThumbnails(1, 4);
    WritePng(folder.File("missing.png"), 10, 10, 200);
    canvas->ReadThumbnails(4, 5);
    const std::vector<wxBitmap>& thumbs = canvas->m_thumbBitmaps;
    ASSERT_TRUE(thumbs[0].IsOk());
    EXPECT_EQ(thumbs[0].ConvertToImage().GetRed(0, 0), 200);
    for (size_t i : {1u, 2u})
        EXPECT_TRUE(thumbs[i].IsSameAs(thumbs[0])) << "plate " << i;
    EXPECT_FALSE(thumbs[3].IsOk());
    EXPECT_FALSE(thumbs[4].IsOk()) << "read again";

    canvas->ClearPlates();
    WritePng(folder.File("a.png"), 10, 200, 10);
    canvas->AddPlate("", "link.png", "", 0, 0, 0, 0, 0, "");
    canvas->AddPlate("", "missing.png", "", 0, 0, 0, 0, 0, "");
    canvas->ReadThumbnails(0, 2);
    ASSERT_TRUE(canvas->m_thumbBitmaps[0].IsOk());
    EXPECT_EQ(canvas->m_thumbBitmaps[0].ConvertToImage().GetGreen(0, 0), 200);
    EXPECT_TRUE(canvas->m_thumbBitmaps[1].IsOk());
}

TEST_F(PlateCanvas, DeletingAPlateHidesTheEditorsThatNoLongerApply)
{
    GiveEditors();
    AddPlates(2);
    canvas->m_selectedPlate = 1;
    canvas->DeletePlate(1);
    EXPECT_EQ(canvas->m_selectedPlate, 0);
    // The editors now edit the plate that is selected: all of them shown on its row.
    for (wxWindow* field : TextFields())
        EXPECT_TRUE(field->IsShown());
    for (wxWindow* button : Buttons())
        EXPECT_TRUE(button->IsShown());

    // The last plate gone: nothing is selected and nothing of the editors can be clicked.
    canvas->DeletePlate(0);
    EXPECT_EQ(canvas->m_plateCount, 0);
    EXPECT_EQ(canvas->m_selectedPlate, -1);
    for (wxWindow* field : TextFields())
        EXPECT_FALSE(field->IsShown());
    for (wxWindow* button : Buttons())
        EXPECT_FALSE(button->IsShown());
}

// What the list shows of a plate's numbers: on each slider row's track a marker at the value's place between the
// slider's minimum and maximum, or a bar growing to it; a value past the range goes on past the track's end.
TEST(PlateListDrawing, MarkersAndBarsStandWhereTheSliderRangePutsTheValue)
{
    SkinColours colours;
    SetSkinColourDefaults(colours);
    colours.CE1bg = wxColour(10, 20, 30);
    colours.Cinputbg = wxColour(200, 200, 200);
    colours.Cbg = wxColour(90, 60, 120);
    PlateList plates;
    // Plate 0 in the middle of every range; plate 1 at the ends and beyond.
    plates.AddPlate("", "", "", 0.0, 0.5, 0.5, 90.0, 2.0, "");
    plates.plateCamHeight[0] = 5.0;  // of -10 .. 10
    plates.plateRealHfov[0] = 180.0;
    plates.plateGamma[0] = 2.0;
    plates.plateMulti[0] = 2.0;
    plates.AddPlate("", "", "", -180.0, 0.0, 1.5, 360.0, 4.0, "");
    plates.plateCamHeight[1] = 10.0;
    plates.plateRealHfov[1] = 0.0;
    plates.plateGamma[1] = 4.0;

    const int width = 450;
    wxBitmap bitmap(width, kPlateRowHeight * 2 + 30, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(wxBrush(colours.Cbg));
        dc.Clear();
        DrawPlateList(dc, plates, {}, width, -1, colours, SkinBitmaps());
    }
    const wxImage shown = bitmap.ConvertToImage();

    // The columns of a row's track, at its middle, that show something other than the empty track.
    const int trackLeft = 305;
    const int trackEnd = 410;
    auto marked = [&](int plate, int rowOffset) {
        std::vector<int> columns;
        const int y = kPlateRowHeight * plate + rowOffset + 7;
        for (int x = trackLeft; x < width; ++x)
        {
            const wxColour at(shown.GetRed(x, y), shown.GetGreen(x, y), shown.GetBlue(x, y));
            const bool past = x >= trackEnd && (at == colours.CE1bg || at == colours.Cbg);
            if (at != colours.Cinputbg && !past)
                columns.push_back(x);
        }
        return columns;
    };
    // In a list 450 wide the tracks run from x 305 to 409: a marker 4 wide stands at 315 for the slider's
    // minimum and at 396 for its maximum; a bar starts at 317 and reaches 397 at the maximum.
    struct Case
    {
        const char* line;
        int plate;
        int rowOffset;
        int left, right;  // the marked columns, both ends included
    };
    const Case cases[] = {
        {"u 0.5", 0, 93, 355, 358},
        {"v 0.5", 0, 110, 355, 358},
        {"roll 0 of -180 .. 180", 0, 127, 355, 358},
        {"cam height 5 of -10 .. 10", 0, 178, 375, 378},
        {"hfov 90 of 360: a quarter", 0, 144, 317, 336},
        {"real fov 180 of 360: a half", 0, 161, 317, 356},
        {"multiply 2 of 4: a half", 0, 195, 317, 356},
        {"gamma 2 of 4: a half", 0, 212, 317, 356},
        {"u 0: the track's start", 1, 93, 315, 318},
        {"roll -180: the track's start", 1, 127, 315, 318},
        {"cam height 10: the track's end", 1, 178, 396, 399},
        {"v 1.5: past the track's end", 1, 110, 436, 439},
        {"hfov 360: the whole track", 1, 144, 317, 397},
        {"gamma 4: the whole track", 1, 212, 317, 397},
    };
    for (const Case& c : cases)
    {
        const std::vector<int> columns = marked(c.plate, c.rowOffset);
        ASSERT_FALSE(columns.empty()) << c.line;
        EXPECT_EQ(columns.front(), c.left) << c.line;
        EXPECT_EQ(columns.back(), c.right) << c.line;
        EXPECT_EQ(columns.size(), static_cast<size_t>(c.right - c.left + 1)) << c.line << ": one piece";
    }
}

TEST(PlateCanvasClass, CreatedByNameItHoldsAnEmptyListAndNoWindow)
{
    wxObject* object = wxCreateDynamicObject("MyPlateCanvas");
    auto* canvas = dynamic_cast<MyPlateCanvas*>(object);
    ASSERT_NE(canvas, nullptr);
    EXPECT_TRUE(canvas->IsKindOf(wxCLASSINFO(wxScrolledWindow)));
    EXPECT_EQ(canvas->m_plateCount, 0);
    EXPECT_TRUE(canvas->plateFile.empty());
    EXPECT_TRUE(canvas->m_thumbBitmaps.empty());
    EXPECT_TRUE(canvas->GetChildren().empty());
    delete object;
    wxTheApp->ProcessPendingEvents();
}

}  // namespace
