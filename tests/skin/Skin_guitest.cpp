#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/ffile.h>
#include <wx/image.h>
#include <wx/toplevel.h>

#include "../../tools/skin/SkinPictureTable.h"
#include "skin/Skin.h"
#include "imaging/ImageFile.h"
#include "platform/Paths.h"
#include "support/TestSupport.h"

namespace {

// The pictures the build drew beside the program (read only).
wxString BuiltSkinFolder()
{
    return JoinPath(JoinPath(TESSARO_BUILD_DIR, "img"), "");
}

const SkinPictureSize* GeneratedSize(const char* fileName)
{
    for (const SkinPictureSize& entry : kSkinPictureSizes)
        if (std::strcmp(entry.fileName, fileName) == 0)
            return &entry;
    return nullptr;
}

}  // namespace

TEST(SkinBitmaps, EveryPictureOfTheBuiltSkinLoadsAtItsDrawnSize)
{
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
    wxTheApp->ProcessPendingEvents();
    wxTheApp->Yield(true);
    for (const SkinPictureEntry& entry : kSkinPictureEntries)
        EXPECT_EQ((bitmaps.*entry.member).IsOk(), std::strcmp(entry.fileName, "butok.png") == 0) << entry.fileName;
    EXPECT_TRUE(wxTopLevelWindows.IsEmpty());
}

TEST(SkinBitmaps, SkinFolderIsImgInTheProgramFolder)
{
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
                const BytePixel p = GetBytePixel(about.get(), x, 449 - y);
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
