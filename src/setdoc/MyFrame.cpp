/*
 * Builds the main window from tables of rows; each row gives a control's place, look and starting
 * state and the member pointer that receives it. The constructor walks these tables in a fixed
 * order, and siblings take Tab in the order they are made, so that order is the keyboard's path
 * through the window. Sliders copy pointers to the text fields they are tied to, and the light
 * canvas holds the big preview, so those are made first. The static event table sends menu
 * commands, skinned buttons, text edits and the frame's own window events to its handlers.
 * ClearSet, ResetPlateView and ReleaseThumbnails bring parts of the window back to an empty set.
 */
#include "setdoc/MyFrame.h"

#include <wx/accel.h>
#include <wx/bmpbuttn.h>
#include <wx/iconbndl.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "settings/Settings.h"
#include "skin/Skin.h"
#include "skin/SkinFonts.h"
#include "controls/ApplyButton.h"
#include "controls/ApplySwitchButton.h"
#include "controls/MyCheckbox.h"
#include "controls/MyHistoFrame.h"
#include "controls/MyPopup.h"
#include "controls/MyPopupDialog.h"
#include "controls/MySlider.h"
#include "lights/MyBigFrame.h"
#include "lights/MyLightCanvas.h"
#include "platform/FirstShow.h"
#include "platform/Paths.h"
#include "plates/MyPlateCanvas.h"
#include "preview/GLCanvasPlate.h"
#include "skin/MainWindowIds.h"
#include "setdoc/MainWindowLayout.h"
#include "setdoc/NumberFieldValidator.h"

// One table for the whole window, in the order of its rows.
wxBEGIN_EVENT_TABLE(MyFrame, wxFrame)
    // Menu commands.
    EVT_MENU(ID_NEW_FROM_HDR, MyFrame::OnNewSetFromHdr)
    EVT_MENU(ID_BROWSE, MyFrame::OnBrowse)
    EVT_MENU(ID_OPEN_SET, MyFrame::OnOpenSet)
    EVT_MENU(ID_SAVE_SET, MyFrame::OnSaveSet)
    EVT_MENU(ID_SAVE_SET_AS, MyFrame::OnSaveSetAs)
    EVT_MENU(wxID_EXIT, MyFrame::OnExit)
    EVT_MENU(ID_EXPORT_AREA_LIGHTS, MyFrame::OnExportAreaLights)
    EVT_MENU(ID_ADD_LIGHTS, MyFrame::OnAddLights)
    // Drop-down choices.
    EVT_COMBOBOX(ID_PROJECTION, MyFrame::OnProjectionSelected)
    EVT_COMBOBOX(ID_COLLECTION_POPUP, MyFrame::OnSelectCollection)
    // Buttons, switches, check boxes and sliders.
    EVT_BUTTON(ID_MAP_ICON, MyFrame::OnSelectMap)
    EVT_BUTTON(ID_MAP_BACKGROUND, MyFrame::OnSelectMap)
    EVT_BUTTON(ID_MAP_ENVIRONMENT, MyFrame::OnSelectMap)
    EVT_BUTTON(ID_MAP_REFLECTION, MyFrame::OnSelectMap)
    EVT_BUTTON(ID_MAP_PLATES, MyFrame::OnSelectMap)
    EVT_BUTTON(ID_LOAD_MAP_IMAGE, MyFrame::OnLoadMapImage)
    EVT_BUTTON(ID_LOAD_PREVIEW, MyFrame::OnLoadPreviewImage)
    EVT_BUTTON(ID_MAKE_PREVIEW, MyFrame::OnMakePreview)
    EVT_BUTTON(ID_LOAD_OBJECT, MyFrame::OnLoadObject)
    EVT_BUTTON(ID_OBJECT_MAP, MyFrame::OnObjectMap)
    EVT_BUTTON(ID_OPEN_FOLDER, MyFrame::OnOpenFolder)
    EVT_BUTTON(ID_WORLD_MAP, MyFrame::OnWorldMap)
    EVT_BUTTON(ID_DEGREE_DIALOG, MyFrame::OnDegreeDialog)
    EVT_BUTTON(ID_SLIDER_U, MyFrame::OnSliderU)
    EVT_BUTTON(ID_SLIDER_V, MyFrame::OnSliderV)
    EVT_BUTTON(ID_SLIDER_MULTI, MyFrame::OnSliderMulti)
    EVT_BUTTON(ID_SLIDER_GAMMA, MyFrame::OnSliderGamma)
    EVT_BUTTON(ID_SLIDER_LAT, MyFrame::OnSliderLat)
    EVT_BUTTON(ID_SLIDER_LON, MyFrame::OnSliderLong)
    EVT_BUTTON(ID_SLIDER_NORTH, MyFrame::OnSliderNorth)
    EVT_BUTTON(ID_SLIDER_HEIGHT, MyFrame::OnSliderHeight)
    EVT_BUTTON(ID_APPLY_ALL_MAPS, MyFrame::OnApplyAllMaps)
    EVT_BUTTON(ID_APPLY_TO_LIGHT, MyFrame::OnShiftLightsByMap)
    EVT_BUTTON(ID_TOGGLE_HISTOGRAM, MyFrame::OnToggleHistogram)
    EVT_BUTTON(ID_NOW, MyFrame::OnNow)
    EVT_BUTTON(ID_SUN_ONOFF, MyFrame::OnSunOnOff)
    EVT_BUTTON(ID_SUN_PLACE, MyFrame::OnSunPlace)
    EVT_BUTTON(ID_GENERATE_LIGHTS, MyFrame::OnGenerateLights)
    // Private commands of the child windows.
    EVT_BUTTON(ID_LIGHTS_CHANGED, MyFrame::OnLightsChanged)
    EVT_BUTTON(ID_PLATES_CHANGED, MyFrame::OnPlatesChanged)
    EVT_BUTTON(ID_IMPORT_PLATE, MyFrame::OnImportPlate)
    EVT_BUTTON(ID_PLATE_APPLY_TO_MAPS, MyFrame::OnPlateApplyToMaps)
    EVT_BUTTON(ID_PLATE_APPLY_TO_PLATE, MyFrame::OnPlateApplyToPlate)
    EVT_BUTTON(ID_PLATE_ADDED, MyFrame::OnPlateAdded)
    EVT_BUTTON(ID_REFRESH_PANEL, MyFrame::OnPanelChanged)
    EVT_BUTTON(ID_PLATE_VIEW_CHANGED, MyFrame::OnPlateViewChanged)
    // Text fields.
    EVT_TEXT(ID_NAME_TEXT, MyFrame::OnNameText)
    EVT_TEXT(ID_FILE_TEXT, MyFrame::OnFileNameText)
    EVT_TEXT(ID_COMMENT_TEXT, MyFrame::OnCommentText)
    EVT_TEXT(ID_AUTHOR_TEXT, MyFrame::OnAuthorText)
    EVT_TEXT(ID_LOCATION_TEXT, MyFrame::OnLocationText)
    EVT_TEXT(ID_SHIFT_U_TEXT, MyFrame::OnShiftUText)
    EVT_TEXT(ID_SHIFT_V_TEXT, MyFrame::OnShiftVText)
    EVT_TEXT(ID_MAP_HEIGHT_TEXT, MyFrame::OnMapHeightText)
    EVT_TEXT(ID_MULTIPLY_TEXT, MyFrame::OnMultiplyText)
    EVT_TEXT(ID_GAMMA_TEXT, MyFrame::OnGammaText)
    EVT_TEXT(ID_SUN_COLOUR_TEXT, MyFrame::OnSunColourText)
    EVT_TEXT(ID_SUN_V_TEXT, MyFrame::OnSunVText)
    EVT_TEXT(ID_SUN_U_TEXT, MyFrame::OnSunUText)
    EVT_TEXT(ID_SUN_MULTI_TEXT, MyFrame::OnSunMultiText)
    EVT_TEXT(ID_LAT_TEXT, MyFrame::OnLatText)
    EVT_TEXT(ID_LON_TEXT, MyFrame::OnLonText)
    EVT_TEXT(ID_NORTH_TEXT, MyFrame::OnNorthText)
    EVT_TEXT(ID_GEO_HEIGHT_TEXT, MyFrame::OnGeoHeightText)
    EVT_TEXT(ID_YEAR_TEXT, MyFrame::OnDateTimeText)
    EVT_TEXT(ID_MONTH_TEXT, MyFrame::OnDateTimeText)
    EVT_TEXT(ID_DAY_TEXT, MyFrame::OnDateTimeText)
    EVT_TEXT(ID_HOUR_TEXT, MyFrame::OnDateTimeText)
    EVT_TEXT(ID_MINUTE_TEXT, MyFrame::OnDateTimeText)
    EVT_TEXT(ID_SECOND_TEXT, MyFrame::OnDateTimeText)
    EVT_TEXT(ID_LINK_TEXT, MyFrame::OnLinkText)
    EVT_TEXT(ID_OBJECT_TEXT, MyFrame::OnObjectText)
    // The frame's own window events.
    EVT_PAINT(MyFrame::OnPaint)
    EVT_SIZE(MyFrame::OnSize)
    EVT_CLOSE(MyFrame::OnClose)
    EVT_IDLE(MyFrame::OnIdle)
    EVT_MOUSE_EVENTS(MyFrame::OnPickLight)
    EVT_LEFT_DOWN(MyFrame::OnBackgroundPress)
    EVT_LEFT_DCLICK(MyFrame::OnBackgroundPress)
