// The skin: the eleven interface colours the user can restyle and the pictures of the drawn controls, both
// process-wide and filled once at start-up, plus the background the skinned dialogs share.
#pragma once

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

class wxDC;
class wxPaintEvent;

// Each member is named by its key in the settings file.
struct SkinColours
{
    wxColour Cinputbg;  // input controls: text fields, drop-downs, check boxes, sliders, list canvases
    wxColour Cinputfg;  // text of input controls
    wxColour Cinputsel; // highlight: hovered item or caption, selected list row
    wxColour Cbg;       // windows, dialogs and labels
    wxColour Cfg;       // text of windows, dialogs and labels
    wxColour CE1fg;     // text of the first accent element
    wxColour CE1bg;     // first accent element; first alternating list-row colour
    wxColour CE2fg;     // text of the second accent element (stored and edited only)
    wxColour CE2bg;     // second alternating list-row colour
    wxColour Cbut;      // map thumbnail buttons
    wxColour COk;       // corner box of the skinned dialogs and their OK/Cancel buttons
};

inline constexpr int kSkinColourCount = 11;

// Fixed colours that no preset changes: the bar of a value slider and the hovered item of a drop-down.
inline const wxColour kSliderBarColour(60, 110, 60);
inline const wxColour kDropDownHoverColour(240, 150, 20);

// One row per colour in the order above: settings key, member and default red, green, blue.
struct SkinColourEntry
{
    const char* key;
    wxColour SkinColours::*member;
    unsigned char red, green, blue;
};
extern const SkinColourEntry kSkinColourEntries[kSkinColourCount];

// Gives every colour its default.
void SetSkinColourDefaults(SkinColours& colours);

// One bitmap per picture of the skin folder, named after its file without ".png"; a name ending in "_mo" is the
// mouse-over twin of the name without it. A picture that did not load stays an invalid (0 x 0) bitmap.
struct SkinBitmaps
{
    wxBitmap popupbutton, popupbutton_mo;
    wxBitmap filebutton, filebutton_mo;
    wxBitmap cboxon, cboxoff;
    wxBitmap cboxneg, cboxpos;
    wxBitmap llbuttonoff, llbuttonon;
    wxBitmap llbuttonmouseon, llbuttonmouseoff;
    wxBitmap lbuttonauto, llbuttonauto;
    wxBitmap histooff, histoon;
    wxBitmap thmbg, thmbg_mo, bgbg, bgbg_mo, envbg, envbg_mo, refbg, refbg_mo;
    wxBitmap map_sphere, map_sphere_mo, map_cyl, map_ang, map_rect, map_rect_mo;
    wxBitmap bnew, bedit, bdub, bhtml, bdel;
    wxBitmap butok, butok_mo, butcancel, butcancel_mo;
    wxBitmap binbigger;
    wxBitmap butreload, butreload_mo, butreset, butreset_mo, preveye, preveye_mo, butsave, butsave_mo,
        butimport, butimport_mo, apply, apply_mo;
    wxBitmap bearth, bearth_mo;
    wxBitmap butdegree, butdegree_mo;
    wxBitmap openexp, openexp_mo;
    wxBitmap geobg, geobg_mo, prvbg, prvbg_mo;
    wxBitmap buttime, buttime_mo;
    wxBitmap setbutton;
    wxBitmap no1, no1_mo, no2, no2_mo;
    wxBitmap plate_move, plate_move_mo;
    wxBitmap prevmakebutton, prevmakebutton_mo;
    wxBitmap but_addobject, but_addobject_mo;
    wxBitmap but_importfimage;
};

inline constexpr int kSkinPictureCount = 76;

// The pictures in loading order: file name in the skin folder and the member it fills.
struct SkinPictureEntry
{
    const char* fileName;
    wxBitmap SkinBitmaps::*member;
};
extern const SkinPictureEntry kSkinPictureEntries[kSkinPictureCount];

// Pictures stored with the program in the skin folder beside the skin pictures: the About box's picture and the
// main window's icon.
inline constexpr const char* kAboutPictureName = "about.png";
inline constexpr const char* kWindowIconName = "sample.png";

// The process-wide skin.
extern SkinColours g_skinColours;
extern SkinBitmaps g_skinBitmaps;

// The skin folder: the program folder followed by "img" and a separator.
wxString SkinFolder();

// Registers the PNG handler (when it is not yet there) and loads every picture from the folder. A missing or
// broken picture leaves its bitmap invalid; the toolkit logs the failure and loading goes on.
void LoadSkinBitmaps(SkinBitmaps& bitmaps, const wxString& skinFolder);
// Fills g_skinBitmaps from SkinFolder().
void LoadSkinBitmaps();

// Clears a DC of the given size with Cbg and draws the COk box of boxWidth x 30 in its bottom right-hand corner,
// rounded at its top left-hand corner only: where the skinned dialogs place OK and Cancel (and a dialog with a
// name field beside them a wider box).
void DrawSkinnedDialogBackground(wxDC& dc, const wxSize& size, const SkinColours& colours = g_skinColours,
                                 int boxWidth = 100);

// Paint handler of the skinned dialogs: paints the event's window through DrawSkinnedDialogBackground.
// Bind it with dialog->Bind(wxEVT_PAINT, &PaintSkinnedDialogBackground).
void PaintSkinnedDialogBackground(wxPaintEvent& event);
