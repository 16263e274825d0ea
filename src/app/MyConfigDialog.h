// The settings dialog: two pages over one working copy of the settings. The general page edits the collection
// folders, the plug-in folder, the start-up and light options and the interface colours; the output page the
// format, size and tone of the images set creation writes. OK stores the copy into the process-wide settings and
// the skin; Close drops it. The caller writes the settings file.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include <wx/bitmap.h>
#include <wx/dialog.h>

#include "app/ConfigWorkingCopy.h"

class ApplyButton;
class ApplySwitchButton;
class MyCheckbox;
class MyColorButton;
class MyPopup;
class MyTxtCanvas;
class wxStaticText;
class wxTextCtrl;

// The dialog's controls that have handlers or are read by OK.
enum ConfigDialogId
{
    ID_CONFIG_PLUGIN_TEXT = 301,
    ID_CONFIG_PICK_PLUGIN = 302,
    ID_CONFIG_OK = 304,
    ID_CONFIG_CLOSE = 305,
    ID_CONFIG_BROWSER_AT_STARTUP = 306,
    ID_CONFIG_ICON_FORMAT = 307,  // then background, environment, reflection
    ID_CONFIG_THUMBNAIL_SIZE = 312,  // both thumbnail fields
    ID_CONFIG_BACKGROUND_SCALE = 313,
    ID_CONFIG_BACKGROUND_WIDTH = 314,
    ID_CONFIG_BACKGROUND_HEIGHT = 315,
    ID_CONFIG_ENVIRONMENT_SCALE = 316,
    ID_CONFIG_ENVIRONMENT_WIDTH = 317,
    ID_CONFIG_ENVIRONMENT_HEIGHT = 318,
    ID_CONFIG_REFLECTION_SCALE = 319,
    ID_CONFIG_REFLECTION_WIDTH = 320,
    ID_CONFIG_REFLECTION_HEIGHT = 321,
    ID_CONFIG_BACKGROUND_LAYOUT_FROM = 324,  // from and to of background, environment, reflection: 324 to 329
    ID_CONFIG_ENVIRONMENT_BLUR = 332,
    ID_CONFIG_TONE_OPERATOR = 334,
    ID_CONFIG_TONE_FIRST = 335,
    ID_CONFIG_TONE_SECOND = 336,
    ID_CONFIG_FIRST_SWATCH = 337,  // eleven swatches, 337 to 347
    ID_CONFIG_PRESET = 348,
    ID_CONFIG_GENERAL_PAGE = 349,
    ID_CONFIG_OUTPUT_PAGE = 350,
    ID_CONFIG_LIGHTS_MAX = 351,
    ID_CONFIG_FIRST_LIGHT_AS_SUN = 352,
    ID_CONFIG_TONE_GAMMA = 353,
    ID_CONFIG_GAMMA = 354,
};

// Tells the user why OK could not close the dialog; tests put their own answer here.
using ConfigDialogMessage = std::function<void(wxWindow* parent, const wxString& message)>;
extern ConfigDialogMessage g_configMessage;

