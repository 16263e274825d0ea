// The main window: it holds the open set and reaches its lights and plates through its child windows.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include <wx/bitmap.h>
#include <wx/eventfilter.h>
#include <wx/frame.h>
#include <wx/image.h>

#include "controls/CanvasDrawing.h"
#include "controls/DelayedProgress.h"
#include "controls/MySlider.h"
#include "document/MapImages.h"
#include "document/SavedSet.h"
#include "document/SetDocument.h"
#include "lights/LightShiftRules.h"
#include "platform/SafeFile.h"
#include "setdoc/PanelRefreshRules.h"
#include "setdoc/PanelRules.h"

class ApplyButton;
class ApplySwitchButton;
class GLCanvasPlate;
class MyBigFrame;
class MyCheckbox;
class MyHistoFrame;
class MyLightCanvas;
class MyPlateCanvas;
class MyPopup;
class MySlider;
class wxBitmapButton;
class wxStaticText;
class wxTextCtrl;
struct ReadSet;

// A text field's handler storing the field's text into `target`: a field too short for the stored text does not
// cut it unless the user edited the field.
void StoreFieldText(wxString& target, const wxCommandEvent& event);

class MyFrame : public wxFrame, public SetDocument
{
public:
    // Builds the whole window, hidden; the caller shows it.
    explicit MyFrame(const wxString& title);
    ~MyFrame() override;

    // Returns the editor to an empty set, one with nothing unsaved.
    void ClearSet();

    // The Lat or Lon field (ID_LAT_TEXT, ID_LON_TEXT) as typed is settled: a text that is not a place's
    // coordinate is refused, the field and the set going back to the value they held before the typing. The
    // message for the user, empty when nothing was refused.
    wxString SettleLocationField(int fieldId);
    // Both, and the number fields, before a save: false, the user told once, when any was refused.
    bool SettleLocationFields();
    // A number field (SetNumberFieldIds) as typed is settled once left: a number beyond what the file holds is
    // refused, the field and the set going back to what they held before the typing; a text that is not the
    // number stored ("1.5x", "1e3") shows it. The message for the user, empty when nothing was refused.
    wxString SettleNumberField(int fieldId);
    void BindNumberFields();
    // The text of the number field last given the keyboard, as it was then.
    int m_numberFieldBeforeId = 0;
    wxString m_numberFieldBefore;
    // Leaving either field settles it.
    void BindLocationFields();
    // Leaving the field settles it with `settle`; a refusal is told once the focus has moved.
    void SettleOnLeaving(wxWindow& field, int fieldId, wxString (MyFrame::*settle)(int));
    // A date or time field shows what the set holds once it is left (a second typed as 60 shows 59), and all six
    // do after a save; what is typed is stored at each keystroke.
    void ShowStoredDateTime(int fieldId);
    void BindDateTimeFields();
    // What the set held before the Lat and Lon fields were typed into.
    double m_geoLatSettled = 0.0;
    double m_geoLongSettled = 0.0;

    // Unsaved edits: the set differs from what Open or the last Save left, by what Save would write.
    bool HasUnsavedEdits();
    // The set as it stands now counts as saved.
    void MarkSetSaved();
    // Shows the set's name, and the mark of unsaved edits, in the title; the window calls it when idle after an
    // event that could have changed the set.
    void UpdateTitle();
    void ShowTitle();  // the same with the mark as last worked out
    // Before the set is replaced or the window closes: with unsaved edits, asks Save / Discard / Cancel. True when
    // the caller may go on (nothing unsaved, saved, or discarded); false when the user cancelled or the save did
    // not happen, and the caller changes nothing.
    bool SettleUnsavedEdits();
    // The Save command: the set's own file (asking first when it changed on disk since this editor read or wrote
    // it), or a file the user chooses when it has none. True when the set was written.
    bool SaveSet();

