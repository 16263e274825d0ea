// What the drawn controls paint, on a memory DC, with solid pictures made here standing in for the skin.
#include "controls/ControlGallery.h"

#include <wx/image.h>

namespace gallery {
namespace {

// Fills a picture of the given size with one colour, so any pixel read back from a painted control
// shows which of these pictures landed there.
wxBitmap Solid(const wxSize& size, const wxColour& colour)
{
    wxImage image(size);
    image.SetRGB(wxRect(size), colour.Red(), colour.Green(), colour.Blue());
    return wxBitmap(image);
}

// Each colour differs from every other, so one sampled pixel tells apart each picture, the button
// states and the untouched background.
const wxColour kOn(200, 0, 0), kOff(0, 200, 0), kPositive(0, 0, 200), kNegative(200, 200, 0),
    kSetButton(200, 0, 200), kArrow(10, 20, 30), kArrowHover(30, 20, 10), kButton(90, 90, 90),
    kButtonHover(150, 150, 150), kSphere(1, 2, 3), kCylinder(4, 5, 6), kAngular(7, 8, 9), kRectangle(10, 11, 12),
    kBackground(33, 44, 55);

class PixelsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Puts the skin colours back to their defaults, so the list test can compare pixels
        // against g_skinColours.
        SetSkinColourDefaults(g_skinColours);
        SkinBitmaps& skin = g_skinBitmaps;
        // Starts from an empty SkinBitmaps so no picture from an earlier test survives; any
        // picture not set below stays empty.
        skin = SkinBitmaps();
        // The checkbox pictures are 12 x 12, so pixel (5, 5) falls inside whichever one is drawn
        // and x 14 lies past it.
        skin.cboxon = Solid(wxSize(12, 12), kOn);
        skin.cboxoff = Solid(wxSize(12, 12), kOff);
        skin.cboxpos = Solid(wxSize(12, 12), kPositive);
        skin.cboxneg = Solid(wxSize(12, 12), kNegative);
        skin.setbutton = Solid(wxSize(12, 12), kSetButton);
        // The arrow is 15 x 15; the drop-down test expects pixel (142, 7) of a 150-wide control to
        // come from it.
        skin.popupbutton = Solid(wxSize(15, 15), kArrow);
        skin.popupbutton_mo = Solid(wxSize(15, 15), kArrowHover);
        // The 8 x 8 map pictures are what the overlay test expects at (6, 14) of the apply button.
        skin.map_sphere = Solid(wxSize(8, 8), kSphere);
        skin.map_cyl = Solid(wxSize(8, 8), kCylinder);
        skin.map_ang = Solid(wxSize(8, 8), kAngular);
        skin.map_rect = Solid(wxSize(8, 8), kRectangle);
        // Every control the tests make is a child of this frame, so destroying the frame in
        // TearDown also destroys the controls.
        frame = new wxFrame(nullptr, wxID_ANY, "pixels");
    }
    void TearDown() override
    {
        // A top-level window is deleted during idle processing, so events are pumped to let that
        // happen before the skin is emptied.
        frame->Destroy();
        PumpFor(20);
        g_skinBitmaps = SkinBitmaps();
    }

    // Draws the control as its paint handler would, into a picture of its size.
    static wxImage Paint(MyDrawnControl* control)
    {
        // Sets a known background first, so any pixel the control leaves unpainted reads as
        // kBackground.
        control->SetBackgroundColour(kBackground);
        wxBitmap bitmap(control->GetSize());
        wxMemoryDC dc(bitmap);
        control->Draw(dc);
        // Deselects the bitmap so the drawing is finished in it before it is converted.
        dc.SelectObject(wxNullBitmap);
        return bitmap.ConvertToImage();
    }
    // Reads one pixel as a wxColour, so a single EXPECT_EQ compares all three channels.
    static wxColour At(const wxImage& image, int x, int y)
    {
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    }

    wxFrame* frame = nullptr;
};