wxEND_EVENT_TABLE()

namespace {

// The skin's label size in regular weight, used for labels, info values and plain fields.
wxFont LabelFont()
{
    return SkinFont(kSkinLabelPoints);
}

// Bold at the skin's title size: the titles and the set's name field.
wxFont TitleFont()
{
    return SkinFont(kSkinTitlePoints, wxFONTWEIGHT_BOLD);
}

// One static label: its text, top-left corner, whether it shows at first, and the member that
// receives it.
struct LabelRow
{
    const char* text;
    int x, y;
    bool shown;
    wxStaticText* MyFrame::*member;
};

// Several pages put their labels on one spot; the panel refresh shows the current page's.
const LabelRow kLabels[] = {
    {"Size X", 610, 40, true, &MyFrame::m_sizeXLabel},
    {"Size Y", 610, 57, true, &MyFrame::m_sizeYLabel},
    {"High", 610, 74, true, &MyFrame::m_highLabel},
    {"Low", 610, 91, true, &MyFrame::m_lowLabel},
    {"Mid", 610, 108, true, &MyFrame::m_midLabel},
    {"Color %", 610, 125, true, &MyFrame::m_colourLabel},
    {"FileName", 120, 350, true, &MyFrame::m_fileLabel},
    {"Comment", 120, 367, true, &MyFrame::m_commentLabel},
    {"Shift U", 130, 384, true, &MyFrame::m_shiftULabel},
    {"Author", 120, 384, true, &MyFrame::m_authorLabel},
    {"Shift V", 130, 401, true, &MyFrame::m_shiftVLabel},
    {"Location", 120, 418, true, &MyFrame::m_locationLabel},
    {"Projection", 120, 418, true, &MyFrame::m_projectionLabel},
    {"Height", 120, 435, true, &MyFrame::m_mapHeightLabel},
    {"Multiply", 120, 452, true, &MyFrame::m_multiplyLabel},
    {"Gamma", 120, 469, true, &MyFrame::m_gammaLabel},
    {"Lat", 130, 435, true, &MyFrame::m_latLabel},
    {"Lon", 130, 452, true, &MyFrame::m_lonLabel},
    {"North", 130, 520, true, &MyFrame::m_northLabel},
    {"Preview", 120, 401, true, &MyFrame::m_previewLabel},
    {"Ground", 130, 469, true, &MyFrame::m_groundLabel},
    {"Date (YMD)", 117, 486, true, &MyFrame::m_dateLabel},
    {"Time (HMS)", 260, 486, true, &MyFrame::m_timeLabel},
    {"Link", 120, 503, true, &MyFrame::m_linkLabel},
    {"Object", 120, 503, false, &MyFrame::m_objectLabel},
};

// Bit flags combined with | in a field row's extra. When more than one font flag is set,
// CreateFields prefers the title font, then the number font.
enum FieldExtra
{
    kPlain = 0,
    kTitleFont = 1,
    kNumeric = 2,
    kCentred = 4,
    kNumberFont = 16,  // the skin's smaller font: a value such as "-122.419400" fills a 60-pixel field
};

// One text field: its id, starting text, position and size, flags, whether it shows at first, and
// its member.
struct FieldRow
{
    int id;
    const char* text;
    int x, y, width, height;
    int extra;
    bool shown;
    wxTextCtrl* MyFrame::*member;
};

// Date and time fields accept only numbers and centre them.
constexpr int kDateField = kNumeric | kCentred;
constexpr int kGeoFieldWidth = 115;
// The location's sliders start after their wider fields and end where the others do, before the globe buttons.
constexpr int kGeoSliderX = 180 + kGeoFieldWidth + 2;
// 180 + 115 + 2 = 297, so these sliders are 380 - 297 = 83 pixels wide and end at x 380.
constexpr int kGeoSliderWidth = 380 - kGeoSliderX;

const FieldRow kFields[] = {
    {ID_NAME_TEXT, "", 250, 10, 300, 19, kTitleFont, true, &MyFrame::m_nameText},
    {ID_FILE_TEXT, "", 180, 350, 184, 15, kPlain, true, &MyFrame::m_fileText},
    {ID_COMMENT_TEXT, "", 180, 367, 200, 15, kPlain, true, &MyFrame::m_commentText},
    {ID_AUTHOR_TEXT, "", 180, 384, 200, 15, kPlain, true, &MyFrame::m_authorText},
    {ID_PREVIEW_TEXT, "", 180, 401, 184, 15, kPlain, true, &MyFrame::m_previewText},
    {ID_LOCATION_TEXT, "", 180, 418, 200, 15, kPlain, true, &MyFrame::m_locationText},
    {ID_SHIFT_U_TEXT, "", 180, 384, 60, 15, kNumberFont, true, &MyFrame::m_shiftUText},
    {ID_SHIFT_V_TEXT, "", 180, 401, 60, 15, kNumberFont, true, &MyFrame::m_shiftVText},
    // The location's fields are wider than the map pages': a latitude read from a file ("46.79999828338623") or
    // a ground height with its decimals ("1034.000000") shows whole.
    {ID_LAT_TEXT, "", 180, 435, kGeoFieldWidth, 15, kNumberFont, true, &MyFrame::m_latText},
    {ID_LON_TEXT, "", 180, 452, kGeoFieldWidth, 15, kNumberFont, true, &MyFrame::m_lonText},
    {ID_NORTH_TEXT, "", 180, 452, 60, 15, kNumeric | kNumberFont, true, &MyFrame::m_northText},
    {ID_GEO_HEIGHT_TEXT, "", 180, 469, kGeoFieldWidth, 15, kNumeric | kNumberFont, true,
     &MyFrame::m_geoHeightText},
    {ID_YEAR_TEXT, "0000", 180, 486, 30, 15, kDateField, true, &MyFrame::m_yearText},
    {ID_MONTH_TEXT, "00", 212, 486, 15, 15, kDateField, true, &MyFrame::m_monthText},
    {ID_DAY_TEXT, "00", 229, 486, 15, 15, kDateField, true, &MyFrame::m_dayText},
    {ID_HOUR_TEXT, "00", 331, 486, 15, 15, kDateField, true, &MyFrame::m_hourText},
    {ID_MINUTE_TEXT, "00", 348, 486, 15, 15, kDateField, true, &MyFrame::m_minuteText},
    {ID_SECOND_TEXT, "00", 365, 486, 15, 15, kDateField, true, &MyFrame::m_secondText},
    {ID_LINK_TEXT, "", 180, 503, 200, 15, kPlain, true, &MyFrame::m_linkText},
    {ID_OBJECT_TEXT, "", 180, 503, 184, 15, kPlain, false, &MyFrame::m_objectText},
    {ID_MAP_HEIGHT_TEXT, "", 180, 435, 60, 15, kNumberFont, true, &MyFrame::m_mapHeightText},
    {ID_MULTIPLY_TEXT, "", 180, 452, 60, 15, kNumberFont, true, &MyFrame::m_multiplyText},
    {ID_GAMMA_TEXT, "", 180, 469, 60, 15, kNumberFont, true, &MyFrame::m_gammaText},
    // The light column's; the sliders come between the rows above and these.
    {ID_SUN_MULTI_TEXT, "1.0", 620, 172, 60, 15, kNumberFont, false, &MyFrame::m_sunMultiText},
    {ID_SUN_U_TEXT, "0", 620, 384, 60, 15, kNumberFont, false, &MyFrame::m_sunUText},
    {ID_SUN_V_TEXT, "0", 620, 401, 60, 15, kNumberFont, false, &MyFrame::m_sunVText},
    // Made last of all controls.
    {ID_SUN_COLOUR_TEXT, "0 0 0", 637, 350, 83, 15, kPlain, false, &MyFrame::m_sunColourText},
};

// There are 27 rows. The constructor makes rows 0 to 22 first, then rows 23 to 25 after the
// sliders, and row 26 last of all. A new row has to go before the last four, or these indices
// point at the wrong rows.
constexpr int kFieldCount = static_cast<int>(sizeof(kFields) / sizeof(kFields[0]));
constexpr int kFirstLightField = kFieldCount - 4;
constexpr int kSunColourField = kFieldCount - 1;

// One slider: the text field it is tied to, the minimum and range it is given, its drawing style
// and its member.
struct SliderRow
{
    int id;
    int x, y;
    // CreateSliders copies this member's current value into the slider, so the field must already
    // be made, or the slider keeps a null.
    wxTextCtrl* MyFrame::*linkedField;
    // Handed over as m_min and m_range; latitude gets -90 and 180, longitude -180 and 360.
    double minimum, range;
    int style;  // 0 bar, 1 marker
    MySlider* MyFrame::*member;
    // At 0 the slider takes SliderSize's width, 138; the three location sliders take 83.
    int width = 0;  // 0: SliderSize's
};

const SliderRow kSliders[] = {
    {ID_SLIDER_U, 242, 384, &MyFrame::m_shiftUText, -1.0, 2.0, 1, &MyFrame::m_sliderU},
    {ID_SLIDER_V, 242, 401, &MyFrame::m_shiftVText, -1.0, 2.0, 1, &MyFrame::m_sliderV},
    {ID_SLIDER_MULTI, 242, 452, &MyFrame::m_multiplyText, 0.0, 4.0, 0, &MyFrame::m_sliderMulti},
    {ID_SLIDER_GAMMA, 242, 469, &MyFrame::m_gammaText, 0.0, 4.0, 0, &MyFrame::m_sliderGamma},
    {ID_SLIDER_LAT, kGeoSliderX, 435, &MyFrame::m_latText, -90.0, 180.0, 1, &MyFrame::m_sliderLat, kGeoSliderWidth},
    {ID_SLIDER_LON, kGeoSliderX, 452, &MyFrame::m_lonText, -180.0, 360.0, 1, &MyFrame::m_sliderLon, kGeoSliderWidth},
    {ID_SLIDER_NORTH, 242, 452, &MyFrame::m_northText, -180.0, 360.0, 1, &MyFrame::m_sliderNorth},
    {ID_SLIDER_HEIGHT, kGeoSliderX, 469, &MyFrame::m_geoHeightText, 0.0, 100.0, 1, &MyFrame::m_sliderHeight,
     kGeoSliderWidth},
};

// A skinned push button or switch: exactly one of the two members is set.
struct ButtonRow
{
    int id;
    wxBitmap SkinBitmaps::*normal;
    wxBitmap SkinBitmaps::*hover;
    int x, y, width, height;  // a width below 0: the size of the normal picture
    wxColour SkinColours::*foreground;
    wxColour SkinColours::*background;
    bool shown;
    ApplyButton* MyFrame::*button;
    // CreateSkinButton makes an ApplySwitchButton whenever button is null, so a row with neither
    // member set still makes a switch.
    ApplySwitchButton* MyFrame::*switchButton;
};

using SB = SkinBitmaps;
using SC = SkinColours;

// The histogram switch and the three location tools, in one column at x 385.
const ButtonRow kHistogramAndGeoButtons[] = {
    {ID_TOGGLE_HISTOGRAM, &SB::histooff, &SB::histoon, 385, 418, 15, 15, &SC::Cinputfg, &SC::Cinputbg, true,
     nullptr, &MyFrame::m_histogramSwitch},
    {ID_WORLD_MAP, &SB::bearth, &SB::bearth_mo, 385, 435, 15, 15, &SC::Cinputfg, &SC::Cbg, true,
     &MyFrame::m_worldMapButton, nullptr},
    {ID_DEGREE_DIALOG, &SB::butdegree, &SB::butdegree_mo, 385, 456, 21, 8, &SC::Cinputfg, &SC::Cbg, true,
     &MyFrame::m_degreeButton, nullptr},
    {ID_NOW, &SB::buttime, &SB::buttime_mo, 385, 486, 15, 15, &SC::Cinputfg, &SC::Cbg, true, &MyFrame::m_nowButton,
     nullptr},
};

// Six pixels below the foot of the light canvas, which CreateChildWindows makes 200 high at y 200.
constexpr int kSunSwitchTop = 406;

const ButtonRow kFileAndLightButtons[] = {
    {ID_LOAD_MAP_IMAGE, &SB::filebutton, &SB::filebutton_mo, 365, 350, 15, 15, &SC::Cinputfg, &SC::Cinputbg, true,
     &MyFrame::m_loadMapImageButton, nullptr},
    {ID_LOAD_PREVIEW, &SB::filebutton, &SB::filebutton_mo, 365, 401, 15, 15, &SC::Cinputfg, &SC::Cinputbg, true,
     &MyFrame::m_loadPreviewButton, nullptr},
    {ID_MAKE_PREVIEW, &SB::prevmakebutton, &SB::prevmakebutton_mo, 382, 401, 15, 15, &SC::Cfg, &SC::Cbg, true,
     &MyFrame::m_makePreviewButton, nullptr},
    {ID_LOAD_OBJECT, &SB::filebutton, &SB::filebutton_mo, 365, 503, 15, 15, &SC::Cinputfg, &SC::Cinputbg, false,
     &MyFrame::m_loadObjectButton, nullptr},
    {ID_OBJECT_MAP, &SB::but_addobject, &SB::but_addobject_mo, 382, 503, 15, 15, &SC::Cinputfg, &SC::Cinputbg,
     false, &MyFrame::m_objectMapButton, nullptr},
    // The sun's two switches stand just below the light list (610, 200, 180 x 200), which would cover them
    // anywhere inside it; the on/off switch is shown on every page, as the sun's tools are.
    {ID_SUN_ONOFF, &SB::llbuttonoff, &SB::llbuttonon, 620, kSunSwitchTop, 22, 22, &SC::Cfg, &SC::Cbg, true, nullptr,
     &MyFrame::m_sunOnOffSwitch},
    {ID_GENERATE_LIGHTS, &SB::lbuttonauto, &SB::llbuttonauto, 720, 170, 22, 22, &SC::Cfg, &SC::Cbg, false,
     &MyFrame::m_generateLightsButton, nullptr},
    // Lit while placing: its "on" picture is the idle one.
    {ID_SUN_PLACE, &SB::llbuttonmouseon, &SB::llbuttonmouseoff, 668, kSunSwitchTop, 22, 22, &SC::Cfg, &SC::Cbg, true, nullptr,
     &MyFrame::m_sunPlaceSwitch},
};

// Its size is the picture's, 0 x 0 when the picture is missing.
const ButtonRow kFolderButton = {
    ID_OPEN_FOLDER, &SB::openexp, &SB::openexp_mo, 450, 310, -1, -1, &SC::Cinputfg, &SC::Cinputbg, true,
    &MyFrame::m_openFolderButton, nullptr};

// A bold title: its text, position, the skin colours it takes and its member.
struct TitleRow
{
    const char* text;
    int x, y;
    wxColour SkinColours::*foreground;
    wxColour SkinColours::*background;
    wxStaticText* MyFrame::*member;
};

const TitleRow kTitles[] = {
    {"Icon", 100, 10, &SC::Cfg, &SC::Cbg, &MyFrame::m_pageTitle},
    {"Light", 610, 170, &SC::Cfg, &SC::Cbg, &MyFrame::m_lightTitle},
    {"Info", 610, 10, &SC::Cfg, &SC::Cbg, &MyFrame::m_infoTitle},
    {"Vexa", 120, 310, &SC::Cfg, &SC::Cbg, &MyFrame::m_vexaTitle},
    {"Image", 5, 10, &SC::CE1fg, &SC::CE1bg, &MyFrame::m_imageTitle},
};

// A value beside an info label; CreateButtonsTitlesAndInfo places every one at x 690, 80 pixels
// right of the labels.
struct ValueRow
{
    const char* text;
    int y;
    wxStaticText* MyFrame::*member;
};

// Five values, for the first five info labels; none is made for "Color %".
const ValueRow kInfoValues[] = {
    {"0", 40, &MyFrame::m_sizeXValue},    {"0", 57, &MyFrame::m_sizeYValue}, {"0.0", 74, &MyFrame::m_highValue},
    {"0.0", 91, &MyFrame::m_lowValue},    {"0.0", 108, &MyFrame::m_midValue},
};

// A left-column page button: its height, the thumbnail it starts with and its member. Every one is
// 50 x 50 at x 10.
struct PageButtonRow
{
    int id;
    int y;
    wxBitmap MyFrame::*thumb;
    wxBitmapButton* MyFrame::*member;
};

// Eighty pixels apart, from 70 down to 390.
const PageButtonRow kPageButtons[] = {
    {ID_MAP_ICON, 70, &MyFrame::m_iconThumb, &MyFrame::m_iconButton},
    {ID_MAP_BACKGROUND, 150, &MyFrame::m_bgThumb, &MyFrame::m_bgButton},
    {ID_MAP_ENVIRONMENT, 230, &MyFrame::m_envThumb, &MyFrame::m_envButton},
    {ID_MAP_REFLECTION, 310, &MyFrame::m_refThumb, &MyFrame::m_refButton},
    {ID_MAP_PLATES, 390, &MyFrame::m_platesThumb, &MyFrame::m_platesButton},
};

// The window icon in the sizes the desktop picks from, stored in the skin folder.
const char* const kWindowIconFiles[] = {"sample16.png", kWindowIconName, "sample48.png", "sample64.png"};

}  // namespace