    // Writes the open set as a description file. A failed write keeps the old file and says why; so does one
    // whose file was changed by another writer while it waited (`stillAsKnown`).
    WriteResult WriteSetFile(const WritePlace& place, const StillAsKnown& stillAsKnown = {});
    // The colour of a "SUNcolor" or "LIGHTcolor" line, into m_sunColour.
    void ParseColourTriple(const wxString& line);
    // Fills the histogram panel from the map on screen and repaints it.
    void UpdateHistogram();
    // Gives the controls that follow the skin the current skin colours, the window itself last.
    void ApplySkinColours();
    // Makes the preview's dots mirror the lights' positions and colours; an empty light list leaves them.
    void SyncLightMarkers();

    // The map loaders draw into m_previewImage, which the caller turns into a bitmap. The thumbnail of any
    // image file, black where the file holds no picture; false when the file does not open or is no image.
    // `whole` is for the map load of the same file that usually follows (see WholeFor).
    bool LoadIconThumb(const wxString& path, WholeImage whole);
    // The fitted preview, with the image's size and statistics in m_loadedWidth, m_loadedHeight and
    // m_loadStats; kinds 1 to 3 also replace that map's float copy. False, with nothing changed, for a file
    // that does not load.
    bool LoadMapImage(const wxString& path, int kind);
    // The environment (kind 2) or reflection (3) float copy drawn with a gamma and a multiplier.
    void UpdateFloatPreview(float gamma, float multiplier, int kind);

    // The time button's clock; when empty, the system's in the local time zone.
    std::function<CalendarTime()> m_nowClock;

    // Reads a set description file as the current set, its image names relative to the folder. A file that is no
    // set (missing, no regular file, binary, nothing of the format) is refused before anything is cleared: the user
    // is told why, the open set stays as it was and the result is false. The caller records the path only after
    // true. Images that do not load are named in one message; their maps stay in the set.
    bool ReadSetFile(const wxString& path, const wxString& folder);
    // Starts set creation on a high-dynamic-range image file.
    void NewSetFromHdrFile(const wxString& path);
    // Runs the collection browser; the result is a BrowseResult, 0 when it ran none.
    int RunBrowser();
    // Shows the current page's controls filled from the set.
    void RefreshPanel();
    // Fills a text field of the panel with a stored text, through its handler as typing does. A text beyond the
    // field's bound shows cut and read-only, its tooltip saying so; one wider than the field has itself as tooltip.
    void ShowFieldText(wxTextCtrl* field, const wxString& whole);
    // Gives the keyboard to the big preview, which takes no keys, or to the window itself when the page shows no
    // preview: for an editor with no set, whose menus' shortcuts work at once.
    void FocusNoField();
    // Gives the keyboard to the first field, the set's name, with the insertion point after its text and nothing
    // selected, so that Tab goes on through the fields and a key typed at once adds to the name, never replaces it.
    // Where the name is not shown, as FocusNoField.
    void FocusFirstField();

    // Opening a set.
    // Loads the plate list's current plate's image file as its texture in the plate view.
    void LoadPlateIntoView();

    // Background plates (MyFramePlates.cpp).
    // Where "Load Plate" starts: the folder the last plate was picked from; while empty, the image folder.
    wxString m_plateFolder;
    wxBitmap m_bigPreviewBitmap;  // blank 500 x 250: what the big preview holds while a page has no picture