TEST_F(PixelsTest, CheckboxPictureForStyleAndState)
{
    struct Case
    {
        int style, state;
        wxColour colour;
    };
    // Style 0 shows On only for state 1 and Off otherwise; style 1 maps states 0, 1 and 2 to Off,
    // Positive and Negative and draws nothing for 3; style 2 shows the set button whatever the
    // state; style 5 draws nothing.
    const Case cases[] = {
        {0, 1, kOn},        {0, 0, kOff},       {0, 2, kOff},        {1, 0, kOff},
        {1, 1, kPositive},  {1, 2, kNegative},  {1, 3, kBackground}, {2, 0, kSetButton},
        {2, 5, kSetButton}, {5, 1, kBackground},
    };
    // One checkbox serves every case: its style and state fields are written directly and it is
    // painted again.
    MyCheckbox* box = new MyCheckbox(frame, wxID_ANY, g_skinBitmaps.cboxoff, "caption", wxPoint(0, 0));
    for (const Case& c : cases)
    {
        box->m_style = c.style;
        box->m_state = c.state;
        const wxImage image = Paint(box);
        EXPECT_EQ(At(image, 5, 5), c.colour) << "style " << c.style << " state " << c.state;
        // x 14 lies past the 12-pixel picture, and the check expects the background there in every
        // case.
        EXPECT_EQ(At(image, 14, 5), kBackground) << "style " << c.style << " state " << c.state;
    }
}

TEST_F(PixelsTest, ProgressBarIsBackgroundAtZeroAndFullOtherwise)
{
    const wxColour fill(120, 160, 200);
    // A 200 x 8 bar with no picture: every pixel it does not fill stays the background colour.
    WaitButton* wait = new WaitButton(frame, wxID_ANY, wxNullBitmap, wxPoint(0, 0), wxSize(200, 8));
    for (double progress : {0.0, 0.5, 100.0})
    {
        wait->m_progress = progress;
        const wxImage image = Paint(wait);
        // Any positive progress, even 0.5, is expected to paint the two corners and the centre in
        // the fill colour.
        const wxColour expected = progress > 0 ? fill : kBackground;
        EXPECT_EQ(At(image, 0, 0), expected) << progress;
        EXPECT_EQ(At(image, 100, 4), expected) << progress;
        EXPECT_EQ(At(image, 199, 7), expected) << progress;
    }
}

TEST_F(PixelsTest, OverlayIconOnlyInModeThreeWithAKnownIcon)
{
    struct Case
    {
        int mode, icon;
        wxColour atIcon;
    };
    // Only mode 3 with icon 0 to 3 puts a map picture at (6, 14); an icon of -1 or 4, or mode 0 or
    // 1, leaves the button picture there.
    const Case cases[] = {
        {3, 0, kSphere}, {3, 1, kCylinder}, {3, 2, kAngular}, {3, 3, kRectangle},
        {3, -1, kButton}, {3, 4, kButton},  {0, 1, kButton},  {1, 2, kButton},
    };
    for (const Case& c : cases)
    {
        // The mode is fixed in the constructor, so each case builds its own button and destroys it
        // at the end of the pass.
        ApplyButton* button = new ApplyButton(frame, wxID_ANY, Solid(wxSize(40, 30), kButton),
                                              Solid(wxSize(40, 30), kButtonHover), c.mode, wxPoint(0, 0));
        button->m_overlayIcon = c.icon;
        const wxImage image = Paint(button);
        EXPECT_EQ(At(image, 6, 14), c.atIcon) << "mode " << c.mode << " icon " << c.icon;
        EXPECT_EQ(At(image, 30, 5), kButton) << "mode " << c.mode << " icon " << c.icon;
        // Hovering swaps the whole picture, checked at (30, 5), away from the icon.
        button->m_hover = 1;
        EXPECT_EQ(At(Paint(button), 30, 5), kButtonHover) << "mode " << c.mode << " icon " << c.icon;
        button->Destroy();
    }
}