MyFrame::~MyFrame()
{
    // The fields go first, while the frame is still whole: a field that loses the keyboard as it goes calls the
    // frame's handlers (the location fields settle their text), which must not reach a frame already half gone.
    DestroyChildren();
}

// Starts at 20, 20 and 800 x 600; the minimum size is set once every control exists.
MyFrame::MyFrame(const wxString& title)
    : wxFrame(nullptr, wxID_ANY, title, wxPoint(20, 20), wxSize(800, 600), wxDEFAULT_FRAME_STYLE, "frame")
{
    // The drawn controls need no picture to size them, so no placeholder bitmap is made for them.
    SliderSize = wxSize(138, 15);
    // Kept for later: each call makes a progress window naming the given path. It captures this,
    // so it may only run while the frame lives.
    m_openProgress = [this](const wxString& path) {
        return DelayedProgressWindow(this, "Opening set", "Reading \"" + path + "\"");
    };

    // The projection popup shares the location field's place (180, 418, 200 wide).
    const wxString projections[] = {"spherical", "cylindrical", "angular map", "rectangular", "object"};
    m_projectionPopup = new MyPopup(this, ID_PROJECTION, wxNullBitmap, 8, 5, projections, wxPoint(180, 418),
                                    wxSize(200, 15), wxBORDER_NONE | wxBU_LEFT, wxDefaultValidator, "");
    m_projectionPopup->UseInputColours();
    m_projectionPopup->SetWindowStyle(wxBU_LEFT);

    // The icon is set before any control is made.
    SetWindowIcon();

    // This order is the Tab order. CreateSliders must follow the first CreateFields, whose fields
    // the sliders link to, and the sun's colour field comes last of all.
    CreateLabels();
    CreateFields(0, kFirstLightField);
    CreateSliders();
    CreateFields(kFirstLightField, kSunColourField);
    BindLocationFields();
    BindNumberFields();
    BindDateTimeFields();

    CreateHistogramAndGeoButtons();
    CreateLeftColumn();
    CreateChildWindows();
    CreateCollectionPopup();
    CreateButtonsTitlesAndInfo();
    CreateMenuBar();
    CreateFields(kSunColourField, kFieldCount);

    // Alt-O is also the Options menu's mnemonic, which the toolkit would prefer to the Open entry's accelerator; a
    // frame accelerator is looked at before either, so Alt-O opens a set. The entry's own accelerator then never
    // sees the key, so the command comes once.
    wxAcceleratorEntry openSet(wxACCEL_ALT, 'O', ID_OPEN_SET);
    // The table holds only this entry, so every other key still reaches the menus.
    SetAcceleratorTable(wxAcceleratorTable(1, &openSet));

    // The same minimum that LayoutMainWindow clamps to, so the layout and the real window agree.
    SetMinSize(wxSize(kMainWindowMinWidth, kMainWindowMinHeight));
    // The menu bar must not be laid out in the stand-in size the window has before a window manager sizes it.
    SizeFirstLayout(GetHandle(), GetSize().x, GetSize().y);
    MarkSetSaved();
}

