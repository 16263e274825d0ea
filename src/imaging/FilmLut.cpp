#include "imaging/FilmLut.h"

#include "imaging/ImageFile.h"
#include "imaging/ToneOperators.h"
#include "platform/Paths.h"

namespace {

using FilmTable = std::array<std::int32_t, 256>;

// A film response from black to white that never falls; entries past the table below are white.
constexpr FilmTable kBuiltInCurve = [] {
    constexpr std::int32_t rising[] = {
        3,   3,   4,   4,   5,   5,   5,   6,   6,   7,   7,   7,   8,   9,   9,   10,  10,  11,  12,  12,  13,
        14,  15,  15,  16,  17,  18,  19,  19,  21,  23,  24,  24,  25,  26,  28,  29,  31,  31,  34,  34,  35,
        37,  38,  40,  41,  43,  45,  46,  48,  50,  52,  54,  55,  57,  59,  61,  63,  65,  67,  69,  71,  73,
        75,  75,  77,  79,  81,  83,  85,  87,  90,  92,  94,  96,  98,  100, 103, 105, 107, 109, 111, 114, 116,
        118, 120, 122, 125, 129, 131, 131, 134, 138, 140, 142, 145, 147, 147, 149, 151, 153, 156, 158, 160, 164,
        166, 168, 170, 172, 175, 177, 179, 181, 183, 185, 187, 189, 190, 192, 194, 196, 198, 200, 201, 203, 205,
        207, 208, 210, 212, 213, 215, 216, 218, 219, 221, 222, 224, 225, 226, 227, 229, 230, 231, 232, 233, 234,
        235, 236, 237, 238, 239, 240, 240, 241, 242, 242, 242, 243, 244, 244, 245, 245, 246, 246, 247, 247, 247,
        247, 248, 248, 249, 249, 249, 250, 250, 250, 251, 251, 251, 251, 251, 252, 252, 252, 252, 253, 253, 253,
        253, 253, 253, 253, 253, 254, 254, 254, 254, 254, 254, 254, 254, 254,
    };
    constexpr int risingCount = static_cast<int>(sizeof rising / sizeof rising[0]);
    static_assert(risingCount == 203);
    FilmTable table{};
    for (int i = 0; i < 256; ++i)
        table[i] = i < risingCount ? rising[i] : 255;
    return table;
}();

// The picture as 8-bit colours, whatever its type: the resampled image can be palettised, 16-bit or float.
FreeImagePtr AsByteColours(FIBITMAP* image)
{
    if (FreeImage_GetImageType(image) == FIT_BITMAP)
        return FreeImagePtr(FreeImage_ConvertTo24Bits(image));
    return ToneMapStraight(image, 1.0f, 0.0f, 0, 1.0f);
}

// The tables from the picture's bottom row after resampling to 256 x 2 (which averages its rows); false when the
// file is missing, of no known type or cannot be decoded.
bool ReadFilmLut(const wxString& path, FilmLutTables& tables)
{
    if (!IsRegularFile(path))
        return false;
    FreeImagePtr picture = LoadImageFile(path);
    if (!picture)
        return false;
    FreeImagePtr resampled(FreeImage_Rescale(picture.get(), 256, 2, FILTER_BSPLINE));
    if (!resampled)
        return false;
    FreeImagePtr colours = AsByteColours(resampled.get());
    if (!colours || FreeImage_GetWidth(colours.get()) != 256)
        return false;
    const unsigned step = FreeImage_GetBPP(colours.get()) / 8;
    const BYTE* pixel = FreeImage_GetScanLine(colours.get(), 0);
    for (int x = 0; x < 256; ++x, pixel += step)
    {
        tables.red[x] = pixel[FI_RGBA_RED];
        tables.green[x] = pixel[FI_RGBA_GREEN];
        tables.blue[x] = pixel[FI_RGBA_BLUE];
    }
    return true;
}

}  // namespace

// Filled from the start so that the Duiker operator always has a curve, even before start-up's load.
FilmLutTables FilmLut{kBuiltInCurve, kBuiltInCurve, kBuiltInCurve};

void FillDefaultFilmLut()
{
    FilmLut = FilmLutTables{kBuiltInCurve, kBuiltInCurve, kBuiltInCurve};
}

void LoadFilmLutFrom(const wxString& path)
{
    FilmLutTables loaded;
    if (ReadFilmLut(path, loaded))
        FilmLut = loaded;
    else
        FillDefaultFilmLut();
}

void LoadFilmLut()
{
    LoadFilmLutFrom(JoinPath(ProgramFolder(), "Lut.tga"));
}
