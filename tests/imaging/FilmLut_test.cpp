/*
 * Tests the film lookup tables: the built-in curve, loading a picture named Lut.tga from the
 * program folder, and falling back to the built-in curve. Each test gets a fresh temporary folder
 * as the program folder, and the global FilmLut tables are filled with 7s first, so a load that
 * leaves them untouched is caught. Teardown puts the built-in curve back for later tests. Cases
 * write a file, call LoadFilmLut and check all 256 entries of each table.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include <wx/filefn.h>

#include "imaging/FilmLut.h"
#include "platform/Paths.h"
#include "support/TestSupport.h"

namespace {

// Points the program folder at a test folder for the lifetime of the object.
class ProgramFolderOverride
{
public:
    explicit ProgramFolderOverride(const wxString& folder)
    {
        // Remembers whether the variable was set and its value, so the destructor can restore it
        // or unset it.
        if (const char* old = std::getenv(kVariable))
        {
            m_hadOld = true;
            m_old = old;
        }
        ::setenv(kVariable, folder.utf8_str(), 1);
    }
    ~ProgramFolderOverride()
    {
        if (m_hadOld)
            ::setenv(kVariable, m_old.c_str(), 1);
        else
            ::unsetenv(kVariable);
    }

private:
    static constexpr const char* kVariable = "TESSARO_PROGRAM_DIR";
    bool m_hadOld = false;
    std::string m_old;
};

void Scribble()
{
    // A flat 7 matches neither the built-in curve nor any expected ramp, so stale tables fail the
    // checks.
    FilmLut.red.fill(7);
    FilmLut.green.fill(7);
    FilmLut.blue.fill(7);
}

bool IsBuiltInCurve()
{
    // Compares against a fresh default fill, then restores the loaded tables, so the check changes
    // nothing.
    FilmLutTables loaded = FilmLut;
    FillDefaultFilmLut();
    const bool same = loaded.red == FilmLut.red && loaded.green == FilmLut.green && loaded.blue == FilmLut.blue;
    FilmLut = loaded;
    return same;
}

class FilmLutTest : public ::testing::Test
{
protected:
    void SetUp() override { Scribble(); }
    void TearDown() override { FillDefaultFilmLut(); }

    TempFolder m_program;
    // Declared after m_program, so it is built once the folder exists and destroyed before the
    // folder is.
    ProgramFolderOverride m_override{m_program.Path()};
};

// A 24-bit picture of the given size whose pixel (x, y), y counted from the bottom, is colour(x, y).
FreeImagePtr MakeBytePicture(int width, int height, const std::function<BytePixel(int, int)>& colour)
{
    FreeImagePtr picture(FreeImage_Allocate(width, height, 24));
    for (int y = 0; y < height; ++y)
    {
        BYTE* p = FreeImage_GetScanLine(picture.get(), y);
        for (int x = 0; x < width; ++x, p += 3)
        {
            const BytePixel c = colour(x, y);
            p[FI_RGBA_RED] = static_cast<BYTE>(c.r);
            p[FI_RGBA_GREEN] = static_cast<BYTE>(c.g);
            p[FI_RGBA_BLUE] = static_cast<BYTE>(c.b);
        }
    }
    return picture;
}

void Save(FIBITMAP* picture, FREE_IMAGE_FORMAT format, const wxString& path)
{
    // A failed ASSERT here only returns from Save, but gtest still records the failure against the
    // test.
    ASSERT_TRUE(FreeImage_Save(format, picture, path.utf8_str(), 0)) << path;
}

TEST_F(FilmLutTest, BuiltInCurveRisesFromThreeToWhite)
{
    FillDefaultFilmLut();
    EXPECT_EQ(FilmLut.red[0], 3);
    EXPECT_EQ(FilmLut.red[128], 210);
    EXPECT_EQ(FilmLut.red[202], 254);
    // From index 203 on, the curve is flat at 255. The next loop checks that it never falls.
    for (int i = 203; i < 256; ++i)
        EXPECT_EQ(FilmLut.red[i], 255) << i;
    for (int i = 1; i < 256; ++i)
        EXPECT_GE(FilmLut.red[i], FilmLut.red[i - 1]) << i;
    EXPECT_EQ(FilmLut.green, FilmLut.red);
    EXPECT_EQ(FilmLut.blue, FilmLut.red);
}

TEST_F(FilmLutTest, WithoutAPictureBesideTheProgramTheBuiltInCurveIsUsed)
{
    LoadFilmLut();
    EXPECT_TRUE(IsBuiltInCurve());
}

TEST_F(FilmLutTest, APictureInTheSkinFolderIsNotRead)
{
    // The picture goes into the img subfolder, which the load must ignore.
    ASSERT_TRUE(wxMkdir(m_program.File("img")));
    FreeImagePtr dark = MakeBytePicture(256, 2, [](int, int) { return BytePixel{9, 9, 9, 255}; });
    Save(dark.get(), FIF_TARGA, JoinPath(m_program.File("img"), "Lut.tga"));
    LoadFilmLut();
    EXPECT_TRUE(IsBuiltInCurve());
}

struct RampCase
{
    const char* what;
    std::function<void(const wxString& path)> write;
    std::function<BytePixel(int x)> expected;
};

TEST_F(FilmLutTest, EachPictureGivesItsBottomRowAsTheThreeTables)
{
    const RampCase cases[] = {
        {"24-bit TGA with a black top row",
         [](const wxString& path) {
             FreeImagePtr picture = MakeBytePicture(256, 2, [](int x, int y) {
                 // Row 0 is the bottom row. The black top row gives zeros if the wrong row is
                 // read.
                 return y == 0 ? BytePixel{x, 255 - x, 128, 255} : BytePixel{0, 0, 0, 255};
             });
             Save(picture.get(), FIF_TARGA, path);
         },
         [](int x) { return BytePixel{x, 255 - x, 128, 255}; }},
        {"8-bit grey TGA twice as wide, resampled",
         [](const wxString& path) {
             // Columns 2k and 2k+1 both hold k, so scaling the 512 columns down to 256 should give
             // index x at column x.
             FreeImagePtr picture(FreeImage_Allocate(512, 4, 8));
             RGBQUAD* palette = FreeImage_GetPalette(picture.get());
             for (int i = 0; i < 256; ++i)
                 palette[i].rgbRed = palette[i].rgbGreen = palette[i].rgbBlue = static_cast<BYTE>(i);
             for (int y = 0; y < 4; ++y)
             {
                 BYTE* row = FreeImage_GetScanLine(picture.get(), y);
                 for (int x = 0; x < 512; ++x)
                     row[x] = static_cast<BYTE>(x / 2);
             }
             Save(picture.get(), FIF_TARGA, path);
         },
         [](int x) { return BytePixel{x, x, x, 255}; }},
        {"floating-point picture named Lut.tga",
         [](const wxString& path) {
             FreeImagePtr picture = MakeFloatImage(256, 2, [](int x, int) {
                 // Traced: red 0.25×255 = 63.75 gives 63. Green at x=0 is (1−0.5/255)×255 = 254.5,
                 // giving 254−x. At x=255 it goes negative and gives 0. Blue is x+0.5, giving x.
                 // The file is PFM despite its .tga name, so the format must come from the
                 // contents.
                 const float up = (static_cast<float>(x) + 0.5f) / 255.0f;
                 return FloatPixel{0.25f, 1.0f - up, up};
             });
             Save(picture.get(), FIF_PFM, path);
         },
         [](int x) { return BytePixel{63, x < 255 ? 254 - x : 0, x, 255}; }},
    };
    for (const RampCase& c : cases)
    {
        // Every case writes to the same path, overwriting the previous case's file.
        const wxString path = m_program.File("Lut.tga");
        c.write(path);
        Scribble();
        LoadFilmLut();
        for (int x = 0; x < 256; ++x)
        {
            const BytePixel want = c.expected(x);
            ASSERT_EQ(FilmLut.red[x], want.r) << c.what << " at " << x;
            ASSERT_EQ(FilmLut.green[x], want.g) << c.what << " at " << x;
            ASSERT_EQ(FilmLut.blue[x], want.b) << c.what << " at " << x;
        }
    }
}

TEST_F(FilmLutTest, UnreadablePicturesFallBackToTheBuiltInCurve)
{
    FreeImagePtr ramp = MakeBytePicture(256, 2, [](int x, int) { return BytePixel{x, x, x, 255}; });
    const wxString whole = m_program.File("whole.png");
    Save(ramp.get(), FIF_PNG, whole);
    const std::string png = ReadFileBytes(whole);
    // Over 100 bytes, so the half-file and the 8-byte-signature cuts are both real truncations.
    ASSERT_GT(png.size(), 100u);

    const std::pair<const char*, std::string> files[] = {
        {"a PNG cut in half", png.substr(0, png.size() / 2)},
        {"a PNG signature followed by rubbish", png.substr(0, 8) + std::string(200, 'x')},
        {"text", "no picture here\n"},
        {"an empty file", ""},
    };
    for (const auto& [what, bytes] : files)
    {
        WriteFileBytes(m_program.File("Lut.tga"), bytes);
        Scribble();
        LoadFilmLut();
        EXPECT_TRUE(IsBuiltInCurve()) << what;
    }

    ASSERT_TRUE(wxRemoveFile(m_program.File("Lut.tga")));
    // The file is replaced by a folder of the same name, so the path exists but cannot be read as
    // a picture.
    ASSERT_TRUE(wxMkdir(m_program.File("Lut.tga")));
    Scribble();
    LoadFilmLut();
    EXPECT_TRUE(IsBuiltInCurve()) << "a folder named Lut.tga";
}

}  // namespace