// Not skipped: the toolkit's own handling of a press on the window would pass the keyboard focus on to the next
// field, so a click beside the fields would send the next keystrokes somewhere the user never chose.
void MyFrame::OnBackgroundPress(wxMouseEvent& /*event*/)
{
}

void MyFrame::SetWindowIcon()
{
    const wxString folder = SkinFolder();
    wxIconBundle icons;
    wxLogNull quiet;  // a missing or broken picture leaves the window without that size
    for (const char* name : kWindowIconFiles)
    {
        const wxString path = folder + name;
        // Absent files are skipped without loading. With none loaded, SetIcons is never called and
        // the window keeps the toolkit's default icon.
        if (!IsRegularFile(path))
            continue;
        wxIcon icon;
        if (icon.LoadFile(path, wxBITMAP_TYPE_PNG) && icon.IsOk())
            icons.AddIcon(icon);
    }
    if (!icons.IsEmpty())
        SetIcons(icons);
}

void MyFrame::CreateLabels()
{
    for (const LabelRow& row : kLabels)
    {
        auto* label = new wxStaticText(this, wxID_ANY, row.text, wxPoint(row.x, row.y), wxDefaultSize,
                                       wxBORDER_NONE, "staticText");
        label->SetFont(LabelFont());
        // Fitted after SetFont, so the width is measured in the font the label shows.
        FitToText(label);
        label->SetForegroundColour(g_skinColours.Cfg);
        label->SetBackgroundColour(g_skinColours.Cbg);
        if (!row.shown)
            label->Hide();
        this->*row.member = label;
    }
}