    // Page buttons, shift fields and map files.
    // The sun as it stood when a page was chosen with "Apply to Light" ticked: the shifts place it from there.
    float m_savedSunU = 0.0f;
    float m_savedSunV = 0.0f;
    // Shows a folder in the desktop's file manager; when empty, the desktop's opener, whose failure is told in a box.
    std::function<void(const wxString& folder)> m_openFolderLauncher;
    // Tells the user that a file could not be written; when empty, a message box.
    std::function<void(const wxString& message)> m_showWriteFailure;
    void ShowWriteFailure(const wxString& message);
    // Tells the user why a file was refused or an image not loaded; when empty, a message box.
    std::function<void(const wxString& message)> m_tellUser;
    void TellUser(const wxString& message);
    // Finishes (or undoes) a change of several files in the folder of `path` that a crash or a kill cut off, and
    // tells the user which.
    void FinishCutOffChanges(const wxString& path);
    // Asks for a file to open (title, start folder, wildcard): its path, or empty when the user cancelled; when
    // empty, the file dialog.
    std::function<wxString(const wxString& title, const wxString& folder, const wxString& wildcard)> m_chooseFile;
    // What LoadPagePictures found: a thumbnail (the file is an image) and the fitted picture.
    struct PagePictures
    {
        bool thumbnail = false;
        bool picture = false;
    };
    // The page button's thumbnail and the big preview's picture of the icon (kind 0) or a map (1 to 3) from one
    // decode of the file; the picture is not tried for a file that is no image. Size and statistics as
    // LoadMapImage leaves them.
    PagePictures LoadPagePictures(const wxString& path, int kind);
    // Why the file LoadPagePictures (or LoadIconThumb) read last did not decode; empty when it did.
    wxString m_lastLoadFailure;
    // The loader's reasons for the set's images that did not load while the set was read.
    std::vector<wxString> m_setLoadFailures;
    // What no load took of the decodes made while a set was read is let go here.
    void DropDecodesAhead();
    // The progress window of opening the set file at the path, shown when the reading lasts; its Cancel leaves
    // the open set as it was. When empty, none.
    std::function<TaskProgress(const wxString& path)> m_openProgress;

    wxString m_programFolder;  // where the settings file and the skin live

    wxString m_scratchComment;  // comment of the light or plate section being read
    int m_askOnQuit = 0;        // 1: closing asks first

    wxImage m_previewImage;  // 8-bit image the image loaders draw into
    wxBitmap m_previewBitmap;  // display bitmap of the current map, 500 x 250
    // Labels of the left-column map buttons.
    wxBitmap m_iconThumb;
    wxBitmap m_bgThumb;
    wxBitmap m_envThumb;
    wxBitmap m_refThumb;
    wxBitmap m_platesThumb;
    // What the big preview shows of each page, fitted into 500 x 250.
    wxBitmap m_iconDisplay;
    wxBitmap m_previewDisplay;
    wxBitmap m_backgroundDisplay;
    wxBitmap m_environmentDisplay;
    wxBitmap m_reflectionDisplay;

    // Child windows, owned by the window.
    MyLightCanvas* m_lightCanvas = nullptr;
    MyPlateCanvas* m_plateCanvas = nullptr;
    GLCanvasPlate* m_plateView = nullptr;
    MyHistoFrame* m_histogram = nullptr;

    MyPopup* m_collectionPopup = nullptr;  // never shown; the set reader keeps the image folder in its label

    // Text fields.
    wxTextCtrl* m_nameText = nullptr;
    wxTextCtrl* m_fileText = nullptr;
    wxTextCtrl* m_commentText = nullptr;
    wxTextCtrl* m_authorText = nullptr;
    wxTextCtrl* m_previewText = nullptr;
    wxTextCtrl* m_locationText = nullptr;
    wxTextCtrl* m_shiftUText = nullptr;
    wxTextCtrl* m_shiftVText = nullptr;
    wxTextCtrl* m_latText = nullptr;
    wxTextCtrl* m_lonText = nullptr;
    wxTextCtrl* m_northText = nullptr;
    wxTextCtrl* m_geoHeightText = nullptr;
    wxTextCtrl* m_yearText = nullptr;
    wxTextCtrl* m_monthText = nullptr;
    wxTextCtrl* m_dayText = nullptr;
    wxTextCtrl* m_hourText = nullptr;
    wxTextCtrl* m_minuteText = nullptr;
    wxTextCtrl* m_secondText = nullptr;
    wxTextCtrl* m_linkText = nullptr;
    wxTextCtrl* m_objectText = nullptr;
    wxTextCtrl* m_mapHeightText = nullptr;
    wxTextCtrl* m_multiplyText = nullptr;
    wxTextCtrl* m_gammaText = nullptr;
    wxTextCtrl* m_sunMultiText = nullptr;
    wxTextCtrl* m_sunUText = nullptr;
    wxTextCtrl* m_sunVText = nullptr;
    wxTextCtrl* m_sunColourText = nullptr;  // never shown: the light tools write the sun colour into it

