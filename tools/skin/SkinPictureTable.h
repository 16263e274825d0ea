// Every picture the skin generator draws, with its size and the colour it is drawn on. The sizes follow the
// places the windows give the pictures: 15 x 15 for the small buttons beside 15-pixel fields, 22 x 22 for the
// switches of the 22-pixel light rows, 22 x 22 for OK and Cancel inside the 100 x 30 corner box (Cancel and OK
// stand 25 pixels apart in the narrowest dialog), 28 x 36 for the browser's page buttons (30 pixels apart, with
// a 20 x 20 map icon at (4, 12) on top of them), 21 x 8 for the degree button.
#pragma once

// The colour a picture is drawn on: the background of the control that shows it. Transparent pictures are laid
// over several backgrounds (masked switches in the light and plate rows, the map icons on the page buttons).
enum class SkinBackground
{
    Cbg,
    Cinputbg,
    CE1bg,
    COk,
    Transparent,
};

struct SkinPictureSize
{
    const char* fileName;
    int width;
    int height;
    SkinBackground background;
};

inline constexpr SkinPictureSize kSkinPictureSizes[] = {
    {"popupbutton.png", 15, 15, SkinBackground::Cinputbg},
    {"popupbutton_mo.png", 15, 15, SkinBackground::Cinputbg},
    {"filebutton.png", 15, 15, SkinBackground::Cinputbg},
    {"filebutton_mo.png", 15, 15, SkinBackground::Cinputbg},
    {"cboxon.png", 15, 15, SkinBackground::Cinputbg},
    {"cboxoff.png", 15, 15, SkinBackground::Cinputbg},
    {"cboxneg.png", 15, 15, SkinBackground::Cinputbg},
    {"cboxpos.png", 15, 15, SkinBackground::Cinputbg},
    {"llbuttonoff.png", 22, 22, SkinBackground::Transparent},
    {"llbuttonon.png", 22, 22, SkinBackground::Transparent},
    {"llbuttonmouseon.png", 22, 22, SkinBackground::Transparent},
    {"llbuttonmouseoff.png", 22, 22, SkinBackground::Transparent},
    {"lbuttonauto.png", 22, 22, SkinBackground::Transparent},
    {"llbuttonauto.png", 22, 22, SkinBackground::Transparent},
    {"histooff.png", 15, 15, SkinBackground::Cinputbg},
    {"histoon.png", 15, 15, SkinBackground::Cinputbg},
    {"thmbg.png", 28, 36, SkinBackground::Cbg},
    {"thmbg_mo.png", 28, 36, SkinBackground::Cbg},
    {"bgbg.png", 28, 36, SkinBackground::Cbg},
    {"bgbg_mo.png", 28, 36, SkinBackground::Cbg},
    {"envbg.png", 28, 36, SkinBackground::Cbg},
    {"envbg_mo.png", 28, 36, SkinBackground::Cbg},
    {"refbg.png", 28, 36, SkinBackground::Cbg},
    {"refbg_mo.png", 28, 36, SkinBackground::Cbg},
    {"map_sphere.png", 20, 20, SkinBackground::Transparent},
    {"map_sphere_mo.png", 20, 20, SkinBackground::Transparent},
    {"map_cyl.png", 20, 20, SkinBackground::Transparent},
    {"map_ang.png", 20, 20, SkinBackground::Transparent},
    {"map_rect.png", 20, 20, SkinBackground::Transparent},
    {"map_rect_mo.png", 20, 20, SkinBackground::Transparent},
    {"bnew.png", 15, 15, SkinBackground::Cinputbg},
    {"bedit.png", 15, 15, SkinBackground::Cinputbg},
    {"bdub.png", 15, 15, SkinBackground::Cinputbg},
    {"bhtml.png", 15, 15, SkinBackground::Cinputbg},
    {"bdel.png", 15, 15, SkinBackground::Cinputbg},
    {"butok.png", 22, 22, SkinBackground::COk},
    {"butok_mo.png", 22, 22, SkinBackground::COk},
    {"butcancel.png", 22, 22, SkinBackground::COk},
    {"butcancel_mo.png", 22, 22, SkinBackground::COk},
    {"binbigger.png", 40, 40, SkinBackground::Cbg},
    {"butreload.png", 15, 15, SkinBackground::CE1bg},
    {"butreload_mo.png", 15, 15, SkinBackground::CE1bg},
    {"butreset.png", 15, 15, SkinBackground::CE1bg},
    {"butreset_mo.png", 15, 15, SkinBackground::CE1bg},
    {"preveye.png", 15, 15, SkinBackground::Cbg},
    {"preveye_mo.png", 15, 15, SkinBackground::Cbg},
    {"butsave.png", 15, 15, SkinBackground::CE1bg},
    {"butsave_mo.png", 15, 15, SkinBackground::CE1bg},
    {"butimport.png", 15, 15, SkinBackground::CE1bg},
    {"butimport_mo.png", 15, 15, SkinBackground::CE1bg},
    {"apply.png", 15, 15, SkinBackground::CE1bg},
    {"apply_mo.png", 15, 15, SkinBackground::CE1bg},
    {"bearth.png", 15, 15, SkinBackground::Cbg},
    {"bearth_mo.png", 15, 15, SkinBackground::Cbg},
    {"butdegree.png", 21, 8, SkinBackground::Cbg},
    {"butdegree_mo.png", 21, 8, SkinBackground::Cbg},
    {"openexp.png", 15, 15, SkinBackground::Cbg},
    {"openexp_mo.png", 15, 15, SkinBackground::Cbg},
    {"geobg.png", 28, 36, SkinBackground::Cbg},
    {"geobg_mo.png", 28, 36, SkinBackground::Cbg},
    {"prvbg.png", 28, 36, SkinBackground::Cbg},
    {"prvbg_mo.png", 28, 36, SkinBackground::Cbg},
    {"buttime.png", 15, 15, SkinBackground::Cbg},
    {"buttime_mo.png", 15, 15, SkinBackground::Cbg},
    {"setbutton.png", 15, 15, SkinBackground::Cinputbg},
    {"no1.png", 15, 15, SkinBackground::Cbg},
    {"no1_mo.png", 15, 15, SkinBackground::Cbg},
    {"no2.png", 15, 15, SkinBackground::Cbg},
    {"no2_mo.png", 15, 15, SkinBackground::Cbg},
    {"plate_move.png", 22, 22, SkinBackground::Transparent},
    {"plate_move_mo.png", 22, 22, SkinBackground::Transparent},
    {"prevmakebutton.png", 15, 15, SkinBackground::Cbg},
    {"prevmakebutton_mo.png", 15, 15, SkinBackground::Cbg},
    {"but_addobject.png", 15, 15, SkinBackground::Cinputbg},
    {"but_addobject_mo.png", 15, 15, SkinBackground::Cinputbg},
    {"but_importfimage.png", 15, 15, SkinBackground::Cinputbg},
    // Stored with the program beside the skin: the About box's picture (24 bits, dark text is drawn on it) and
    // the main window's icon in four sizes.
    {"about.png", 350, 450, SkinBackground::Cbg},
    {"sample16.png", 16, 16, SkinBackground::Transparent},
    {"sample.png", 32, 32, SkinBackground::Transparent},
    {"sample48.png", 48, 48, SkinBackground::Transparent},
    {"sample64.png", 64, 64, SkinBackground::Transparent},
};