// Makes rows firstRow up to, but not including, endRow. The constructor calls it three times, so
// other controls fall between the groups in Tab order.
void MyFrame::CreateFields(int firstRow, int endRow)
{
    for (int i = firstRow; i < endRow; ++i)
    {
        const FieldRow& row = kFields[i];
        long style = wxBORDER_NONE | wxTE_PROCESS_ENTER;
        if (row.extra & kCentred)
            style |= wxTE_CENTRE;
        // The control keeps its own clone of the validator it is given, so this local can end with
        // each pass.
        const NumberFieldValidator numeric;
        const wxValidator* validator = (row.extra & kNumeric) ? &numeric : &wxDefaultValidator;
        auto* field = new wxTextCtrl(this, row.id, row.text, wxPoint(row.x, row.y), wxSize(row.width, row.height),
                                     style, *validator, "text");
        // The name field takes the title font, number fields the skin's small font, and the rest
        // the label font.
        field->SetFont((row.extra & kTitleFont)    ? TitleFont()
                       : (row.extra & kNumberFont) ? SkinFont(kSkinSmallPoints)
                                                   : LabelFont());
        field->SetForegroundColour(g_skinColours.Cinputfg);
        field->SetBackgroundColour(g_skinColours.Cinputbg);
        if (!row.shown)
            field->Hide();
        this->*row.member = field;
    }
}