    // Labels of the information column and the editing panel.
    wxStaticText* m_sizeXLabel = nullptr;
    wxStaticText* m_sizeYLabel = nullptr;
    wxStaticText* m_highLabel = nullptr;
    wxStaticText* m_lowLabel = nullptr;
    wxStaticText* m_midLabel = nullptr;
    wxStaticText* m_colourLabel = nullptr;
    wxStaticText* m_fileLabel = nullptr;
    wxStaticText* m_commentLabel = nullptr;
    wxStaticText* m_shiftULabel = nullptr;
    wxStaticText* m_authorLabel = nullptr;
    wxStaticText* m_shiftVLabel = nullptr;
    wxStaticText* m_locationLabel = nullptr;
    wxStaticText* m_projectionLabel = nullptr;
    wxStaticText* m_mapHeightLabel = nullptr;
    wxStaticText* m_multiplyLabel = nullptr;
    wxStaticText* m_gammaLabel = nullptr;
    wxStaticText* m_latLabel = nullptr;
    wxStaticText* m_lonLabel = nullptr;
    wxStaticText* m_northLabel = nullptr;
    wxStaticText* m_previewLabel = nullptr;
    wxStaticText* m_groundLabel = nullptr;
    wxStaticText* m_dateLabel = nullptr;
    wxStaticText* m_timeLabel = nullptr;
    wxStaticText* m_linkLabel = nullptr;
    wxStaticText* m_objectLabel = nullptr;
    // Titles in the 12-point bold font; the page title shows the current page's name.
    wxStaticText* m_pageTitle = nullptr;
    wxStaticText* m_lightTitle = nullptr;
    wxStaticText* m_infoTitle = nullptr;
    wxStaticText* m_vexaTitle = nullptr;
    wxStaticText* m_imageTitle = nullptr;
    // Values of the information column.
    wxStaticText* m_sizeXValue = nullptr;
    wxStaticText* m_sizeYValue = nullptr;
    wxStaticText* m_highValue = nullptr;
    wxStaticText* m_lowValue = nullptr;
    wxStaticText* m_midValue = nullptr;
    wxStaticText* m_imageMissingNote = nullptr;  // says so when the page's image is named but not loaded

    MyPopup* m_projectionPopup = nullptr;

    // The left column's page buttons.
    wxBitmapButton* m_iconButton = nullptr;
    wxBitmapButton* m_bgButton = nullptr;
    wxBitmapButton* m_refButton = nullptr;
    wxBitmapButton* m_envButton = nullptr;
    wxBitmapButton* m_platesButton = nullptr;

    ApplySwitchButton* m_histogramSwitch = nullptr;
    ApplyButton* m_nowButton = nullptr;

    MyBigFrame* m_bigPreview = nullptr;

    MySlider* m_sliderU = nullptr;
    MySlider* m_sliderV = nullptr;
    MySlider* m_sliderMulti = nullptr;
    MySlider* m_sliderGamma = nullptr;
    MySlider* m_sliderLat = nullptr;
    MySlider* m_sliderLon = nullptr;
    MySlider* m_sliderNorth = nullptr;
    MySlider* m_sliderHeight = nullptr;

    MyCheckbox* m_applyAllMapsBox = nullptr;
    MyCheckbox* m_applyToLightBox = nullptr;