// Every text the pictures carry, as the generator writes it in its 5 x 7 font (3 x 5 when tiny), each font pixel a
// square of `scale` pixels with the first glyph's top left-hand corner at (x, y). The generator refuses to write a
// picture whose texts differ from these rows, so a test that looks at the glyphs named here sees every text.
struct SkinPictureText
{
    const char* fileName;
    const char* text;
    int x, y, scale;
    bool tiny;
};

inline constexpr SkinPictureText kSkinPictureTexts[] = {
    {"butdegree.png", "DEG", 5, 1, 1, true},
    {"butdegree_mo.png", "DEG", 5, 1, 1, true},
    {"thmbg.png", "ICO", 5, 3, 1, false},
    {"thmbg_mo.png", "ICO", 5, 3, 1, false},
    {"prvbg.png", "PRV", 5, 3, 1, false},
    {"prvbg_mo.png", "PRV", 5, 3, 1, false},
    {"bgbg.png", "BG", 8, 3, 1, false},
    {"bgbg_mo.png", "BG", 8, 3, 1, false},
    {"envbg.png", "ENV", 5, 3, 1, false},
    {"envbg_mo.png", "ENV", 5, 3, 1, false},
    {"refbg.png", "REF", 5, 3, 1, false},
    {"refbg_mo.png", "REF", 5, 3, 1, false},
    {"geobg.png", "GEO", 5, 3, 1, false},
    {"geobg_mo.png", "GEO", 5, 3, 1, false},
    {"no1.png", "1", 5, 4, 1, false},
    {"no1_mo.png", "1", 5, 4, 1, false},
    {"no2.png", "2", 5, 4, 1, false},
    {"no2_mo.png", "2", 5, 4, 1, false},
    {"about.png", "TESSARO", 122, 30, 4, false},
    {"about.png", "IMAGE BASED LIGHTING SETS", 123, 70, 1, false},
};