// Each slider copies its linked field's member as it is now, so CreateFields(0, kFirstLightField)
// must have run first.
void MyFrame::CreateSliders()
{
    for (const SliderRow& row : kSliders)
    {
        // The first four sliders come out 138 x 15 and the three location ones 83 x 15.
        const wxSize size(row.width > 0 ? row.width : SliderSize.x, SliderSize.y);
        auto* slider = new MySlider(this, row.id, wxNullBitmap, wxPoint(row.x, row.y), size, wxBORDER_NONE,
                                    wxDefaultValidator, "button");
        slider->SetBackgroundColour(g_skinColours.Cinputbg);
        slider->m_linkedText = this->*row.linkedField;
        slider->m_min = row.minimum;
        slider->m_range = row.range;
        slider->m_style = row.style;
        slider->SetBarColour(kSliderBarColour);
        this->*row.member = slider;
    }
}

namespace {

// Makes an ApplyButton when the row names a button member, otherwise an ApplySwitchButton. Both
// the member and the local get the same pointer, and the local is used for colours and hiding.
void CreateSkinButton(MyFrame* frame, const ButtonRow& row)
{
    const wxBitmap& normal = g_skinBitmaps.*row.normal;
    const wxBitmap& hover = g_skinBitmaps.*row.hover;
    // A negative width takes the normal picture's size, or 0 x 0 when the skin lacks it; the hover
    // picture is never measured.
    const wxSize size = row.width >= 0 ? wxSize(row.width, row.height)
                                       : (normal.IsOk() ? normal.GetSize() : wxSize(0, 0));
    const wxPoint pos(row.x, row.y);
    wxWindow* window = nullptr;
    if (row.button)
        window = frame->*row.button =
            new ApplyButton(frame, row.id, normal, hover, 0, pos, size, wxBORDER_NONE, wxDefaultValidator, "");
    else
        window = frame->*row.switchButton =
            new ApplySwitchButton(frame, row.id, normal, hover, 0, pos, size, wxBORDER_NONE, wxDefaultValidator, "");
    window->SetForegroundColour(g_skinColours.*row.foreground);
    window->SetBackgroundColour(g_skinColours.*row.background);
    if (!row.shown)
        window->Hide();
}

}  // namespace