    ApplyButton* m_loadMapImageButton = nullptr;
    ApplyButton* m_makePreviewButton = nullptr;
    ApplyButton* m_worldMapButton = nullptr;
    ApplyButton* m_degreeButton = nullptr;
    ApplyButton* m_openFolderButton = nullptr;
    ApplyButton* m_loadPreviewButton = nullptr;
    ApplyButton* m_loadObjectButton = nullptr;
    ApplyButton* m_objectMapButton = nullptr;
    ApplySwitchButton* m_sunOnOffSwitch = nullptr;
    ApplySwitchButton* m_sunPlaceSwitch = nullptr;
    ApplyButton* m_generateLightsButton = nullptr;

    wxBitmap m_colourBarBitmap;  // 150 x 10: the current map's colour proportions
    wxBitmapButton* m_colourBar = nullptr;  // shows m_colourBarBitmap
    wxBitmap m_sunSwatch;  // 15 x 15 in the sun's colour

    // Lights and the sun.
    // Draws m_sunSwatch in the sun's colour with its grey outline.
    void DrawSunSwatch();
    // Places every light on the brightest pixel of its median-cut region of the float map (mode 0 plain, 1 the
    // intensities summing to the target, 2 the largest equal to it); map kind 2 or 3 chooses the gamma.
    void ExtractLights(FIBITMAP* image, double target, int mode, int mapKind);
    // Asks for a file and writes the lights, placed as ExtractLights places them but not normalised, as area
    // objects with their map crops.
    void ExportAreaLights(FIBITMAP* image, double target, int mode, int mapKind);
    // The one mapping between a light's stored u, v (its place in the preview as shown, what the set file keeps)
    // and a map: the map's u shift plus North / 180 across and its v shift down.
    MapViewShift ViewShiftOf(const MapSlot& map) const;
    // The lights now sit on the maps as these are shifted: "Apply to Light" moves them by what the shifts change
    // from here on. Opening, emptying the set, placing all lights on a map and "Apply to Light" itself note it.
    void NoteLightsOnMaps();
    // Per map (background, environment, reflection): its view shift when the lights were last noted on it.
    std::array<MapViewShift, 3> m_lightsPlacedWith{};
    // A page button's picture while its page has none: black, 50 x 50.
    static wxBitmap BlankPageThumbnail();

protected:
    void SunSwitchOff() override;
    void ReleaseThumbnails() override;
    void ResetPlateView() override;

private:
    void CreateLabels();
    void CreateFields(int firstRow, int endRow);
    void CreateSliders();
    void CreateHistogramAndGeoButtons();
    void CreateLeftColumn();
    void CreateChildWindows();
    void CreateCollectionPopup();
    void CreateButtonsTitlesAndInfo();
    void CreateMenuBar();
    void SetWindowIcon();

