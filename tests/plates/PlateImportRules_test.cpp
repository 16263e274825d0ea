/*
 * Exercises the rules used when a photograph becomes a plate: how its preview is fitted and
 * letterboxed, how a field of view and a distance are read from its metadata tags, how companion
 * thumbnail and preview files are named, and how a file is copied into a set folder without
 * replacing anything. Most tests walk a table of cases and report the failing case with the
 * message or SCOPED_TRACE. The loading tests write their own JPEG and TIFF pictures into a
 * temporary folder, then read them back and check that size, pixels and field of view all come out
 * upright. Several tests call InitImageLibrary before decoding.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <unistd.h>

#include <wx/filefn.h>

#include "imaging/DisplayBitmap.h"
#include "plates/PlateImportRules.h"
#include "plates/PlateFixtures.h"

namespace {

TEST(PlateImportRules, DialogPreviewFitsIntoTheFrameWithNoSideBelowOnePixel)
{
    struct Case
    {
        int width, height, fittedWidth, fittedHeight;
    };
    // Every case is expected to fit inside 500 by 250 without being enlarged: 3000x2000 scales by
    // 250/2000 to 375x250, 300x200 already fits and is kept, and 600x1 shrinks to 500 wide while
    // its height stays at 1 rather than rounding to 0.
    const Case cases[] = {
        {1000, 250, 500, 125}, {400, 400, 250, 250}, {3000, 2000, 375, 250},
        {300, 200, 300, 200},  {600, 1, 500, 1},     {1, 400, 1, 250},
    };
    for (const Case& c : cases)
    {
        const PixelSize fit = DisplaySize(c.width, c.height, 0, 0);
        EXPECT_EQ(fit.width, c.fittedWidth) << c.width << "x" << c.height;
        EXPECT_EQ(fit.height, c.fittedHeight) << c.width << "x" << c.height;
    }
}

TEST(PlateImportRules, PreviewPictureLetterboxesThePlate)
{
    struct Case
    {
        int width, height;
        PlateLetterbox box;
    };
    // The box is 600 by 300 with the plate centred in it: 3000x2000 scales to 450x300, leaving
    // (600-450)/2 = 75 on each side, and 4000x1000 scales to 600x150 with 75 rows above and below.
    // For 1x400 the width of 0.75 is expected as 1 column, and the offset (600-1)/2 = 299.5 is
    // truncated to 299; a 100000x1 strip keeps its single row.
    const Case cases[] = {
        {3000, 2000, {450, 300, 75, 0}}, {1200, 600, {600, 300, 0, 0}}, {4000, 1000, {600, 150, 0, 75}},
        {1, 400, {1, 300, 299, 0}},      {600, 1, {600, 1, 0, 149}},    {100000, 1, {600, 1, 0, 149}},
    };
    for (const Case& c : cases)
    {
        const PlateLetterbox box = PlatePreviewLetterbox(c.width, c.height);
        EXPECT_EQ(box.width, c.box.width) << c.width << "x" << c.height;
        EXPECT_EQ(box.height, c.box.height) << c.width << "x" << c.height;
        EXPECT_EQ(box.offsetX, c.box.offsetX) << c.width << "x" << c.height;
        EXPECT_EQ(box.offsetY, c.box.offsetY) << c.width << "x" << c.height;
    }
}

TEST(PlateImportRules, PreviewPictureHasThePlateCentredOnBlack)
{
    InitImageLibrary();
    struct Case
    {
        int width, height;
        int insideX, insideY, outsideX, outsideY;  // columns from the left, scanlines from the bottom
    };
    // 3:2 fills the height between black bars of 75; 4:1 fills the width between bars of 75 rows.
    const Case cases[] = {{30, 20, 75, 150, 74, 150}, {40, 10, 300, 75, 300, 74}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        // Unlike the dialog fit, small plates are enlarged to fill the box: 30x20 becomes 450x300,
        // so column 75 is the first plate column and column 74 the last black one.
        FreeImagePtr plate = MakeFloatImage(c.width, c.height, [](int, int) { return FloatPixel{0.5f, 0.25f, 1.0f}; });
        FreeImagePtr picture = MakePlatePreviewPicture(plate.get());
        ASSERT_TRUE(picture);
        EXPECT_EQ(FreeImage_GetWidth(picture.get()), 600u);
        EXPECT_EQ(FreeImage_GetHeight(picture.get()), 300u);
        const FloatPixel inside = GetFloatPixel(picture.get(), c.insideX, c.insideY);
        EXPECT_NEAR(inside.r, 0.5f, 1e-3);
        EXPECT_NEAR(inside.g, 0.25f, 1e-3);
        EXPECT_NEAR(inside.b, 1.0f, 1e-3);
        const FloatPixel outside = GetFloatPixel(picture.get(), c.outsideX, c.outsideY);
        EXPECT_EQ(outside.r + outside.g + outside.b, 0.0f);
        // Mirrored about the centre: the far bar is as wide.
        const FloatPixel far = GetFloatPixel(picture.get(), 599 - c.outsideX, 299 - c.outsideY);
        // For the 3:2 case, 599-74 = 525 = 75+450, the first column past the plate.
        EXPECT_EQ(far.r + far.g + far.b, 0.0f);
    }
    // A null plate gives an empty pointer rather than a picture.
    EXPECT_FALSE(MakePlatePreviewPicture(nullptr));
}

TEST(PlateImportRules, FieldOfViewComesFromThe35mmFocalLength)
{
    struct Case
    {
        double focal;
        bool found;
        double degrees;
    };
    // The angle is twice the arctangent of half the 36 mm frame width over the focal length: for
    // 50 mm, 2·atan(18/50) = 39.5978 degrees. Zero, negative, NaN and infinite lengths are
    // refused.
    const Case cases[] = {
        {50, true, 39.597755},  {24, true, 73.739796}, {35, true, 54.432224},
        {0, false, 0},          {-35, false, 0},       {std::numeric_limits<double>::quiet_NaN(), false, 0},
        {std::numeric_limits<double>::infinity(), false, 0},
    };
    for (const Case& c : cases)
    {
        // The -1 sentinel shows that a refused length leaves the output untouched.
        double degrees = -1.0;
        EXPECT_EQ(FieldOfViewFor35mmFocal(c.focal, degrees), c.found) << c.focal;
        if (c.found)
            EXPECT_NEAR(degrees, c.degrees, 5e-6) << c.focal;
        else
            EXPECT_EQ(degrees, -1.0) << c.focal;
    }
}

TEST(PlateImportRules, MetadataVisitTakesTheFocalLengthAndDistanceMakerNotesLast)
{
    // Each tag carries the metadata model it was read from; the IPTC case shows that tags from
    // other models are ignored.
    const int exif = FIMD_EXIF_EXIF;
    const int maker = FIMD_EXIF_MAKERNOTE;
    struct Case
    {
        const char* name;
        std::vector<MetadataTag> tags;
        double fieldOfView, distance;
    };
    // Only FocalLengthIn35mmFilm sets the angle, read from its leading number so "35 mm" gives 35.
    // A maker-note value overrides the EXIF one whatever the order, and zero or text leaves the 18
    // degree default. The distance comes only from the maker note's CameraSettings:LongFocal,
    // negative values included.
    const Case cases[] = {
        {"none", {}, 18.0, 0.0},
        {"exif with unit", {{exif, "FocalLengthIn35mmFilm", "35 mm"}}, 54.432224, 0.0},
        {"the lens's own length does not count", {{exif, "FocalLength", "23.3 mm"}}, 18.0, 0.0},
        {"maker note wins though listed first",
         {{maker, "FocalLengthIn35mmFilm", "50"}, {exif, "FocalLengthIn35mmFilm", "35"}},
         39.597755,
         0.0},
        {"zero length keeps the default", {{exif, "FocalLengthIn35mmFilm", "0"}}, 18.0, 0.0},
        {"no number keeps the default", {{exif, "FocalLengthIn35mmFilm", "unknown"}}, 18.0, 0.0},
        {"distance whatever its sign", {{maker, "CameraSettings:LongFocal", "-2.5"}}, 18.0, -2.5},
        {"distance without a number", {{maker, "CameraSettings:LongFocal", "n/a"}}, 18.0, 0.0},
        {"other models are not read", {{FIMD_IPTC, "FocalLengthIn35mmFilm", "50"}}, 18.0, 0.0},
    };
    for (const Case& c : cases)
    {
        // The cases expect 18 whenever no tag applies, which is the value this constant starts
        // from.
        double fieldOfView = kDefaultPlateFieldOfView;
        double distance = 0.0;
        ApplyPlateMetadata(c.tags, fieldOfView, distance);
        EXPECT_NEAR(fieldOfView, c.fieldOfView, 5e-6) << c.name;
        EXPECT_EQ(distance, c.distance) << c.name;
    }
}

TEST(PlateImportRules, ExifOfAWrittenPhotographGivesItsFieldOfView)
{
    TempFolder folder;
    const wxString path = folder.File("view.jpg");
    // The photo is written with a 50 mm equivalent length, so it must read back as 39.5978
    // degrees.
    platefixtures::WritePhoto(path, 40, 20, 50);
    FreeImagePtr photo = LoadImageFile(path);
    ASSERT_TRUE(photo);
    double fieldOfView = kDefaultPlateFieldOfView;
    double distance = 0.0;
    ApplyPlateMetadata(PlateMetadataTags(photo.get()), fieldOfView, distance);
    EXPECT_NEAR(fieldOfView, 39.597755, 5e-6);
    EXPECT_EQ(distance, 0.0);
    // Without an image there are no tags.
    EXPECT_TRUE(PlateMetadataTags(nullptr).empty());
}

TEST(PlateImportRules, CameraSamplePhotographReadsAs35mm)
{
    InitImageLibrary();
    // The sample comes from a system package, so its absence stops the test with this hint.
    ASSERT_TRUE(wxFileExists(platefixtures::kGoexifSample))
        << "tools/setup.sh installs golang-github-rwcarlsen-goexif-dev, which holds the sample";
    FreeImagePtr photo = LoadImageFile(platefixtures::kGoexifSample);
    ASSERT_TRUE(photo);
    EXPECT_EQ(FreeImage_GetWidth(photo.get()), 500u);
    EXPECT_EQ(FreeImage_GetHeight(photo.get()), 375u);
    double fieldOfView = kDefaultPlateFieldOfView;
    double distance = 0.0;
    ApplyPlateMetadata(PlateMetadataTags(photo.get()), fieldOfView, distance);
    // 54.432224 is the angle for 35 mm, so the sample's EXIF must carry that equivalent length.
    EXPECT_NEAR(fieldOfView, 54.432224, 5e-6);
    EXPECT_EQ(distance, 0.0);
}

TEST(PlateImportRules, CompanionNamesStayInTheSetFolder)
{
    // The proposed names drop the folder and only the last extension, so garden.view.png keeps
    // ".view" in its stem.
    EXPECT_EQ(ProposedThumbName("/photos/garden.jpg"), "garden_pthumb");
    EXPECT_EQ(ProposedPreviewName("/photos/garden.view.png"), "garden.view_ppreview");
    struct Case
    {
        const char* typed;
        int format;
        const char* file;
        FREE_IMAGE_FORMAT written;
    };
    // Format indices 0 to 3 pick jpg, png, tga and tiff; an unknown index such as 7 leaves nothing
    // after the dot, while CompanionFormat falls back to JPEG. Any folder part of the typed name
    // is dropped, so "../x" and "/etc/x" land in the set folder itself and "sub/" gives no name at
    // all; quotes and newlines are replaced as SetFileSafeName does.
    const Case cases[] = {
        {"garden_pthumb", 0, "garden_pthumb.jpg", FIF_JPEG}, {"garden_pthumb", 1, "garden_pthumb.png", FIF_PNG},
        {"garden_pthumb", 2, "garden_pthumb.tga", FIF_TARGA}, {"garden_pthumb", 3, "garden_pthumb.tiff", FIF_TIFF},
        {"garden_pthumb", 7, "garden_pthumb.", FIF_JPEG},    {"../x", 0, "x.jpg", FIF_JPEG},
        {"/etc/x", 1, "x.png", FIF_PNG},                     {"sub/", 0, "", FIF_JPEG},
        {"", 0, "", FIF_JPEG},                                {"say \"hi\"\nnow", 0, "say 'hi' now.jpg", FIF_JPEG},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(CompanionFileName(c.typed, c.format), c.file) << c.typed << " " << c.format;
        EXPECT_EQ(CompanionFormat(c.format), c.written) << c.format;
    }
}

TEST(PlateImportRules, APlateIsCopiedFromAnyOtherFolderLetterCaseCounting)
{
    // Both "Set" and "set" are made, so this test needs a file system that tells letter case
    // apart.
    TempFolder root;
    ASSERT_TRUE(wxMkdir(root.File("Set")));
    ASSERT_TRUE(wxMkdir(root.File("set")));
    EXPECT_FALSE(PlateNeedsCopy(root.File("Set/view.png"), root.File("Set")));
    // The folders are compared after resolving, so ".." and a trailing slash still name the same
    // folder.
    EXPECT_FALSE(PlateNeedsCopy(root.File("Set/../Set/view.png"), root.File("Set/")));
    EXPECT_TRUE(PlateNeedsCopy(root.File("set/view.png"), root.File("Set")));
    EXPECT_TRUE(PlateNeedsCopy(root.File("view.png"), root.File("Set")));
}

TEST(PlateImportRules, NamesTheSetFileCannotHoldAreMadeSafe)
{
    EXPECT_EQ(SetFileSafeName("view.jpg"), "view.jpg");
    EXPECT_EQ(SetFileSafeName("say \"cheese\".jpg"), "say 'cheese'.jpg");
    // Each of \r and \n becomes one space, so the two-character break becomes two spaces.
    EXPECT_EQ(SetFileSafeName("two\r\nlines.jpg"), "two  lines.jpg");
    // Non-ASCII letters pass through unchanged.
    EXPECT_EQ(SetFileSafeName(wxString::FromUTF8("Café.jpg")), wxString::FromUTF8("Café.jpg"));
}

TEST(PlateImportRules, AFileIsPlacedUnderTheFirstNameThatReplacesNothingElse)
{
    TempFolder root;
    const wxString folder = root.Path();
    // The folder holds one clash of each kind: other bytes, identical bytes, a run of numbered
    // names, a longer file with the same start, a directory, a dangling link and a link to
    // identical bytes.
    WriteFileBytes(folder + "/bg.jpg", "background");
    WriteFileBytes(folder + "/same.jpg", "photo");
    WriteFileBytes(folder + "/twice.jpg", "other");
    WriteFileBytes(folder + "/twice_2.jpg", "more");
    WriteFileBytes(folder + "/twice_3.jpg", "photo");
    WriteFileBytes(folder + "/longer.jpg", "photo and more");
    ASSERT_TRUE(wxMkdir(folder + "/dir.jpg"));
    ASSERT_EQ(::symlink("/nowhere/at/all", (folder + "/dangling.jpg").utf8_str()), 0);
    ASSERT_EQ(::symlink((folder + "/same.jpg").utf8_str(), (folder + "/linked.jpg").utf8_str()), 0);
    WriteFileBytes(folder + "/noext", "x");

    struct Case
    {
        const char* name;
        const char* placed;
        bool reused;
    };
    // Numbered names insert _2, _3 before any extension. A name whose file already holds the same
    // bytes is reused, while links and folders are never reused or written through.
    const Case cases[] = {
        {"new.jpg", "new.jpg", false},          // nothing there
        {"bg.jpg", "bg_2.jpg", false},          // another picture of the set
        {"same.jpg", "same.jpg", true},         // these very bytes: the copy serves
        {"twice.jpg", "twice_3.jpg", true},     // the first of the numbered names holding them
        {"longer.jpg", "longer_2.jpg", false},  // same start, other length
        {"dir.jpg", "dir_2.jpg", false},        // a folder
        {"dangling.jpg", "dangling_2.jpg", false},  // a link, even one leading nowhere, is never written through
        {"linked.jpg", "linked_2.jpg", false},
        {"noext", "noext_2", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The snapshot is taken per case, and a fresh file is removed after its check, so every
        // case starts from the same folder and the comparison shows nothing else was touched.
        const std::map<wxString, std::string> before = FolderContents(folder);
        wxString placed;
        ASSERT_TRUE(PlaceFileInFolder(folder, c.name, "photo", placed));
        EXPECT_EQ(placed, c.placed);
        EXPECT_EQ(ReadFileBytes(folder + "/" + placed), "photo");
        // A reused file was there before the call, so only fresh files are removed.
        if (!c.reused)
        {
            ASSERT_TRUE(wxRemoveFile(folder + "/" + placed));
        }
        EXPECT_EQ(FolderContents(folder), before) << "nothing else changed";
    }
}

TEST(PlateImportRules, APlacementThatCannotBeWrittenNamesNothing)
{
    TempFolder root;
    wxString placed = "untouched";
    // The target folder is never created, so the write must fail.
    const WriteResult result = PlaceFileInFolder(root.File("missing"), "view.jpg", "photo", placed);
    EXPECT_FALSE(result);
    EXPECT_FALSE(result.message.empty());
    // A failed placement leaves the out parameter as it was.
    EXPECT_EQ(placed, "untouched");
}

TEST(PlateImportRules, APortraitTakesTheFilmsShortSideAsItsWidth)
{
    double fieldOfView = 0.0;
    // With the 24 mm short side, 2·atan(12/50) = 26.9915 degrees.
    ASSERT_TRUE(FieldOfViewFor35mmFocal(50.0, fieldOfView, kFilmShortSide));
    EXPECT_NEAR(fieldOfView, 26.9915, 1e-3);
    const std::vector<MetadataTag> tags = {{FIMD_EXIF_EXIF, "FocalLengthIn35mmFilm", "50"}};
    double distance = 0.0;
    // fieldOfView carries over between the two passes, but the tag overwrites it each time, so
    // only the portrait flag decides the result.
    for (const bool portrait : {false, true})
    {
        ApplyPlateMetadata(tags, fieldOfView, distance, portrait);
        EXPECT_NEAR(fieldOfView, portrait ? 26.9915 : 39.5978, 1e-3) << portrait;
    }
}

TEST(PlateImportRules, ACameraPhotographLoadsUprightAndNoLargerThanNeeded)
{
    TempFolder root;
    struct Case
    {
        const char* name;
        int storedWidth, storedHeight, orientation;
        int width, height;                // the whole photograph, upright
        int decodedWidth, decodedHeight;  // at the largest scale down that keeps 600 on the longer side
    };
    // Orientation 6 turns the stored 1600x800 into an upright 800x1600. Halving gives 400x800,
    // whose longer side of 800 still reaches 600, while a quarter would give only 400. The 300x200
    // photo is already below 600 and is decoded whole.
    const Case cases[] = {
        {"sideways.jpg", 1600, 800, 6, 800, 1600, 400, 800},
        {"level.jpg", 1600, 800, 1, 1600, 800, 800, 400},
        {"small.jpg", 300, 200, 6, 200, 300, 200, 300},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const wxString path = root.File(c.name);
        if (c.orientation == 6)
        {
            platefixtures::WriteSidewaysPhoto(path, c.storedWidth, c.storedHeight, 50);
        }
        else
        {
            FreeImagePtr level = platefixtures::SolidBytes(c.storedWidth, c.storedHeight, 255, 0, 0);
            platefixtures::WritePicture(path, level.get(), FIF_JPEG, 50, c.orientation);
        }
        // photo.width and photo.height give the upright size of the whole photograph, not of the
        // decoded pixels.
        const PlatePhoto photo = LoadPlatePhoto(path, kPlatePreviewWidth);
        ASSERT_TRUE(photo.image);
        EXPECT_EQ(photo.width, c.width);
        EXPECT_EQ(photo.height, c.height);
        EXPECT_EQ(FreeImage_GetWidth(photo.image.get()), static_cast<unsigned>(c.decodedWidth));
        EXPECT_EQ(FreeImage_GetHeight(photo.image.get()), static_cast<unsigned>(c.decodedHeight));
        if (c.orientation == 6)
        {
            // Upright, the stored left half is on top: the last scanline is red, the first blue.
            RGBQUAD top = {}, bottom = {};
            FreeImage_GetPixelColor(photo.image.get(), c.decodedWidth / 2, c.decodedHeight - 2, &top);
            FreeImage_GetPixelColor(photo.image.get(), c.decodedWidth / 2, 1, &bottom);
            EXPECT_GT(top.rgbRed, 200);
            EXPECT_LT(top.rgbBlue, 60);
            EXPECT_GT(bottom.rgbBlue, 200);
            EXPECT_LT(bottom.rgbRed, 60);
        }
    }
}

TEST(PlateImportRules, APhotographTurnsAsItsFileSaysWhateverItsFormatOrTagType)
{
    TempFolder root;
    // Side values index the rows of at below, so their order must match it.
    enum Side { Top, Bottom, Left, Right };
    struct Case
    {
        const char* name;
        FREE_IMAGE_FORMAT format;
        bool variant;  // a JPEG's orientation stored as a LONG; a TIFF's pixels stored as YCbCr
        int storedWidth, storedHeight, orientation, focal;
        int width, height;  // upright
        Side red;           // where the stored left half is, upright
        double fieldOfView;
    };
    // A landscape upright has the film's 36 mm side horizontal; the JPEGs are decoded smaller.
    const Case cases[] = {
        {"tiff6.tif", FIF_TIFF, false, 400, 600, 6, 50, 600, 400, Top, 39.5978},
        {"tiff8.tif", FIF_TIFF, false, 400, 600, 8, 50, 600, 400, Bottom, 39.5978},
        {"ycbcr6.tif", FIF_TIFF, true, 400, 600, 6, 50, 600, 400, Top, 39.5978},
        {"ycbcr8.tif", FIF_TIFF, true, 400, 600, 8, 50, 600, 400, Bottom, 39.5978},
        {"ycbcr3.tif", FIF_TIFF, true, 600, 400, 3, 50, 600, 400, Right, 39.5978},
        {"short6.jpg", FIF_JPEG, false, 1200, 1600, 6, 35, 1600, 1200, Top, 54.4322},
        {"long6.jpg", FIF_JPEG, true, 1200, 1600, 6, 35, 1600, 1200, Top, 54.4322},
        {"long8.jpg", FIF_JPEG, true, 1200, 1600, 8, 35, 1600, 1200, Bottom, 54.4322},
    };
    InitImageLibrary();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const wxString path = root.File(c.name);
        if (c.format == FIF_TIFF)
        {
            platefixtures::WriteTurnedTiff(path, c.storedWidth, c.storedHeight, c.orientation, c.focal, c.variant);
        }
        else
        {
            FreeImagePtr halves = platefixtures::SolidBytes(c.storedWidth, c.storedHeight, 0, 0, 255);
            FreeImagePtr red = platefixtures::SolidBytes(c.storedWidth / 2, c.storedHeight, 255, 0, 0);
            FreeImagePtr green = platefixtures::SolidBytes(32, 32, 0, 255, 0);
            // An alpha above 255 makes FreeImage_Paste copy rather than blend. Red covers the
            // stored left half, and the green 32x32 square marks where the stored first row and
            // column meet.
            ASSERT_TRUE(FreeImage_Paste(halves.get(), red.get(), 0, 0, 256));
            ASSERT_TRUE(FreeImage_Paste(halves.get(), green.get(), 0, 0, 256));
            platefixtures::WritePicture(path, halves.get(), FIF_JPEG, c.focal, c.orientation, c.variant);
        }
        const PlatePhoto photo = LoadPlatePhoto(path, kPlatePreviewWidth);
        ASSERT_TRUE(photo.image);
        EXPECT_EQ(photo.width, c.width);
        EXPECT_EQ(photo.height, c.height);
        const int w = static_cast<int>(FreeImage_GetWidth(photo.image.get()));
        const int h = static_cast<int>(FreeImage_GetHeight(photo.image.get()));
        // A landscape result shows that the pixels were turned, not just the reported size.
        EXPECT_GT(w, h) << "the pixels are upright too";
        // The middle of each edge, upright (the library's first scanline is the bottom one).
        const int at[4][2] = {{w / 2, h - 3}, {w / 2, 2}, {2, h / 2}, {w - 3, h / 2}};
        // Samples sit 2 or 3 pixels in from each edge; opposite picks the other edge, which must
        // stay blue.
        const Side opposite = c.red == Top ? Bottom : c.red == Bottom ? Top : c.red == Left ? Right : Left;
        RGBQUAD red = {}, blue = {};
        FreeImage_GetPixelColor(photo.image.get(), at[c.red][0], at[c.red][1], &red);
        FreeImage_GetPixelColor(photo.image.get(), at[opposite][0], at[opposite][1], &blue);
        EXPECT_GT(red.rgbRed, 200);
        EXPECT_LT(red.rgbBlue, 60);
        EXPECT_GT(blue.rgbBlue, 200);
        EXPECT_LT(blue.rgbRed, 60);
        // The green corner, where the stored first row and column meet, lies upright where the orientation names.
        const int corners[4][2] = {{2, h - 3}, {w - 3, h - 3}, {w - 3, 2}, {2, 2}};  // top left, clockwise
        // Indexed by orientation 1 to 8, with entry 0 unused: 1 and 5 leave the stored first
        // corner at the top left, 2 and 6 put it top right, 3 and 7 bottom right, and 4 and 8
        // bottom left. For orientation 6, a quarter turn clockwise, the stored top left lands at
        // the upright top right.
        static const int kCornerOf[9] = {0, 0, 1, 2, 3, 0, 1, 2, 3};
        RGBQUAD corner = {};
        FreeImage_GetPixelColor(photo.image.get(), corners[kCornerOf[c.orientation]][0],
                                corners[kCornerOf[c.orientation]][1], &corner);
        EXPECT_GT(corner.rgbGreen, 200);
        EXPECT_LT(corner.rgbRed + corner.rgbBlue, 120);

        double fieldOfView = 0.0;
        double distance = 0.0;
        // The portrait flag comes from the upright size, so these landscape photos use the 36 mm
        // side whatever their stored shape: 50 mm gives 39.5978 and 35 mm gives 54.4322 degrees.
        ApplyPlateMetadata(PlateMetadataTags(photo.image.get()), fieldOfView, distance, photo.height > photo.width);
        EXPECT_NEAR(fieldOfView, c.fieldOfView, 1e-3);
    }
}

}  // namespace