// The histogram starts hidden at 401, 418; its switch is the first row of the table that follows.
void MyFrame::CreateHistogramAndGeoButtons()
{
    m_histogram = new MyHistoFrame(this, wxID_ANY, wxNullBitmap, wxPoint(401, 418), wxSize(351, 110), wxBORDER_NONE,
                                   wxDefaultValidator, "button");
    m_histogram->Hide();
    for (const ButtonRow& row : kHistogramAndGeoButtons)
        CreateSkinButton(this, row);
}

void MyFrame::CreateLeftColumn()
{
    // Plain toolkit buttons: they only show their thumbnail.
    for (const PageButtonRow& row : kPageButtons)
    {
        auto* button = new wxBitmapButton(this, row.id, this->*row.thumb, wxPoint(10, row.y), wxSize(50, 50),
                                          wxBORDER_NONE, wxDefaultValidator, "button");
        button->SetBackgroundColour(g_skinColours.Cbut);
        // The band around it shows whether it has the keyboard (see OnPaint).
        MarkKeyboardAroundPicture(*button);
        this->*row.member = button;
    }
}

void MyFrame::CreateChildWindows()
{
    // The big preview starts with the reflection thumbnail, its click state cleared and its
    // markers hidden, and it stays hidden until shown.
    m_bigPreview = new MyBigFrame(this, ID_BIG_PREVIEW, m_refThumb, wxPoint(80, 40), wxSize(500, 250),
                                  wxBORDER_NONE, wxDefaultValidator, "button");
    m_bigPreview->m_clickX = -1.0;
    m_bigPreview->m_clickY = -1.0;
    m_bigPreview->m_clickState = 0.0;
    m_bigPreview->m_clickMode = 0;
    m_bigPreview->m_markersHidden = 1;
    m_bigPreview->Hide();

    m_lightCanvas = new MyLightCanvas(this, wxID_ANY, wxPoint(610, 200), wxSize(180, 200), wxBORDER_NONE);
    m_lightCanvas->SetForegroundColour(g_skinColours.Cfg);
    m_lightCanvas->SetBackgroundColour(g_skinColours.Cbg);
    // The light canvas keeps a pointer to the big preview, which is why the preview is made first.
    m_lightCanvas->m_markerView = m_bigPreview;

    // Its 450 x 200 is what LayoutMainWindow gives the plate list at a height of 600.
    m_plateCanvas = new MyPlateCanvas(this, wxID_ANY, wxPoint(120, 350), wxSize(450, 200), wxBORDER_NONE);
    m_plateCanvas->SetForegroundColour(g_skinColours.Cfg);
    m_plateCanvas->SetBackgroundColour(g_skinColours.Cbg);
    m_plateCanvas->Hide();

    // No GL call here: the view is not on screen yet, so its context cannot be made current.
    m_plateView = new GLCanvasPlate(this, wxID_ANY, wxPoint(90, 40), wxSize(500, 250), 0, "3DView");
    m_plateView->SetForegroundColour(g_skinColours.Cfg);
    m_plateView->SetBackgroundColour(g_skinColours.Cbg);
    // Linked only once both the canvas and the view exist.
    m_plateCanvas->m_plateViewLink = m_plateView;
}

void MyFrame::CreateCollectionPopup()
{
    // The popup starts with one empty entry; its list and count are then set from
    // CollectionFolders.
    const wxString empty[] = {wxString()};
    m_collectionPopup = new MyPopup(this, ID_COLLECTION_POPUP, wxNullBitmap, 8, 1, empty, wxPoint(570, 2),
                                    wxSize(200, 15), wxBORDER_NONE | wxBU_LEFT, wxDefaultValidator, "");
    m_collectionPopup->UseInputColours();

    m_collectionPopup->m_list->m_items = CollectionFolders;
    // The count is taken from the same vector as the items, so the two agree.
    m_collectionPopup->m_itemCount = static_cast<int>(CollectionFolders.size());
    m_collectionPopup->SetWindowStyle(wxBU_LEFT);
    m_collectionPopup->Hide();
}