class MyConfigDialog : public wxDialog, public ConfigWorkingCopy
{
public:
    MyConfigDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
                   long style, const wxString& name);
    ~MyConfigDialog() override;

    void ShowGeneralPage();
    void ShowOutputPage();

    // The colours the swatches hold now.
    SwatchColours CurrentSwatchColours() const;

    MyTxtCanvas* m_folderList = nullptr;
    // The collection folder the dialog offers when none is configured (empty otherwise); OK makes it when it is
    // still in the list.
    wxString m_proposedCollection;
    wxStaticText* m_collectionNote = nullptr;
    unsigned char m_ready = 0;  // 1 once the constructor has filled the fields
    wxBitmap m_swatchBitmap;    // handed to the swatches, which never draw it

    wxStaticText* m_title = nullptr;
    ApplySwitchButton* m_generalPageSwitch = nullptr;
    ApplySwitchButton* m_outputPageSwitch = nullptr;
    ApplyButton* m_okButton = nullptr;
    ApplyButton* m_closeButton = nullptr;

    // General page.
    wxTextCtrl* m_pluginFolderText = nullptr;
    ApplyButton* m_pickPluginFolder = nullptr;
    MyCheckbox* m_browserAtStartupBox = nullptr;
    wxTextCtrl* m_gammaText = nullptr;
    wxTextCtrl* m_lightsMaxText = nullptr;
    MyCheckbox* m_firstLightAsSunBox = nullptr;
    std::array<MyColorButton*, kSwatchCount> m_swatches{};
    MyPopup* m_presetChoice = nullptr;

    // Output page, indexed by ImageKind where there is one per record.
    std::array<MyPopup*, IMAGE_KIND_COUNT> m_formatChoices{};
    wxTextCtrl* m_thumbnailWidth = nullptr;
    wxTextCtrl* m_thumbnailHeight = nullptr;  // shares the width's id and mirrors it
    std::array<wxTextCtrl*, IMAGE_KIND_COUNT> m_widthTexts{};   // none for the icon
    std::array<wxTextCtrl*, IMAGE_KIND_COUNT> m_heightTexts{};  // none for the icon
    std::array<MyPopup*, IMAGE_KIND_COUNT> m_scaleChoices{};    // none for the icon
    std::array<MyPopup*, IMAGE_KIND_COUNT> m_layoutFromChoices{};  // none for the icon
    std::array<MyPopup*, IMAGE_KIND_COUNT> m_layoutToChoices{};    // none for the icon
    MyPopup* m_toneChoice = nullptr;
    std::array<wxTextCtrl*, 3> m_toneTexts{};  // ToneField order
    wxTextCtrl* m_blurText = nullptr;

    std::vector<wxString> m_sizeNames;
    std::vector<wxString> m_backgroundFormats;
    std::vector<wxString> m_iconFormats;
    std::vector<wxString> m_hdrFormats;

private:
    wxStaticText* AddLabel(const wxString& text, const wxPoint& pos, std::vector<wxWindow*>& page);
    wxTextCtrl* AddTextField(wxWindowID id, const wxString& value, const wxPoint& pos, const wxSize& size,
                             std::vector<wxWindow*>& page);
    // A drop-down whose text is drawn at `points` (the label size unless given).
    MyPopup* AddChoice(wxWindowID id, const std::vector<wxString>& items, const wxPoint& pos, const wxSize& size,
                       const wxColour& hover, std::vector<wxWindow*>& page, int points = 8);
    MyCheckbox* AddCheckbox(wxWindowID id, const wxString& caption, int state, const wxPoint& pos,
                            std::vector<wxWindow*>& page);
    void BuildGeneralPage();
    void BuildOutputPage();
    // The size fields and scale drop-down of a background, environment or reflection record.
    void AddSizeControls(ImageKind kind, wxWindowID scaleId, wxWindowID widthId, wxWindowID heightId, int y);
    void ShowPage(const std::vector<wxWindow*>& shown, const std::vector<wxWindow*>& hidden);
    static ImageKind KindOfSizeId(int id);

    void OnPickPluginFolder(wxCommandEvent& event);
    void OnClose(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);
    void OnBrowserAtStartup(wxCommandEvent& event);
    void OnFirstLightAsSun(wxCommandEvent& event);
    void OnGeneralPage(wxCommandEvent& event);
    void OnOutputPage(wxCommandEvent& event);
    void OnScaleChoice(wxCommandEvent& event);
    void OnFormatChoice(wxCommandEvent& event);
    void OnToneChoice(wxCommandEvent& event);
    void OnColourPreset(wxCommandEvent& event);
    void OnGammaText(wxCommandEvent& event);
    void OnBackgroundToneText(wxCommandEvent& event);
    void OnThumbnailSizeText(wxCommandEvent& event);
    void OnSizeText(wxCommandEvent& event);
    void OnLightsMaxText(wxCommandEvent& event);

    std::vector<wxWindow*> m_generalPage;
    std::vector<wxWindow*> m_outputPage;

    wxDECLARE_EVENT_TABLE();
};
