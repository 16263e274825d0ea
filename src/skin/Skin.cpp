/*
 * Holds the process-wide skin: the colours and the control pictures, each reached through a table
 * that pairs a settings key or file name with a member pointer. SetSkinColourDefaults and
 * LoadSkinBitmaps walk these tables, so a new colour or picture needs a struct member and a table
 * row. Loading needs the PNG handler, which LoadSkinBitmaps registers itself. The dialog
 * background helpers draw with whatever colours are passed, by default g_skinColours.
 */
#include "skin/Skin.h"

#include <wx/dc.h>
#include <wx/dcclient.h>
#include <wx/event.h>
#include <wx/image.h>
#include <wx/window.h>

#include "skin/SkinColourDefaults.h"
#include "platform/Paths.h"

// Default-constructed: the colours are invalid and the bitmaps empty until defaults, settings or
// LoadSkinBitmaps fill them.
SkinColours g_skinColours;
SkinBitmaps g_skinBitmaps;

// The key is the member's own name, so the settings file and the code cannot disagree on it.
#define SKIN_COLOUR(name)                                                                                        \
    {                                                                                                            \
        #name, &SkinColours::name, SkinColourDefaultOf(#name).red, SkinColourDefaultOf(#name).green,              \
            SkinColourDefaultOf(#name).blue                                                                      \
    }

// Rows follow the member order of SkinColours. SKIN_COLOUR(Cbg) becomes {"Cbg", &SkinColours::Cbg,
// 62, 62, 62}. A name missing from the defaults table gets black, because SkinColourDefaultOf
// returns {0, 0, 0}.
const SkinColourEntry kSkinColourEntries[kSkinColourCount] = {
    SKIN_COLOUR(Cinputbg), SKIN_COLOUR(Cinputfg), SKIN_COLOUR(Cinputsel), SKIN_COLOUR(Cbg),
    SKIN_COLOUR(Cfg),      SKIN_COLOUR(CE1fg),    SKIN_COLOUR(CE1bg),     SKIN_COLOUR(CE2fg),
    SKIN_COLOUR(CE2bg),    SKIN_COLOUR(Cbut),     SKIN_COLOUR(COk),
};

#undef SKIN_COLOUR

// Adding a colour in one table without the other stops the build here.
static_assert(sizeof(kSkinColourDefaults) / sizeof(kSkinColourDefaults[0]) == kSkinColourCount);

void SetSkinColourDefaults(SkinColours& colours)
{
    // Writes through the member pointer, so this loop covers every colour without naming any.
    for (const SkinColourEntry& entry : kSkinColourEntries)
        colours.*entry.member = wxColour(entry.red, entry.green, entry.blue);
}

// String literal concatenation turns SKIN_PICTURE(no1) into {"no1.png", &SkinBitmaps::no1}.
#define SKIN_PICTURE(name) {#name ".png", &SkinBitmaps::name}

const SkinPictureEntry kSkinPictureEntries[kSkinPictureCount] = {
    SKIN_PICTURE(popupbutton),
    SKIN_PICTURE(popupbutton_mo),
    SKIN_PICTURE(filebutton),
    SKIN_PICTURE(filebutton_mo),
    SKIN_PICTURE(cboxon),
    SKIN_PICTURE(cboxoff),
    SKIN_PICTURE(cboxneg),
    SKIN_PICTURE(cboxpos),
    SKIN_PICTURE(llbuttonoff),
    SKIN_PICTURE(llbuttonon),
    SKIN_PICTURE(llbuttonmouseon),
    SKIN_PICTURE(llbuttonmouseoff),
    SKIN_PICTURE(lbuttonauto),
    SKIN_PICTURE(llbuttonauto),
    SKIN_PICTURE(histooff),
    SKIN_PICTURE(histoon),
    SKIN_PICTURE(thmbg),
    SKIN_PICTURE(thmbg_mo),
    SKIN_PICTURE(bgbg),
    SKIN_PICTURE(bgbg_mo),
    SKIN_PICTURE(envbg),
    SKIN_PICTURE(envbg_mo),
    SKIN_PICTURE(refbg),
    SKIN_PICTURE(refbg_mo),
    SKIN_PICTURE(map_sphere),
    SKIN_PICTURE(map_sphere_mo),
    SKIN_PICTURE(map_cyl),
    SKIN_PICTURE(map_ang),
    SKIN_PICTURE(map_rect),
    SKIN_PICTURE(map_rect_mo),
    SKIN_PICTURE(bnew),
    SKIN_PICTURE(bedit),
    SKIN_PICTURE(bdub),
    SKIN_PICTURE(bhtml),
    SKIN_PICTURE(bdel),
    SKIN_PICTURE(butok),
    SKIN_PICTURE(butok_mo),
    SKIN_PICTURE(butcancel),
    SKIN_PICTURE(butcancel_mo),
    SKIN_PICTURE(binbigger),
    SKIN_PICTURE(butreload),
    SKIN_PICTURE(butreload_mo),
    SKIN_PICTURE(butreset),
    SKIN_PICTURE(butreset_mo),
    SKIN_PICTURE(preveye),
    SKIN_PICTURE(preveye_mo),
    SKIN_PICTURE(butsave),
    SKIN_PICTURE(butsave_mo),
    SKIN_PICTURE(butimport),
    SKIN_PICTURE(butimport_mo),
    SKIN_PICTURE(apply),
    SKIN_PICTURE(apply_mo),
    SKIN_PICTURE(bearth),
    SKIN_PICTURE(bearth_mo),
    SKIN_PICTURE(butdegree),
    SKIN_PICTURE(butdegree_mo),
    SKIN_PICTURE(openexp),
    SKIN_PICTURE(openexp_mo),
    SKIN_PICTURE(geobg),
    SKIN_PICTURE(geobg_mo),
    SKIN_PICTURE(prvbg),
    SKIN_PICTURE(prvbg_mo),
    SKIN_PICTURE(buttime),
    SKIN_PICTURE(buttime_mo),
    SKIN_PICTURE(setbutton),
    SKIN_PICTURE(no1),
    SKIN_PICTURE(no1_mo),
    SKIN_PICTURE(no2),
    SKIN_PICTURE(no2_mo),
    SKIN_PICTURE(plate_move),
    SKIN_PICTURE(plate_move_mo),
    SKIN_PICTURE(prevmakebutton),
    SKIN_PICTURE(prevmakebutton_mo),
    SKIN_PICTURE(but_addobject),
    SKIN_PICTURE(but_addobject_mo),
    SKIN_PICTURE(but_importfimage),
};

#undef SKIN_PICTURE

wxString SkinFolder()
{
    // The empty last part leaves a trailing separator, so a file name can be appended directly, as
    // in SkinFolder() + kAboutPictureName.
    return JoinPath(JoinPath(ProgramFolder(), "img"), "");
}

void LoadSkinBitmaps(SkinBitmaps& bitmaps, const wxString& skinFolder)
{
    // Without the handler every load fails, and a save or load then logs through the GUI log.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    // Every entry is loaded even after a failure, so one bad file leaves only its own bitmap
    // invalid.
    for (const SkinPictureEntry& entry : kSkinPictureEntries)
    {
        const wxString path = JoinPath(skinFolder, entry.fileName);
        // The toolkit logs a missing file and leaves the bitmap invalid; that is all a missing picture costs.
        bitmaps.*entry.member = wxBitmap(path, wxBITMAP_TYPE_PNG);
    }
}

void LoadSkinBitmaps()
{
    LoadSkinBitmaps(g_skinBitmaps, SkinFolder());
}

void DrawSkinnedDialogBackground(wxDC& dc, const wxSize& size, const SkinColours& colours, int boxWidth)
{
    // Clear fills with the background brush, so the brush must be set first.
    dc.SetBackground(wxBrush(colours.Cbg, wxBRUSHSTYLE_SOLID));
    dc.SetTextForeground(colours.Cfg);
    dc.Clear();
    dc.SetBrush(wxBrush(colours.COk, wxBRUSHSTYLE_SOLID));
    // The pen matches the brush so the box has no outline of another colour. With size 400 x 300
    // and boxWidth 100, the rectangle starts at (300, 270) and is 420 x 320, so only a 100 x 30
    // part falls inside the DC.
    dc.SetPen(wxPen(colours.COk, 1, wxPENSTYLE_SOLID));
    // Larger than the window on purpose: only the top left-hand corner's rounding shows.
    dc.DrawRoundedRectangle(size.x - boxWidth, size.y - 30, size.x + 20, size.y + 20, 10);
}

void PaintSkinnedDialogBackground(wxPaintEvent& event)
{
    // An event object that is not a window is left unpainted.
    auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
    if (!window)
        return;
    wxPaintDC dc(window);
    // PrepareDC shifts the origin for a scrolled window, so drawing lands in client coordinates.
    window->PrepareDC(dc);
    DrawSkinnedDialogBackground(dc, dc.GetSize(), g_skinColours);
}