    void OnPaint(wxPaintEvent& event);
    void OnBackgroundPress(wxMouseEvent& event);
    void OnExit(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnNameText(wxCommandEvent& event);
    void OnOpenSet(wxCommandEvent& event);
    // File > New Vexa from HDR: set creation asking for the panorama.
    void OnNewSetFromHdr(wxCommandEvent& event);
    // File > Browse: the collection browser, run again for as long as it asks to be reopened.
    void OnBrowse(wxCommandEvent& event);
    // The read set's values into the editor; the light and plate lists take their texts out of `set`.
    void ApplyReadSet(ReadSet& set);
    // Loads the icon, preview and map images the set names; returns the names of those that did not load.
    std::vector<wxString> LoadSetImages(const ReadSet& set);
    // Adds the plates' photos that the plate view could not load to those names, their reasons to
    // m_setLoadFailures; each name once.
    void AddPlatePhotosNotLoaded(std::vector<wxString>& notLoaded);

    // The panel refresh.
    std::vector<wxWindow*> PanelGroupWindows(PanelGroup group) const;
    void ShowBigPreview(const wxBitmap& picture);
    void HideBigPreview();
    void ShowInfoValues(const MapSlot* map);
    void DrawColourBar(const MapStatistics& stats);
    void RefreshIconPage();
    void RefreshMapPage(MapSlot& map);
    void RefreshPlatesPage();
    // Shows and hides the panel's groups of controls as the page and the set call for.
    void ShowPanelGroups(const MapSlot* map);
    void ShowMissingImageNote(const MapSlot* map);
    // The plate list with its editors hidden, the plate view drawn anew and the page title.
    void RedrawPlatesPage();
    // The sun's intensity field, its switch, swatch and placing switch.
    void RefreshSunControls();

    // Saving: Save writes the set's own file, Save as asks for one and makes it the set's own.
    void OnSaveSet(wxCommandEvent& event);
    void OnSaveSetAs(wxCommandEvent& event);
    SavedSet m_savedSet;  // the set as it was read or saved last, for the unsaved mark
    // Whether an event came since the title's mark was last worked out that could have changed the set: a
    // command, a key, a click, an event from outside. Motion, paint and idle events cannot, so an idle editor
    // compares nothing however large its set.
    bool m_setMayHaveChanged = true;
    bool m_unsavedShown = false;  // the mark as last worked out
    // Raises that flag; it lives exactly as long as the window.
    std::unique_ptr<wxEventFilter> m_editWatch = MakeEditWatch(m_setMayHaveChanged);
    static std::unique_ptr<wxEventFilter> MakeEditWatch(bool& mayHaveChanged);
    void OnIdle(wxIdleEvent& event);
    wxString ShownName() const;

    // Page buttons, shift fields, map files and the window's layout.
    void OnSelectMap(wxCommandEvent& event);
    void OnShiftUText(wxCommandEvent& event);
    void OnShiftVText(wxCommandEvent& event);
    // Stores a shift field's number where the shift rule sends it and moves the slider; returns the number.
    double ApplyShiftText(double MapSlot::*axis, MySlider* slider, float savedSun, float& sun, const wxString& text);
    void OnPanelChanged(wxCommandEvent& event);
    void OnSelectCollection(wxCommandEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnLoadMapImage(wxCommandEvent& event);
    void OnLoadPreviewImage(wxCommandEvent& event);
    void OnLoadObject(wxCommandEvent& event);
    void OnMakePreview(wxCommandEvent& event);
    void OnOpenFolder(wxCommandEvent& event);
    // The file the user picks in an open dialog; empty when cancelled.
    wxString ChooseFileToOpen(const wxString& title, const wxString& folder, const wxString& wildcard);

    // Editing panel.
    MapSlot* CurrentMap();
    void ApplyToneEdit(double MapSlot::*member, MySlider* slider, const wxString& text);
    void SliderToneStep(double MapSlot::*member, MySlider* slider, wxTextCtrl* field);
    void OnFileNameText(wxCommandEvent& event);
    void OnCommentText(wxCommandEvent& event);
    void OnAuthorText(wxCommandEvent& event);
    void OnLocationText(wxCommandEvent& event);
    void OnMapHeightText(wxCommandEvent& event);
    void OnMultiplyText(wxCommandEvent& event);
    void OnGammaText(wxCommandEvent& event);
    void OnSunVText(wxCommandEvent& event);
    void OnSunUText(wxCommandEvent& event);
    void OnSunMultiText(wxCommandEvent& event);
    void OnLatText(wxCommandEvent& event);
    void OnLonText(wxCommandEvent& event);
    // Lat and Lon: a typed text that is a place's coordinate is stored at once; any other waits in the field
    // until the field is left or the set saved (SettleLocationField). A text the program sets is what the set
    // holds, and what a refused text falls back to.
    void StoreLocationText(int fieldId, const wxString& text);
    void OnNorthText(wxCommandEvent& event);
    void OnGeoHeightText(wxCommandEvent& event);
    void OnDateTimeText(wxCommandEvent& event);
    void OnLinkText(wxCommandEvent& event);
    void OnObjectText(wxCommandEvent& event);
    void OnProjectionSelected(wxCommandEvent& event);
    void OnSliderU(wxCommandEvent& event);
    void OnSliderV(wxCommandEvent& event);
    void OnSliderMulti(wxCommandEvent& event);
    void OnSliderGamma(wxCommandEvent& event);
    void OnSliderLat(wxCommandEvent& event);
    void OnSliderLong(wxCommandEvent& event);
    void OnSliderNorth(wxCommandEvent& event);
    void OnSliderHeight(wxCommandEvent& event);
    void OnApplyAllMaps(wxCommandEvent& event);
    void OnNow(wxCommandEvent& event);
    void OnToggleHistogram(wxCommandEvent& event);
    // Shows or hides the histogram panel, its switch lit exactly while it is shown.
    void ShowHistogram(bool shown);

    // Lights and the sun.
    void OnAddLights(wxCommandEvent& event);
    void OnSunOnOff(wxCommandEvent& event);
    void OnLightsChanged(wxCommandEvent& event);
    void OnSunColourText(wxCommandEvent& event);
    void OnSunPlace(wxCommandEvent& event);
    // Every mouse event that reaches the window: while a light or the sun is placed, what the preview recorded of
    // the event moves it or ends the placing; every other event only travels on.
    void OnPickLight(wxMouseEvent& event);
    // The placed light takes its marker's position, and its colour and intensity from the map under it; the
    // marker and the sun's controls show the result.
    void TakePickedPosition(bool altDown);
    // The colour and intensity of light `light` from the environment or reflection float map under its dot
    // (Alt keeps its colour); nothing on other pages or without the float map.
    void SampleLightFromMap(size_t light, bool altDown);
    // Placing ends: at a release in the preview the sun goes there; after a drag out of it the sun moves with the
    // map's shift when "Apply to Light" is ticked.
    void EndPick(bool atRelease);
    void ShiftSunWithMap();
    void OnGenerateLights(wxCommandEvent& event);
    void OnExportAreaLights(wxCommandEvent& event);
    // The steps of stopping the placing that the placing switch and a release in the preview share.
    void StopSunPlacing();
    // Ends the placing: the preview leaves click mode, the switch goes idle and no light is placed any more.
    void ResetPlacing();
    // The float map of the current page when it is the environment or the reflection page and the map is
    // there; with its map kind.
    FIBITMAP* CurrentFloatMap(int& mapKind);
    // The current map as a dome object, and the lights moved by its shift.
    void OnObjectMap(wxCommandEvent& event);
    void OnShiftLightsByMap(wxCommandEvent& event);

    // The set's location from the world map, and from degrees, kml placemarks or a photograph.
    void OnWorldMap(wxCommandEvent& event);
    void OnDegreeDialog(wxCommandEvent& event);
    // Background plates: keeping the plate list and the plate view in step, the Apply commands and the import.
    void OnPlatesChanged(wxCommandEvent& event);
    void OnPlateViewChanged(wxCommandEvent& event);
    void OnPlateAdded(wxCommandEvent& event);
    void OnPlateApplyToMaps(wxCommandEvent& event);
    void OnPlateApplyToPlate(wxCommandEvent& event);
    void OnImportPlate(wxCommandEvent& event);

    LoadedImage m_iconDecode;  // the thumbnail's decode, kept for the map load of the same file
    // Decodes made side by side ahead of the loads that take them, with their pictures, by path.
    std::vector<LoadedImage> m_decodedAhead;
    // The decode of a file with its pictures: one made ahead when there is one, else a fresh one.
    LoadedImage TakeDecode(const wxString& path, WholeImage whole);
    // Whether a map of this kind keeps its full-size decode: only the background's, which Make Preview scales.
    static WholeImage WholeFor(int kind);
    // The background's full-size decode, kept while its file is the background so that Make Preview does not read
    // the file again.
    DecodedImage m_backgroundDecode;
    // How often the background's float copy was replaced, and the replacement the plate view shows: the view is
    // handed the background only when it changed, not on every refresh or resize of the plates page.
    int m_bgFloatVersion = 0;
    int m_bgTextureVersion = -1;

    wxDECLARE_EVENT_TABLE();
};