void MyFrame::CreateButtonsTitlesAndInfo()
{
    for (const ButtonRow& row : kFileAndLightButtons)
        CreateSkinButton(this, row);

    for (const TitleRow& row : kTitles)
    {
        auto* title = new wxStaticText(this, wxID_ANY, row.text, wxPoint(row.x, row.y), wxDefaultSize,
                                       wxBORDER_NONE, "staticText");
        title->SetFont(TitleFont());
        FitToText(title);
        title->SetForegroundColour(g_skinColours.*row.foreground);
        title->SetBackgroundColour(g_skinColours.*row.background);
        this->*row.member = title;
    }

    CreateSkinButton(this, kFolderButton);

    // Both check boxes sit at x 385 beside the shift fields, with styles 0 and 2, and start hidden
    // and unticked.
    m_applyAllMapsBox = new MyCheckbox(this, ID_APPLY_ALL_MAPS, wxNullBitmap, "Apply to All Maps", wxPoint(385, 384),
                                       wxSize(100, 15), wxBORDER_NONE | wxBU_LEFT, wxDefaultValidator, "button");
    m_applyToLightBox = new MyCheckbox(this, ID_APPLY_TO_LIGHT, wxNullBitmap, "Apply to Light", wxPoint(385, 401),
                                       wxSize(100, 15), wxBORDER_NONE | wxBU_LEFT, wxDefaultValidator, "button");
    m_applyAllMapsBox->m_style = 0;
    m_applyToLightBox->m_style = 2;
    for (MyCheckbox* box : {m_applyAllMapsBox, m_applyToLightBox})
    {
        box->SetForegroundColour(g_skinColours.Cinputfg);
        box->SetBackgroundColour(g_skinColours.Cinputbg);
        box->m_state = 0;
        box->Hide();
    }
    // Both take the width the first one's caption gives it.
    m_applyToLightBox->SetSize(m_applyAllMapsBox->GetSize());

    for (const ValueRow& row : kInfoValues)
    {
        auto* value = new wxStaticText(this, wxID_ANY, row.text, wxPoint(690, row.y), wxDefaultSize, wxBORDER_NONE,
                                       "staticText");
        value->SetFont(LabelFont());
        FitToText(value);
        value->SetForegroundColour(g_skinColours.Cfg);
        value->SetBackgroundColour(g_skinColours.Cbg);
        this->*row.member = value;
    }

    // Where the size stands once the page's image is loaded.
    m_imageMissingNote = new wxStaticText(this, wxID_ANY, wxString(), wxPoint(610, 40), wxSize(170, 15),
                                          wxBORDER_NONE, "staticText");
    m_imageMissingNote->SetFont(LabelFont());
    m_imageMissingNote->SetForegroundColour(g_skinColours.Cfg);
    m_imageMissingNote->SetBackgroundColour(g_skinColours.Cbg);
    m_imageMissingNote->Hide();

    // 150 x 10 at 32 bits, the same size as the button that shows it.
    m_colourBarBitmap = wxBitmap(150, 10, 32);
    m_colourBar = new wxBitmapButton(this, wxID_ANY, m_colourBarBitmap, wxPoint(610, 145), wxSize(150, 10),
                                     wxBORDER_NONE, wxDefaultValidator, "button");
    // Only a picture: nothing for Tab to stop at.
    m_colourBar->DisableFocusFromKeyboard();
}

// The menu bar takes the skin's input colours before it is attached to the frame.
void MyFrame::CreateMenuBar()
{
    auto* file = new wxMenu;
    file->Append(ID_NEW_FROM_HDR, "&New Vexa from HDR\tAlt-N", "Imports HDR and generates the apropriate files");
    file->AppendSeparator();
    file->Append(ID_BROWSE, "&Browse Vexa\tAlt-B", "Opens Vexa Browser for editing");
    file->Append(ID_OPEN_SET, "&Open Vexa\tAlt-O", "Opens Vexa for editing");
    file->AppendSeparator();
    file->Append(ID_SAVE_SET, "&Save Vexa\tAlt-S", "Saves as Vexa");
    file->Append(ID_SAVE_SET_AS, "&Save Vexa as\tCtrl-S", "Saves current Vexa");
    file->AppendSeparator();
    file->Append(wxID_EXIT, "E&xit\tAlt-X", "Quit this program");

    auto* options = new wxMenu;
    options->Append(ID_CONFIG, "&Config\tAlt-C", "Config Vexa");

    auto* experimental = new wxMenu;
    experimental->Append(ID_EXPORT_AREA_LIGHTS, "&Export ObjectLights\tAlt-A", "Export AreaLights as Collada");
    experimental->Append(ID_ADD_LIGHTS, "&AddMultibleLights\tAlt-L", "Adds MultibleLights");

    auto* help = new wxMenu;
    help->Append(wxID_ABOUT, "&About...\tF1", "Show about dialog");
    help->Append(ID_VISIT_UPDATES, "&visit Quarnel (updates)\tF2", "check for updates");
    help->AppendSeparator();
    help->Append(ID_VISIT_FORUM, "&visit Tessaro forum\tF3", "Visit the Tessaro forum");

    auto* menuBar = new wxMenuBar;
    menuBar->Append(file, "&File");
    menuBar->Append(options, "&Options");
    menuBar->Append(experimental, "&Experimental");
    menuBar->Append(help, "&Help");
    menuBar->SetBackgroundColour(g_skinColours.Cinputbg);
    menuBar->SetForegroundColour(g_skinColours.Cinputfg);
    SetMenuBar(menuBar);
}

// Empties the document together with the light and plate canvases, then hides the histogram panel
// and its switch and marks the set saved.
void MyFrame::ClearSet()
{
    ClearDocument(m_lightCanvas, m_plateCanvas);
    NoteLightsOnMaps();
    // The document no longer means the histogram to show; the panel and its switch go with it.
    ShowHistogram(false);
    MarkSetSaved();
}

// Before the view is made only the background version is reset; setting it to -1 makes the next
// plates page hand the view its background again.
void MyFrame::ResetPlateView()
{
    if (m_plateView)
        m_plateView->ClearForEmptySet();
    m_bgTextureVersion = -1;  // the next plates page hands the view its background again
}

// Does nothing before the switch is made.
void MyFrame::SunSwitchOff()
{
    if (!m_sunOnOffSwitch)
        return;
    m_sunOnOffSwitch->SetLit(false);
}

// A black 50 x 50 picture, the size of the page buttons, at 24 bits; the true argument makes
// wxImage clear it.
wxBitmap MyFrame::BlankPageThumbnail()
{
    return wxBitmap(wxImage(50, 50, true), 24);
}

void MyFrame::ReleaseThumbnails()
{
    // Only the four map pages; the plates thumbnail is left as it is.
    const std::pair<wxBitmap*, wxBitmapButton*> pages[] = {
        {&m_iconThumb, m_iconButton}, {&m_bgThumb, m_bgButton}, {&m_refThumb, m_refButton},
        {&m_envThumb, m_envButton}};
    for (const auto& [thumb, button] : pages)
    {
        // The old picture goes with its last holder: the button is given the blank one too.
        *thumb = BlankPageThumbnail();
        // A button not yet made is skipped, but its thumbnail member is still replaced.
        if (button)
            button->SetBitmapLabel(*thumb);
    }
    // The decoded background image is dropped along with the thumbnails.
    m_backgroundDecode = DecodedImage();
}