TEST_F(PixelsTest, SliderBarMarkerAndAltColour)
{
    MySlider* slider = new MySlider(frame, wxID_ANY, wxNullBitmap, wxPoint(0, 0), wxSize(250, 15));
    slider->m_barRed = 250;
    slider->m_barGreen = 60;
    slider->m_barBlue = 110;
    // At 0.5 on a 250-wide style 0 slider the bar runs from x 12 for 113 pixels and from y 2 for
    // 11 rows, so x 140, x 5 and y 0 are all outside it.
    slider->m_value = 0.5;

    wxImage image = Paint(slider);
    EXPECT_EQ(At(image, 20, 7), wxColour(250, 60, 110));
    EXPECT_EQ(At(image, 12, 7), *wxBLACK);  // outline
    EXPECT_EQ(At(image, 140, 7), kBackground);
    EXPECT_EQ(At(image, 5, 7), kBackground);
    EXPECT_EQ(At(image, 20, 0), kBackground);

    slider->m_altDown = 1;
    // Alt adds 20 to each channel modulo 256: 250 + 20 = 270 gives 14, while 60 and 110 give 80
    // and 130.
    EXPECT_EQ(At(Paint(slider), 20, 7), wxColour(14, 80, 130));  // 250 + 20 wraps round

    slider->m_altDown = 0;
    // Style 1 draws a 4-pixel marker at the value instead of a bar from the left, so x 20 is no
    // longer painted.
    slider->m_style = 1;
    image = Paint(slider);
    EXPECT_EQ(At(image, 124, 7), wxColour(250, 60, 110));  // marker from 123 to 126
    EXPECT_EQ(At(image, 20, 7), kBackground);
}

TEST_F(PixelsTest, SliderRangeZeroBecomesOne)
{
    MySlider* slider = new MySlider(frame, wxID_ANY, wxNullBitmap, wxPoint(0, 0), wxSize(250, 15));
    slider->m_barGreen = 200;
    slider->m_min = 2.0;
    slider->m_range = 0.0;
    slider->m_value = 2.0;
    // With min 2 the value 2 is the start of the track, so no bar reaches x 20.
    EXPECT_EQ(At(Paint(slider), 20, 7), kBackground);
    // Painting itself writes the zero range back as 1.
    EXPECT_EQ(slider->m_range, 1.0);
    slider->m_value = 3.0;
    // Value 3 with min 2 and range 1 is the end of the track, so the bar reaches x 230.
    EXPECT_EQ(At(Paint(slider), 230, 7), wxColour(0, 200, 0));
}

TEST_F(PixelsTest, DropDownArrowAndListRows)
{
    static const wxString items[] = {"a", "b", "c", "d", "e"};
    // Point size 8 and five rows: the header is 16 pixels and each row is 16, so row 1 covers y 32
    // to 47.
    MyPopup* popup = new MyPopup(frame, wxID_ANY, wxNullBitmap, 8, 5, items, wxPoint(0, 0), wxSize(150, 15));
    EXPECT_EQ(At(Paint(popup), 142, 7), kArrow);
    popup->m_hovered = 1;
    EXPECT_EQ(At(Paint(popup), 142, 7), kArrowHover);

    MyPopupDialog* list = popup->m_list;
    list->SetSize(150, 96);
    // Pointer y 40 falls in row 1, which should be painted in the selection colour.
    list->PaintHover(0, 40);  // row 1
    wxBitmap bitmap(list->GetSize());
    wxMemoryDC dc(bitmap);
    list->Draw(dc);
    dc.SelectObject(wxNullBitmap);
    const wxImage image = bitmap.ConvertToImage();
    EXPECT_EQ(At(image, 140, 40), g_skinColours.Cinputsel);
    EXPECT_EQ(At(image, 140, 33), g_skinColours.Cinputsel);
    EXPECT_EQ(At(image, 140, 24), g_skinColours.Cinputbg);
    EXPECT_EQ(At(image, 140, 56), g_skinColours.Cinputbg);
    // y 31 is the last line of row 0's band, where a separator line in Cbg is expected.
    EXPECT_EQ(At(image, 140, 31), g_skinColours.Cbg);  // separator above row 1
    // The list's own header shows the hover arrow picture at (140, 5).
    EXPECT_EQ(At(image, 140, 5), kArrowHover);
}

}  // namespace
}  // namespace gallery
