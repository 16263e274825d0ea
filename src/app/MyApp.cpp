#include "app/MyApp.h"

#include <wx/image.h>

#include "app/Settings.h"
#include "app/Skin.h"
#include "imaging/FilmLut.h"
#include "imaging/ImageFile.h"
#include "lights/MyBigFrame.h"
#include "lights/MyLightCanvas.h"
#include "platform/Saturate.h"
#include "setdoc/MyFrame.h"

bool MyApp::OnInit()
{
    return StartEditor() != nullptr;
}

// For now without settings file, command line, browser or quit question: it opens the editor on an empty set.
MyFrame* StartEditor()
{
    InitImageLibrary();
    SetSkinColourDefaults(g_skinColours);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    LoadSkinBitmaps();

    auto* frame = new MyFrame("Tessaro");
    LoadFilmLut();

    // The empty set.
    frame->m_currentMap = MAP_ICON;
    frame->m_bigPreview->m_shownMap = MAP_ICON;
    for (wxBitmap* thumb : {&frame->m_iconThumb, &frame->m_bgThumb, &frame->m_envThumb, &frame->m_refThumb,
                            &frame->m_platesThumb})
        *thumb = wxBitmap(50, 50, 24);
    frame->m_previewBitmap = wxBitmap(500, 250, 24);
    frame->m_sunSwatch = wxBitmap(15, 15, 24);
    frame->m_sunOn = 0;
    frame->m_scratchComment.clear();
    frame->m_sunU = 0.0f;
    frame->m_sunV = 0.0f;
    frame->m_sunMulti = SaturateToFloat(AppSettings.kinds[IMAGE_KIND_ICON].SunMax);
    frame->m_sunColour = ColourTriple{};
    frame->m_placingMode = 0;
    frame->m_lightCanvas->m_placingOn = 0;
    SetHeader& header = frame->m_header;
    header.previewFile.clear();
    header.icoFile.clear();
    header.comment.clear();
    header.author.clear();
    header.location.clear();
    header.name.clear();
    header.link.clear();
    header.hour = header.minute = header.second = header.year = header.day = header.month = 0;
    header.geoLat = header.geoLong = header.north = header.height = 0.0;
    header.iconPresent = 0;
    for (MapSlot* map : {&frame->m_background, &frame->m_environment, &frame->m_reflection})
    {
        map->file.clear();
        map->comment.clear();
        map->present = 0;
        map->u = map->v = 0;
        map->multiply = 1.0f;
        map->gamma = map == &frame->m_background ? 2.2f : 1.0f;
        map->height = 0;
        map->projection = 1;
        map->imageWidth = map->imageHeight = 0;
    }

    frame->ApplySkinColours();
    frame->SetForegroundColour(g_skinColours.Cfg);
    // The frame paints its whole surface itself; the toolkit must not erase it first.
    frame->SetBackgroundStyle(wxBG_STYLE_PAINT);
    frame->SetBackgroundColour(g_skinColours.Cbg);
    frame->Refresh();
    frame->Show();
    return frame;
}
