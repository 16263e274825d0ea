// The main window's map loaders on files made by the test: thumbnails, previews, float copies, one decode per
// file, the float preview and the histogram switch.
#include "skin/Skin.h"
#include "controls/ApplySwitchButton.h"
#include "controls/MyHistoFrame.h"
#include "imaging/ImageFile.h"
#include "setdoc/ImageReadCounter.h"
#include "skin/MainWindowIds.h"
#include "setdoc/MainWindowTestSupport.h"
#include "support/TestSupport.h"

namespace mainwindow {
namespace {

wxString WriteImage(const TempFolder& folder, const wxString& name, FIBITMAP* image, FREE_IMAGE_FORMAT format)
{
    const wxString path = folder.File(name);
    EXPECT_TRUE(SaveImage(image, path, format));
    return path;
}

FreeImagePtr Uniform(int width, int height, float r, float g, float b)
{
    return MakeFloatImage(width, height, [=](int, int) { return FloatPixel{r, g, b}; });
}

class MapImagesFrame : public StartedEditor
{
protected:
    TempFolder folder;
};

TEST_F(MapImagesFrame, IconThumbAndMapOfOneFileDecodeItOnce)
{
    // Large enough that a second decode cannot hide in the header reads.
    const FreeImagePtr picture = MakeFloatImage(600, 300, [](int x, int y) {
        return FloatPixel{static_cast<float>(x % 7) / 7.0f, static_cast<float>(y % 5) / 5.0f, 0.25f};
    });
    const wxString path = WriteImage(folder, "map.exr", picture.get(), FIF_EXR);
    ReadCounter counter;
    ASSERT_TRUE(LoadFloatImage(path));
    const long long oneDecode = counter.Take();
    // Without a positive yardstick, the later bound of one and a half decodes could not show
    // whether a second decode happened.
    ASSERT_GT(oneDecode, 0);

    // The thumbnail comes first so the map load of the same path can reuse its decode; the
    // readings of both must stay under one and a half decodes, for example under 1500 if one
    // decode reads 1000.
    ASSERT_TRUE(frame->LoadIconThumb(path, WholeImage::Drop));
    EXPECT_EQ(frame->m_previewImage.GetSize(), wxSize(50, 50));
    ASSERT_TRUE(frame->LoadMapImage(path, MAP_ENVIRONMENT));
    EXPECT_LT(counter.Take(), oneDecode * 3 / 2);
    // The map replaces the 50 by 50 thumbnail with a preview whose 500 by 250 keeps the picture's
    // 2:1 shape.
    EXPECT_EQ(frame->m_previewImage.GetSize(), wxSize(500, 250));
    EXPECT_EQ(frame->m_loadedWidth, 600);
    EXPECT_EQ(frame->m_loadedHeight, 300);
    EXPECT_EQ(frame->m_envFloatLoaded, 1);

    // A map of another file than the thumbnail's reads its own.
    ASSERT_TRUE(frame->LoadIconThumb(path, WholeImage::Drop));
    const wxString other = WriteImage(folder, "other.exr", picture.get(), FIF_EXR);
    // Taking the count here drops the reads of the thumbnail and the file write, so the next
    // reading covers only the map load.
    counter.Take();
    ASSERT_TRUE(frame->LoadMapImage(other, MAP_REFLECTION));
    // More than half a decode means the other file was really read and not taken from the
    // thumbnail kept for `path`.
    EXPECT_GT(counter.Take(), oneDecode / 2);
    EXPECT_EQ(LastImagePath, other);
}

TEST_F(MapImagesFrame, FailuresLeaveTheSetAsItWas)
{
    const wxString missing = folder.File("missing.jpg");
    const wxString text = folder.File("words.png");
    WriteFileBytes(text, "no picture in here");
    const FreeImagePtr picture = Uniform(40, 20, 0.5f, 0.5f, 0.5f);
    const wxString png = WriteImage(folder, "good.png", picture.get(), FIF_PNG);
    const wxString damaged = folder.File("damaged.png");
    // The first 60 bytes of a good PNG keep its header, so the type is recognised but the picture
    // does not decode.
    WriteFileBytes(damaged, ReadFileBytes(png).substr(0, 60));

    // A value no load here gives, so a failed load that wrote the size would show.
    frame->m_loadedWidth = 77;
    for (const wxString& path : {missing, text})
    {
        EXPECT_FALSE(frame->LoadIconThumb(path, WholeImage::Drop)) << path;
        EXPECT_EQ(LastImagePath, path);
        // A failed thumbnail still leaves a 50 by 50 image in place.
        EXPECT_EQ(frame->m_previewImage.GetSize(), wxSize(50, 50));
        EXPECT_FALSE(frame->LoadMapImage(path, MAP_BACKGROUND)) << path;
    }
    // A file of a known type that does not decode still gives the black thumbnail.
    EXPECT_TRUE(frame->LoadIconThumb(damaged, WholeImage::Drop));
    EXPECT_EQ(At(frame->m_previewImage, 0, 0), *wxBLACK);
    EXPECT_FALSE(frame->LoadMapImage(damaged, MAP_BACKGROUND));
    EXPECT_EQ(frame->m_loadedWidth, 77);
    EXPECT_EQ(frame->m_bgFloatLoaded, 0);
}

TEST_F(MapImagesFrame, SecondReflectionReplacesOnlyTheReflectionCopy)
{
    const FreeImagePtr red = Uniform(30, 15, 0.8f, 0.0f, 0.0f);
    const FreeImagePtr green = Uniform(30, 15, 0.0f, 0.8f, 0.0f);
    const FreeImagePtr blue = Uniform(60, 20, 0.0f, 0.0f, 0.8f);
    ASSERT_TRUE(frame->LoadMapImage(WriteImage(folder, "env.pfm", red.get(), FIF_PFM), MAP_ENVIRONMENT));
    ASSERT_TRUE(frame->LoadMapImage(WriteImage(folder, "ref1.pfm", green.get(), FIF_PFM), MAP_REFLECTION));
    FIBITMAP* const environment = frame->m_envFloatImage.get();
    // A rise in this count shows the reflection copy that gets replaced was freed.
    const long unloadsBefore = g_freeImageUnloadCount.load();

    ASSERT_TRUE(frame->LoadMapImage(WriteImage(folder, "ref2.pfm", blue.get(), FIF_PFM), MAP_REFLECTION));
    EXPECT_GT(g_freeImageUnloadCount.load(), unloadsBefore);
    // The environment's float copy must be the same object, not a reload.
    EXPECT_EQ(frame->m_envFloatImage.get(), environment);
    EXPECT_FLOAT_EQ(GetFloatPixel(environment, 3, 3).r, 0.8f);
    ASSERT_EQ(FreeImage_GetWidth(frame->m_refFloatImage.get()), 60u);
    EXPECT_FLOAT_EQ(GetFloatPixel(frame->m_refFloatImage.get(), 3, 3).b, 0.8f);
    EXPECT_EQ(frame->m_bgFloatLoaded, 0);
    EXPECT_EQ(frame->m_loadStats.meanBlue, 1.0f);

    // The icon and preview pictures keep no float copy.
    ASSERT_TRUE(frame->LoadMapImage(WriteImage(folder, "icon.png", red.get(), FIF_PNG), MAP_ICON));
    EXPECT_EQ(frame->m_bgFloatLoaded, 0);
    EXPECT_EQ(FreeImage_GetWidth(frame->m_refFloatImage.get()), 60u);
}

TEST_F(MapImagesFrame, FloatPreviewRedrawsTheLoadedCopy)
{
    // Red runs from 0 at column 0 to 1.9 at column 19, green stays 0.3 and blue 1.0.
    const FreeImagePtr picture = MakeFloatImage(20, 10, [](int x, int) {
        return FloatPixel{static_cast<float>(x) / 10.0f, 0.3f, 1.0f};
    });
    ASSERT_TRUE(frame->LoadMapImage(WriteImage(folder, "ref.exr", picture.get(), FIF_EXR), MAP_REFLECTION));
    const wxImage loaded = frame->m_previewImage.Copy();

    // With both factors at 1 the redraw must equal the first preview byte for byte, over 20 by 10
    // pixels of 3 bytes.
    frame->UpdateFloatPreview(1.0f, 1.0f, MAP_REFLECTION);
    ASSERT_EQ(frame->m_previewImage.GetSize(), loaded.GetSize());
    EXPECT_EQ(0, memcmp(frame->m_previewImage.GetData(), loaded.GetData(), 20 * 10 * 3));

    // With the first factor at 0, column 5 (red 0.5) shows red 0 and column 15 (red 1.5) shows
    // 255; green 0.3 shows 0 and blue 1.0 shows 255 in both.
    frame->UpdateFloatPreview(0.0f, 1.0f, MAP_REFLECTION);
    EXPECT_EQ(At(frame->m_previewImage, 5, 0), wxColour(0, 0, 255));
    EXPECT_EQ(At(frame->m_previewImage, 15, 9), wxColour(255, 0, 255));
}

TEST_F(MapImagesFrame, HistogramSwitchTurnsBackOnTheSecondPress)
{
    ApplySwitchButton* button = frame->m_histogramSwitch;
    // Sends the button's own command through its handler with the switch as source, as a click
    // would.
    const auto press = [&] {
        wxCommandEvent click(wxEVT_BUTTON, ID_TOGGLE_HISTOGRAM);
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    };
    ASSERT_EQ(frame->m_histogramShown, 0);
    ASSERT_FALSE(frame->m_histogram->IsShown());

    press();
    EXPECT_EQ(frame->m_histogramShown, 1);
    EXPECT_EQ(button->m_latched, 1);
    EXPECT_TRUE(frame->m_histogram->IsShown());
    EXPECT_TRUE(button->m_bitmapNormal.IsSameAs(g_skinBitmaps.histoon));

    press();
    EXPECT_EQ(frame->m_histogramShown, 0);
    EXPECT_EQ(button->m_latched, 0);
    EXPECT_FALSE(frame->m_histogram->IsShown());
    EXPECT_TRUE(button->m_bitmapNormal.IsSameAs(g_skinBitmaps.histooff));
}

// While the histogram is on, a float preview shows it and fills it from the map on screen.
TEST_F(MapImagesFrame, FloatPreviewRefreshesAShownHistogram)
{
    const FreeImagePtr picture = Uniform(20, 10, 0.5f, 0.5f, 0.5f);
    ASSERT_TRUE(frame->LoadMapImage(WriteImage(folder, "env.exr", picture.get(), FIF_EXR), MAP_ENVIRONMENT));
    frame->m_environment.present = 1;
    frame->m_environment.gamma = 1.0f;
    frame->m_environment.multiply = 1.0f;
    frame->m_currentMap = MAP_ENVIRONMENT;
    frame->m_histogramShown = 1;
    // Zeroed so a positive count afterwards proves the preview filled the histogram anew.
    frame->m_histogram->m_maxCount = 0;

    frame->UpdateFloatPreview(1.0f, 1.0f, MAP_ENVIRONMENT);
    EXPECT_TRUE(frame->m_histogram->IsShown());
    EXPECT_GT(frame->m_histogram->m_maxCount, 0);
}

}  // namespace
}  // namespace mainwindow
