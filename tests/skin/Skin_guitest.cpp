/*
 * Exercises the skin pictures the build drew, through the loaders and controls the program uses.
 * GeneratedSize finds a picture in the generator's size table, and GroundOf turns a picture's
 * background kind into a preset colour. TextContrast measures the faintest ink-to-ground pair of a
 * text in painted pixels. The last test chains all three by painting each picture on an
 * ApplyButton for every colour preset. Other tests cover loading at drawn sizes, a folder with
 * most pictures missing, the skin folder's place, the About picture's light text area and the
 * dialog's corner box.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/ffile.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/toplevel.h>

#include "../../tools/skin/Canvas.h"
#include "../../tools/skin/SkinPictureTable.h"
#include "app/ConfigWorkingCopy.h"
#include "controls/ApplyButton.h"
#include "skin/Skin.h"
#include "skin/SkinContrast.h"
#include "imaging/ImageFile.h"
#include "platform/Paths.h"
#include "support/GuiTestSupport.h"
#include "support/PresetSkin.h"
#include "support/TestSupport.h"

namespace {

// The pictures the build drew beside the program (read only).
wxString BuiltSkinFolder()
{
    return JoinPath(JoinPath(TESSARO_BUILD_DIR, "img"), "");
}

// A linear search by file name. Null means the generator lists no picture of that name, which the
// loading test asserts against before reading a size.
const SkinPictureSize* GeneratedSize(const char* fileName)
{
    for (const SkinPictureSize& entry : kSkinPictureSizes)
        if (std::strcmp(entry.fileName, fileName) == 0)
            return &entry;
    return nullptr;
}

// Cbg and Transparent both fall through to Cbg below, so a transparent picture is measured over
// the dialog's own background.
wxColour GroundOf(SkinBackground background, const SkinColours& colours)
{
    switch (background)
    {
    case SkinBackground::Cinputbg: return colours.Cinputbg;
    case SkinBackground::CE1bg: return colours.CE1bg;
    case SkinBackground::COk: return colours.COk;
    case SkinBackground::Cbg:
    case SkinBackground::Transparent: break;
    }
    return colours.Cbg;
}

// The least contrast of a text as drawn: over every glyph pixel and every pixel of the text's ground beside it
// (within the text's own cells), so one faint corner of one letter counts. `worst` tells where it is.
double TextContrast(const wxImage& shown, const SkinPictureText& text, std::string& worst)
{
    // The text's glyphs as a shape to sample, plus its box: width from TextWidth, height five
    // cells for tiny text and seven otherwise, times the scale. For example, scale 2 at y 10 ends
    // before row 24.
    const skin::Shape glyphs = skin::TextShape(text.text, text.x, text.y, text.scale, text.tiny);
    const int right = text.x + skin::TextWidth(text.text, text.scale, text.tiny);
    const int bottom = text.y + (text.tiny ? 5 : 7) * text.scale;
    // Clips to both the text's box and the image, so neighbours outside either are never read.
    const auto inside = [&](int x, int y) {
        return x >= text.x && x < right && y >= text.y && y < bottom && x < shown.GetWidth() && y < shown.GetHeight();
    };
    // Samples the shape at the pixel's centre, so a pixel counts as glyph when its middle lies
    // inside.
    const auto glyph = [&](int x, int y) { return glyphs(x + 0.5, y + 0.5); };
    // 21 is the highest ratio there is, black on white, so a text with no glyph pixel in view
    // returns 21.
    double least = 21.0;
    for (int y = text.y; y < bottom; ++y)
        for (int x = text.x; x < right; ++x)
        {
            if (!inside(x, y) || !glyph(x, y))
                continue;
            // Each glyph pixel is compared with each of its eight neighbours that is ground rather
            // than glyph.
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                {
                    if (!inside(x + dx, y + dy) || glyph(x + dx, y + dy))
                        continue;
                    const wxColour ink = At(shown, x, y);
                    const wxColour ground = At(shown, x + dx, y + dy);
                    const double ratio = ContrastRatio(ink, ground);
                    if (ratio < least)
                    {
                        // Only a strictly lower ratio rewrites worst, so it names the first pixel
                        // pair that reached the final least.
                        least = ratio;
                        worst = (ink.GetAsString(wxC2S_HTML_SYNTAX) + " on " + ground.GetAsString(wxC2S_HTML_SYNTAX) +
                                 " at " + std::to_string(x) + "," + std::to_string(y))
                                    .ToStdString();
                    }
                }
        }
    return least;
}

}  // namespace

TEST(SkinBitmaps, EveryPictureOfTheBuiltSkinLoadsAtItsDrawnSize)
{
    // For each entry of the loader's table, the member pointer picks the bitmap LoadSkinBitmaps
    // filled, and the generator's size table gives the size it must have.
    SkinBitmaps bitmaps;
    LoadSkinBitmaps(bitmaps, BuiltSkinFolder());
    for (const SkinPictureEntry& entry : kSkinPictureEntries)
    {
        SCOPED_TRACE(entry.fileName);
        const SkinPictureSize* size = GeneratedSize(entry.fileName);
        ASSERT_NE(size, nullptr) << "the generator draws no such picture";
        const wxBitmap& bitmap = bitmaps.*entry.member;
        ASSERT_TRUE(bitmap.IsOk());
        EXPECT_EQ(bitmap.GetWidth(), size->width);
        EXPECT_EQ(bitmap.GetHeight(), size->height);
    }
}

TEST(SkinBitmaps, MissingPicturesStayInvalidWithoutADialog)
{
    TempFolder folder;
    // Only the OK button's picture is there.
    WriteFileBytes(folder.File("butok.png"), ReadFileBytes(JoinPath(BuiltSkinFolder(), "butok.png")));
    SkinBitmaps bitmaps;
    LoadSkinBitmaps(bitmaps, JoinPath(folder.Path(), ""));
    // Pending events and a yield give any queued message box the chance to open. The empty list of
    // top-level windows at 555 shows none did.
    wxTheApp->ProcessPendingEvents();
    wxTheApp->Yield(true);
    // Each bitmap is valid exactly when it is the copied butok.png.
    for (const SkinPictureEntry& entry : kSkinPictureEntries)
        EXPECT_EQ((bitmaps.*entry.member).IsOk(), std::strcmp(entry.fileName, "butok.png") == 0) << entry.fileName;
    EXPECT_TRUE(wxTopLevelWindows.IsEmpty());
}

TEST(SkinBitmaps, SkinFolderIsImgInTheProgramFolder)
{
    // SkinFolder builds on this variable, adding img/ with a trailing slash. The variable is
    // removed afterwards.
    wxSetEnv("TESSARO_PROGRAM_DIR", "/opt/somewhere");
    EXPECT_EQ(SkinFolder(), "/opt/somewhere/img/");
    wxUnsetEnv("TESSARO_PROGRAM_DIR");
}

TEST(SkinPictures, AboutPictureCarriesDarkTextWhereItIsDrawn)
{
    const FreeImagePtr about = LoadImageFile(JoinPath(BuiltSkinFolder(), kAboutPictureName));
    ASSERT_TRUE(about);
    EXPECT_EQ(FreeImage_GetWidth(about.get()), 350u);
    EXPECT_EQ(FreeImage_GetHeight(about.get()), 450u);
    EXPECT_EQ(FreeImage_GetBPP(about.get()), 24u);
    // The About box writes (20, 20, 20) text from 110 to about 290 pixels down and at 410: every pixel there is
    // light.
    for (const auto& [top, bottom] : {std::pair{108, 292}, std::pair{405, 425}})
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < 350; ++x)
            {
                // Rows are counted from the top here but FreeImage counts them from the bottom, so
                // row y is 449 - y in a 450-row picture.
                const BytePixel p = GetBytePixel(about.get(), x, 449 - y);
                // Rec. 601 luma in integer thousandths. Pure white gives 255, while a mid grey of
                // 128 gives 128 and fails the 180 floor.
                const int luma = (p.r * 299 + p.g * 587 + p.b * 114) / 1000;
                ASSERT_GE(luma, 180) << x << "," << y;
            }

    const FreeImagePtr icon = LoadImageFile(JoinPath(BuiltSkinFolder(), kWindowIconName));
    ASSERT_TRUE(icon);
    EXPECT_EQ(FreeImage_GetWidth(icon.get()), 32u);
}

TEST(SkinBackground, CornerBoxOnAMemoryDc)
{
    SkinColours colours;
    SetSkinColourDefaults(colours);
    wxBitmap bitmap(300, 500, 24);
    {
        wxMemoryDC dc(bitmap);
        // Clearing to white first means a pixel the background drawing skipped would match neither
        // expected colour.
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        DrawSkinnedDialogBackground(dc, wxSize(300, 500), colours);
    }
    const wxImage image = bitmap.ConvertToImage();
    auto colourAt = [&](int x, int y) {
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)).GetAsString(wxC2S_CSS_SYNTAX);
    };
    struct Point
    {
        int x, y;
        bool inBox;
    };
    // The box fills the corner from x 200 and y 470 to the edges. Only its top-left corner is
    // rounded, which cuts (201, 471) away while (205, 475) lies inside.
    const Point points[] = {
        {0, 0, false},     {150, 250, false}, {299, 0, false},   {0, 499, false},
        {199, 490, false}, {250, 469, false}, // just outside the box's left and top edges
        {201, 471, false},                    // cut away by the rounded top left-hand corner
        {205, 475, true},  {200, 483, true},  {213, 470, true}, // the rounding ends 10 pixels in
        {299, 470, true},  {299, 499, true},  {200, 499, true}, // the other three corners are square
        {250, 485, true},
    };
    for (const Point& p : points)
        EXPECT_EQ(colourAt(p.x, p.y), (p.inBox ? colours.COk : colours.Cbg).GetAsString(wxC2S_CSS_SYNTAX))
            << p.x << "," << p.y;
}

// Every text a skin picture carries stands out from its ground by 4.5:1 at least, in each colour preset the
// settings dialog offers: measured on the pixels a picture button paints with the built pictures on the preset's
// background, at the glyphs the generator lists.
TEST(SkinPictures, EveryTextReadsInEveryPreset)
{
    // The handler is added only if missing, since the wxBitmap constructor below loads by PNG
    // type.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    // One frame parents every button. Presets start at 0, so every preset is paired with every
    // listed text.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "texts");
    for (int preset = 0; preset < kPresetCount; ++preset)
    {
        SCOPED_TRACE(kPresetNames[preset]);
        const SkinColours colours = PresetSkin(preset);
        for (const SkinPictureText& text : kSkinPictureTexts)
        {
            SCOPED_TRACE(std::string(text.fileName) + " \"" + text.text + "\"");
            const wxBitmap picture(JoinPath(BuiltSkinFolder(), text.fileName), wxBITMAP_TYPE_PNG);
            ASSERT_TRUE(picture.IsOk());
            // The picture is passed for both bitmaps, and the background is set to the preset
            // colour the picture's generator entry names.
            auto* button = new ApplyButton(frame, wxID_ANY, picture, picture, 0, wxPoint(0, 0), picture.GetSize());
            button->SetBackgroundColour(GroundOf(GeneratedSize(text.fileName)->background, colours));
            wxBitmap painted(picture.GetSize(), 24);
            {
                wxMemoryDC dc(painted);
                // Draw paints the button into the 24-bit bitmap that TextContrast then reads, and
                // the button is destroyed before the next picture.
                button->Draw(dc);
            }
            button->Destroy();
            std::string worst;
            EXPECT_GE(TextContrast(painted.ConvertToImage(), text, worst), kReadableContrast) << worst;
        }
    }
    // A top-level window's Destroy is carried out when the event loop runs, and PumpFor lets it
    // run so the frame does not outlive the test.
    frame->Destroy();
    PumpFor(20);
}
