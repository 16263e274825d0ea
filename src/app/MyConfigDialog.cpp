/*
 * Builds the settings dialog from skinned controls at fixed positions on two pages. Each page's
 * windows are recorded in m_generalPage or m_outputPage, so the two numbered switches can show one
 * page and hide the other. The constructor first copies the settings in with TakeFrom and fills
 * every control from that copy. Afterwards the event table turns each control's events into the
 * working-copy calls, and only OnOk commits, changing the settings, skin colours and collection
 * folders. m_ready is 0 while the constructor fills fields, and the size handlers ignore text
 * events until it becomes 1.
 */
#include "app/MyConfigDialog.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "controls/ClientFoot.h"
#include "controls/DialogKeys.h"
#include "controls/FirstField.h"
#include "skin/Skin.h"
#include "skin/SkinFonts.h"
#include "controls/ApplyButton.h"
#include "controls/ApplySwitchButton.h"
#include "controls/MyCheckbox.h"
#include "controls/MyColorButton.h"
#include "controls/MyPopup.h"
#include "controls/MyTxtCanvas.h"
#include "imaging/ToneOperators.h"
#include "platform/CNumbers.h"
#include "controls/MessageBox.h"
#include "settings/SettingsFolder.h"

// A replaceable function object through which OnOk reports a collection folder it could not make;
// by default it shows a message box.
ConfigDialogMessage g_configMessage = [](wxWindow* parent, const wxString& message) {
    ShowMessageBox(parent, message);
};

// Each format drop-down's id is the base id plus its ImageKind, which OnFormatChoice subtracts
// again to find the record. Both wxID_OK and ID_CONFIG_OK reach OnOk, and both wxID_EXIT and
// ID_CONFIG_CLOSE reach OnClose.
wxBEGIN_EVENT_TABLE(MyConfigDialog, wxDialog)
    EVT_BUTTON(ID_CONFIG_PICK_PLUGIN, MyConfigDialog::OnPickPluginFolder)
    EVT_BUTTON(wxID_EXIT, MyConfigDialog::OnClose)
    EVT_BUTTON(ID_CONFIG_CLOSE, MyConfigDialog::OnClose)
    EVT_BUTTON(ID_CONFIG_OK, MyConfigDialog::OnOk)
    EVT_BUTTON(wxID_OK, MyConfigDialog::OnOk)
    EVT_BUTTON(ID_CONFIG_BROWSER_AT_STARTUP, MyConfigDialog::OnBrowserAtStartup)
    EVT_BUTTON(ID_CONFIG_FIRST_LIGHT_AS_SUN, MyConfigDialog::OnFirstLightAsSun)
    EVT_BUTTON(ID_CONFIG_GENERAL_PAGE, MyConfigDialog::OnGeneralPage)
    EVT_BUTTON(ID_CONFIG_OUTPUT_PAGE, MyConfigDialog::OnOutputPage)
    EVT_COMBOBOX(ID_CONFIG_BACKGROUND_SCALE, MyConfigDialog::OnScaleChoice)
    EVT_COMBOBOX(ID_CONFIG_ENVIRONMENT_SCALE, MyConfigDialog::OnScaleChoice)
    EVT_COMBOBOX(ID_CONFIG_REFLECTION_SCALE, MyConfigDialog::OnScaleChoice)
    EVT_COMBOBOX(ID_CONFIG_ICON_FORMAT + IMAGE_KIND_ICON, MyConfigDialog::OnFormatChoice)
    EVT_COMBOBOX(ID_CONFIG_ICON_FORMAT + IMAGE_KIND_BACKGROUND, MyConfigDialog::OnFormatChoice)
    EVT_COMBOBOX(ID_CONFIG_ICON_FORMAT + IMAGE_KIND_ENVIRONMENT, MyConfigDialog::OnFormatChoice)
    EVT_COMBOBOX(ID_CONFIG_ICON_FORMAT + IMAGE_KIND_REFLECTION, MyConfigDialog::OnFormatChoice)
    EVT_COMBOBOX(ID_CONFIG_TONE_OPERATOR, MyConfigDialog::OnToneChoice)
    EVT_COMBOBOX(ID_CONFIG_PRESET, MyConfigDialog::OnColourPreset)
    EVT_TEXT(ID_CONFIG_GAMMA, MyConfigDialog::OnGammaText)
    EVT_TEXT(ID_CONFIG_TONE_FIRST, MyConfigDialog::OnBackgroundToneText)
    EVT_TEXT(ID_CONFIG_TONE_SECOND, MyConfigDialog::OnBackgroundToneText)
    EVT_TEXT(ID_CONFIG_TONE_GAMMA, MyConfigDialog::OnBackgroundToneText)
    EVT_TEXT(ID_CONFIG_THUMBNAIL_SIZE, MyConfigDialog::OnThumbnailSizeText)
    EVT_TEXT(ID_CONFIG_BACKGROUND_WIDTH, MyConfigDialog::OnSizeText)
    EVT_TEXT(ID_CONFIG_BACKGROUND_HEIGHT, MyConfigDialog::OnSizeText)
    EVT_TEXT(ID_CONFIG_ENVIRONMENT_WIDTH, MyConfigDialog::OnSizeText)
    EVT_TEXT(ID_CONFIG_ENVIRONMENT_HEIGHT, MyConfigDialog::OnSizeText)
    EVT_TEXT(ID_CONFIG_REFLECTION_WIDTH, MyConfigDialog::OnSizeText)
    EVT_TEXT(ID_CONFIG_REFLECTION_HEIGHT, MyConfigDialog::OnSizeText)
    EVT_TEXT(ID_CONFIG_LIGHTS_MAX, MyConfigDialog::OnLightsMaxText)
wxEND_EVENT_TABLE()

namespace {

// Pixels between a swatch label's right edge and its swatch.
constexpr int kSwatchLabelGap = 4;

// One text per format name, in FormatNamesOf order, so a drop-down's item index is the record's
// Format value.
std::vector<wxString> FormatItems(ImageKind kind)
{
    std::vector<wxString> items;
    for (const char* name : FormatNamesOf(kind))
        items.push_back(FormatItemText(name));
    return items;
}

std::vector<wxString> ToneItems()
{
    // Items in table order, so the selected index is what is stored as ToneTMO.
    return std::vector<wxString>(kToneOperatorNames, kToneOperatorNames + kToneOperatorCount);
}

std::vector<wxString> PresetItems()
{
    return std::vector<wxString>(kPresetNames, kPresetNames + kPresetCount);
}

}  // namespace

MyConfigDialog::MyConfigDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                               const wxSize& size, long style, const wxString& name)
    : wxDialog(parent, id, title, pos, size, style, name)
{
    // Escape answers as the close button and Return as OK.
    AnswerEscapeAndReturn(*this, ID_CONFIG_CLOSE, ID_CONFIG_OK);
    // Filled before BuildOutputPage, which hands these names to every scale drop-down.
    m_sizeNames = ScaleItems();
    m_result = 0;
    // Keeps the size and thumbnail handlers idle while the constructor sets field texts.
    m_ready = 0;

    // Must run before the pages are built, because every field and drop-down starts from this
    // copy.
    TakeFrom(AppSettings, PluginFolder);
    // One 15 by 15, 32-bit bitmap passed to every swatch button.
    m_swatchBitmap = wxBitmap(15, 15, 32);
    m_iconFormats = FormatItems(IMAGE_KIND_ICON);
    m_backgroundFormats = FormatItems(IMAGE_KIND_BACKGROUND);
    // Environment and reflection share this list, since FormatNamesOf gives both the same three
    // names.
    m_hdrFormats = FormatItems(IMAGE_KIND_ENVIRONMENT);

    const SkinColours& colours = g_skinColours;
    const SkinBitmaps& skin = g_skinBitmaps;
    m_title = new wxStaticText(this, wxID_ANY, "Configuration", wxPoint(10, 5), wxDefaultSize, wxBORDER_NONE,
                               "staticText");
    m_title->SetFont(SkinFont(14));
    m_title->SetForegroundColour(colours.Cfg);
    m_title->SetBackgroundColour(colours.Cbg);
    FitToText(m_title);
    // The switches are never latched: they look on only under the pointer.
    m_generalPageSwitch = new ApplySwitchButton(this, ID_CONFIG_GENERAL_PAGE, skin.no1, skin.no1_mo, 0,
                                                wxPoint(140, 9), wxSize(15, 15), wxBORDER_NONE, wxDefaultValidator,
                                                "");
    m_outputPageSwitch = new ApplySwitchButton(this, ID_CONFIG_OUTPUT_PAGE, skin.no2, skin.no2_mo, 0,
                                               wxPoint(160, 9), wxSize(15, 15), wxBORDER_NONE, wxDefaultValidator,
                                               "");
    for (ApplySwitchButton* page : {m_generalPageSwitch, m_outputPageSwitch})
    {
        page->SetForegroundColour(colours.Cfg);
        page->SetBackgroundColour(colours.Cbg);
    }

    BuildGeneralPage();
    BuildOutputPage();

    // On GTK the caption lies outside the client area, so the buttons go by the client height.
    const int buttonY = GetClientSize().y - 28;
    m_okButton = new ApplyButton(this, ID_CONFIG_OK, skin.butok, skin.butok_mo, 0, wxPoint(282, buttonY),
                                 wxDefaultSize, wxBORDER_NONE, wxDefaultValidator, "");
    m_closeButton = new ApplyButton(this, ID_CONFIG_CLOSE, skin.butcancel, skin.butcancel_mo, 0,
                                    wxPoint(230, buttonY), wxDefaultSize, wxBORDER_NONE, wxDefaultValidator, "");
    m_okButton->SetBackgroundColour(colours.COk);
    m_closeButton->SetBackgroundColour(colours.COk);
    KeepToClientFoot(*this, {m_okButton, m_closeButton}, FootRule::MoveWithRight);

    Bind(wxEVT_PAINT, &PaintSkinnedDialogBackground);

    // Hides the output page's controls, which were created visible like every new window.
    ShowGeneralPage();
    // Set last: from here on, text events from the size and thumbnail fields reach the working
    // copy.
    m_ready = 1;
}

MyConfigDialog::~MyConfigDialog() = default;

wxStaticText* MyConfigDialog::AddLabel(const wxString& text, const wxPoint& pos, std::vector<wxWindow*>& page)
{
    auto* label = new wxStaticText(this, wxID_ANY, text, pos, wxDefaultSize, wxBORDER_NONE, "staticText");
    label->SetFont(SkinFont(kSkinLabelPoints));
    label->SetForegroundColour(g_skinColours.Cfg);
    label->SetBackgroundColour(g_skinColours.Cbg);
    FitToText(label);
    // Every helper registers its control with a page; a control left unregistered would stay
    // visible on both pages.
    page.push_back(label);
    return label;
}

wxTextCtrl* MyConfigDialog::AddTextField(wxWindowID id, const wxString& value, const wxPoint& pos,
                                         const wxSize& size, std::vector<wxWindow*>& page)
{
    auto* field = new wxTextCtrl(this, id, value, pos, size, wxBORDER_NONE | wxTE_PROCESS_ENTER,
                                 wxDefaultValidator, "text");
    field->SetFont(SkinFont(kSkinLabelPoints));
    field->SetForegroundColour(g_skinColours.Cinputfg);
    field->SetBackgroundColour(g_skinColours.Cinputbg);
    page.push_back(field);
    return field;
}

MyPopup* MyConfigDialog::AddChoice(wxWindowID id, const std::vector<wxString>& items, const wxPoint& pos,
                                   const wxSize& size, const wxColour& hover, std::vector<wxWindow*>& page,
                                   int points)
{
    // The drop-down receives its items as a pointer into the vector together with their count.
    auto* choice = new MyPopup(this, id, wxNullBitmap, points, static_cast<int>(items.size()), items.data(), pos, size,
                               wxBORDER_NONE | wxCB_READONLY, wxDefaultValidator, "");
    choice->SetForegroundColour(g_skinColours.Cinputfg);
    choice->SetBackgroundColour(g_skinColours.Cinputbg);
    choice->m_hoverColour = hover;
    page.push_back(choice);
    return choice;
}

MyCheckbox* MyConfigDialog::AddCheckbox(wxWindowID id, const wxString& caption, int state, const wxPoint& pos,
                                        std::vector<wxWindow*>& page)
{
    auto* box = new MyCheckbox(this, id, wxNullBitmap, caption, pos, wxSize(48, 15), wxBORDER_NONE | wxBU_LEFT,
                               wxDefaultValidator, "button");
    box->SetForegroundColour(g_skinColours.Cinputfg);
    box->SetBackgroundColour(g_skinColours.Cinputbg);
    box->m_style = 0;
    box->m_state = state;
    page.push_back(box);
    return box;
}

void MyConfigDialog::BuildGeneralPage()
{
    std::vector<wxWindow*>& page = m_generalPage;
    const SkinColours& colours = g_skinColours;

    AddLabel("Vexa Directory:", wxPoint(30, 30), page);
    m_folderList = new MyTxtCanvas(this, wxID_ANY, wxPoint(60, 47), wxSize(240, 100));
    m_folderList->SetForegroundColour(colours.Cfg);
    m_folderList->SetBackgroundColour(colours.Cbg);
    m_folderList->SetScrollbars(0, 20, 0, 1, 0, 0);
    // The list edits its own copy of the rows; CollectionFolders changes only when Commit runs on
    // OK.
    for (const wxString& folder : CollectionFolders)
        m_folderList->m_rows.push_back(folder);
    // A first start has no collection, and without one no set can be made: offer one in the user's data folder.
    const bool anyFolder = std::any_of(CollectionFolders.begin(), CollectionFolders.end(),
                                       [](const wxString& folder) { return !folder.empty(); });
    // A list holding only empty entries counts as having no collection.
    if (!anyFolder)
    {
        m_proposedCollection = DefaultCollectionFolder();
        // The offered folder goes first, where the collection note says new sets go; an empty
        // default path offers nothing.
        if (!m_proposedCollection.empty())
            m_folderList->m_rows.insert(m_folderList->m_rows.begin(), m_proposedCollection);
    }
    page.push_back(m_folderList);

    AddLabel("plugin Directory:", wxPoint(30, 164), page);
    m_pluginFolderText = AddTextField(ID_CONFIG_PLUGIN_TEXT, m_pluginFolder, wxPoint(60, 181), wxSize(220, 15), page);
    TypeFirstInto(*m_pluginFolderText);
    m_pickPluginFolder = new ApplyButton(this, ID_CONFIG_PICK_PLUGIN, g_skinBitmaps.filebutton_mo,
                                         g_skinBitmaps.filebutton_mo, 0, wxPoint(282, 181), wxSize(15, 15),
                                         wxBORDER_NONE, wxDefaultValidator, "");
    m_pickPluginFolder->SetBackgroundColour(colours.Cinputbg);
    page.push_back(m_pickPluginFolder);

    // The box starts from the copy's 0 or 1 value, which OnBrowserAtStartup keeps in step.
    m_browserAtStartupBox = AddCheckbox(ID_CONFIG_BROWSER_AT_STARTUP, "Launch Browser at Startup",
                                        m_browserAtStartup, wxPoint(30, 215), page);
    AddLabel("Global Gamma:", wxPoint(30, 245), page);
    m_gammaText = AddTextField(ID_CONFIG_GAMMA, FormatCFixed(m_gamma, 4), wxPoint(60, 262), wxSize(40, 15), page);
    AddLabel("Lights Max Amount", wxPoint(30, 279), page);
    m_lightsMaxText = AddTextField(ID_CONFIG_LIGHTS_MAX, FormatCFixed(m_kinds[IMAGE_KIND_ICON].SunMax, 4),
                                   wxPoint(60, 296), wxSize(100, 15), page);
    // This is the same value TakeFrom copied into m_firstLightAsSun, which the toggle then
    // changes.
    m_firstLightAsSunBox = AddCheckbox(ID_CONFIG_FIRST_LIGHT_AS_SUN, "Export first Light as Sun",
                                       AppSettings.LasSun, wxPoint(60, 313), page);

    AddLabel("Interface Color:", wxPoint(30, 343), page);
    // Swatches in id order, with the label that goes before a group.
    struct SwatchPlace
    {
        const char* label;
        wxPoint labelAt;
        wxPoint at;
    };
    // An entry without a label shares the label of the group before it: swatch 1 at x 115 sits
    // beside Window's swatch 0 at x 100.
    const SwatchPlace places[kSwatchCount] = {
        {"Window", {50, 363}, {100, 363}},   {nullptr, {}, {115, 363}}, {"Input", {140, 363}, {190, 363}},
        {nullptr, {}, {205, 363}},           {"Select", {230, 363}, {270, 363}},
        {"Element1", {50, 380}, {100, 380}}, {nullptr, {}, {115, 380}}, {"Element2", {140, 380}, {190, 380}},
        {nullptr, {}, {205, 380}},           {"Title Bar", {230, 380}, {270, 380}},
        {"Image BG", {50, 397}, {100, 397}},
    };
    const SwatchColours start = SwatchColoursOf(colours);
    for (int i = 0; i < kSwatchCount; ++i)
    {
        if (places[i].label)
        {
            // In the smaller font and ending just before its swatch: "Element1" or "Title Bar" in the label font
            // would run into it.
            wxStaticText* label = AddLabel(places[i].label, places[i].labelAt, page);
            label->SetFont(SkinFont(kSkinSmallPoints));
            FitToText(label);
            // Right-aligned to its swatch: a 40-pixel-wide label before a swatch at x 100 moves to
            // x 56, one pixel lower than given.
            label->Move(places[i].at.x - kSwatchLabelGap - label->GetSize().x, places[i].labelAt.y + 1);
        }
        // Button i holds the colour of kSwatchColours[i]; CurrentSwatchColours reads them back by
        // the same index.
        m_swatches[i] = new MyColorButton(this, ID_CONFIG_FIRST_SWATCH + i, start[i].Red(), start[i].Green(),
                                          start[i].Blue(), m_swatchBitmap, places[i].at, wxSize(15, 15),
                                          wxBORDER_NONE, wxDefaultValidator, "");
        page.push_back(m_swatches[i]);
    }
    // Wide enough for the longest preset's name beside the drop-down's arrow.
    m_presetChoice = AddChoice(ID_CONFIG_PRESET, PresetItems(), wxPoint(140, 397), wxSize(130, 15),
                               colours.Cinputsel, page);

    // Created empty and filled with SetLabelText, which takes the text literally rather than
    // reading ampersands as mnemonics. Wrap then breaks it at 260 pixels before FitToText sizes
    // it.
    m_collectionNote = AddLabel(wxString(), wxPoint(30, 430), page);
    m_collectionNote->SetLabelText(
        "A collection folder holds sets, one sub-folder each. New sets go into the first folder of the "
        "Vexa Directory list; a folder that does not exist yet is made when you press OK.");
    m_collectionNote->Wrap(260);
    FitToText(m_collectionNote);
}

void MyConfigDialog::AddSizeControls(ImageKind kind, wxWindowID scaleId, wxWindowID widthId, wxWindowID heightId,
                                     int y)
{
    m_widthTexts[kind] = AddTextField(widthId, wxEmptyString, wxPoint(60, y), wxSize(40, 15), m_outputPage);
    m_heightTexts[kind] = AddTextField(heightId, wxEmptyString, wxPoint(110, y), wxSize(40, 15), m_outputPage);
    // Every scale drop-down shares the m_sizeNames list made in the constructor, with the empty
    // entry as item 0.
    m_scaleChoices[kind] = AddChoice(scaleId, m_sizeNames, wxPoint(165, y), wxSize(95, 15), kDropDownHoverColour,
                                     m_outputPage);
    // While the constructor runs the size handlers ignore these texts.
    m_widthTexts[kind]->SetValue(SizeFieldText(kind, false));
    m_heightTexts[kind]->SetValue(SizeFieldText(kind, true));
    m_scaleChoices[kind]->SetSelection(ScaleItemOf(m_kinds[kind].SizX));

    const std::vector<wxString> layouts = LayoutItems();
    // Two ids per kind, counted from the background's: the from drop-down takes the even offset,
    // and the to drop-down the id right after it.
    const wxWindowID layoutId = ID_CONFIG_BACKGROUND_LAYOUT_FROM + 2 * (kind - IMAGE_KIND_BACKGROUND);
    m_layoutFromChoices[kind] = AddChoice(layoutId, layouts, wxPoint(60, y + 17), wxSize(95, 15),
                                          kDropDownHoverColour, m_outputPage);
    m_layoutFromChoices[kind]->SetSelection(LayoutItemOf(m_kinds[kind].ProjFrom));
    // Always opens at "none", whatever the record holds.
    m_layoutToChoices[kind] = AddChoice(layoutId + 1, layouts, wxPoint(165, y + 17), wxSize(95, 15),
                                        kDropDownHoverColour, m_outputPage);
}

void MyConfigDialog::BuildOutputPage()
{
    std::vector<wxWindow*>& page = m_outputPage;
    // Captures by reference; each call creates one format drop-down with its id from the kind and
    // its selection from the record.
    auto addFormat = [&](ImageKind kind, const std::vector<wxString>& items, int y) {
        // The library's long format names fit in the smaller font.
        m_formatChoices[kind] = AddChoice(ID_CONFIG_ICON_FORMAT + kind, items, wxPoint(60, y), wxSize(210, 15),
                                          kDropDownHoverColour, page, kSkinSmallPoints);
        // The selection index is the record's Format, an index into the same list FormatItems
        // built.
        m_formatChoices[kind]->SetSelection(m_kinds[kind].Format);
    };

    AddLabel("Thumbnail:", wxPoint(30, 50), page);
    addFormat(IMAGE_KIND_ICON, m_iconFormats, 70);
    m_thumbnailWidth = AddTextField(ID_CONFIG_THUMBNAIL_SIZE, wxEmptyString, wxPoint(60, 87), wxSize(40, 15), page);
    // m_ready is still 0, so the text event this raises stores nothing.
    m_thumbnailWidth->SetValue(FormatCInt(m_kinds[IMAGE_KIND_ICON].SizX));
    m_thumbnailHeight = AddTextField(ID_CONFIG_THUMBNAIL_SIZE, wxEmptyString, wxPoint(110, 87), wxSize(40, 15),
                                     page);
    m_thumbnailHeight->SetValue(FormatCInt(m_kinds[IMAGE_KIND_ICON].SizY));

    AddLabel("Background:", wxPoint(30, 117), page);
    addFormat(IMAGE_KIND_BACKGROUND, m_backgroundFormats, 137);
    AddSizeControls(IMAGE_KIND_BACKGROUND, ID_CONFIG_BACKGROUND_SCALE, ID_CONFIG_BACKGROUND_WIDTH,
                    ID_CONFIG_BACKGROUND_HEIGHT, 154);
    const int toneIds[3] = {ID_CONFIG_TONE_FIRST, ID_CONFIG_TONE_SECOND, ID_CONFIG_TONE_GAMMA};
    // Four decimals fit these narrow fields only in the smaller font.
    for (int i = 0; i < 3; ++i)
    {
        // Three narrow fields side by side at x 165, 200 and 235, to the right of the tone
        // drop-down.
        m_toneTexts[i] = AddTextField(toneIds[i], wxEmptyString, wxPoint(165 + 35 * i, 188), wxSize(34, 15), page);
        m_toneTexts[i]->SetFont(SkinFont(kSkinSmallPoints));
    }
    m_toneChoice = AddChoice(ID_CONFIG_TONE_OPERATOR, ToneItems(), wxPoint(60, 188), wxSize(95, 15),
                             kDropDownHoverColour, page);
    m_toneChoice->SetSelection(m_kinds[IMAGE_KIND_BACKGROUND].ToneTMO);
    // Their handlers store what the four-decimal texts read back as: the copy holds the rounded values.
    const ImageKindSettings& background = m_kinds[IMAGE_KIND_BACKGROUND];
    m_toneTexts[0]->SetValue(FormatCFixed(background.Tone1Val, 4));
    m_toneTexts[1]->SetValue(FormatCFixed(background.Tone2Val, 4));
    m_toneTexts[2]->SetValue(FormatCFixed(background.ToneGVal, 4));

    AddLabel("Enviroment:", wxPoint(30, 218), page);
    addFormat(IMAGE_KIND_ENVIRONMENT, m_hdrFormats, 238);
    AddSizeControls(IMAGE_KIND_ENVIRONMENT, ID_CONFIG_ENVIRONMENT_SCALE, ID_CONFIG_ENVIRONMENT_WIDTH,
                    ID_CONFIG_ENVIRONMENT_HEIGHT, 255);
    AddLabel("Blur:", wxPoint(30, 289), page);
    m_blurText = AddTextField(ID_CONFIG_ENVIRONMENT_BLUR, wxEmptyString, wxPoint(110, 289), wxSize(100, 15), page);
    m_blurText->SetValue(FormatCFixed(m_kinds[IMAGE_KIND_ENVIRONMENT].Blur));

    AddLabel("Reflection:", wxPoint(30, 319), page);
    addFormat(IMAGE_KIND_REFLECTION, m_hdrFormats, 339);
    AddSizeControls(IMAGE_KIND_REFLECTION, ID_CONFIG_REFLECTION_SCALE, ID_CONFIG_REFLECTION_WIDTH,
                    ID_CONFIG_REFLECTION_HEIGHT, 356);
}

// Hiding first and showing second works in either direction, so both page switches share this
// method.
void MyConfigDialog::ShowPage(const std::vector<wxWindow*>& shown, const std::vector<wxWindow*>& hidden)
{
    for (wxWindow* window : hidden)
        window->Hide();
    for (wxWindow* window : shown)
        window->Show();
}

void MyConfigDialog::ShowGeneralPage()
{
    ShowPage(m_generalPage, m_outputPage);
}

void MyConfigDialog::ShowOutputPage()
{
    ShowPage(m_outputPage, m_generalPage);
}

SwatchColours MyConfigDialog::CurrentSwatchColours() const
{
    SwatchColours colours;
    // Reads what each swatch button holds now, after any preset or colour pick, not the skin.
    for (int i = 0; i < kSwatchCount; ++i)
        colours[i] = m_swatches[i]->m_colour;
    return colours;
}

ImageKind MyConfigDialog::KindOfSizeId(int id)
{
    switch (id)
    {
    case ID_CONFIG_BACKGROUND_SCALE:
    case ID_CONFIG_BACKGROUND_WIDTH:
    case ID_CONFIG_BACKGROUND_HEIGHT: return IMAGE_KIND_BACKGROUND;
    case ID_CONFIG_ENVIRONMENT_SCALE:
    case ID_CONFIG_ENVIRONMENT_WIDTH:
    case ID_CONFIG_ENVIRONMENT_HEIGHT: return IMAGE_KIND_ENVIRONMENT;
    // Any other id counts as reflection, so a new size control must be listed here to reach its
    // own record.
    default: return IMAGE_KIND_REFLECTION;
    }
}

void MyConfigDialog::OnPickPluginFolder(wxCommandEvent&)
{
    // The chooser starts from the copy's folder, not from the text field.
    const std::optional<wxString> folder = g_folderChooser(this, m_pluginFolder);
    // A cancelled or empty choice keeps the current folder.
    if (folder && !folder->empty())
        m_pluginFolder = *folder;
    // Also after a cancel: a path typed into the field gives way to the working copy.
    m_pluginFolderText->ChangeValue(m_pluginFolder);
}

void MyConfigDialog::OnClose(wxCommandEvent&)
{
    m_result = 0;
    // m_result stays 0, so the dialog reports no acceptance and nothing is committed.
    Close(true);
}

void MyConfigDialog::OnOk(wxCommandEvent&)
{
    // The offered folder is made only now, and only while the list still holds it.
    const std::vector<wxString>& rows = m_folderList->m_rows;
    if (!m_proposedCollection.empty() && std::find(rows.begin(), rows.end(), m_proposedCollection) != rows.end())
    {
        // An empty text means the folder was made; otherwise the text is the reason shown in the
        // message.
        const wxString problem = MakeFolderWithParents(m_proposedCollection);
        if (!problem.empty())
        {
            g_configMessage(this, "The collection folder " + m_proposedCollection + " could not be made: " +
                                      problem + ". Choose another folder in the Vexa Directory list.");
            // Returning here leaves the dialog open with m_result and the settings unchanged, so
            // the user can pick another folder.
            return;
        }
    }
    m_result = 1;
    // A path typed into the field counts only here, on OK; typing alone changes nothing in the
    // copy.
    m_pluginFolder = m_pluginFolderText->GetValue();
    // Writes the settings, skin colours, folders and index in one step, only after the folder
    // check above has passed.
    Commit(CurrentSwatchColours(), m_folderList->m_rows, AppSettings, g_skinColours, CollectionFolders,
           CollectionIndex);
    Close(true);
}

void MyConfigDialog::OnBrowserAtStartup(wxCommandEvent&)
{
    ToggleBrowserAtStartup();
    // The box shows the copy's value after the toggle, so box and copy cannot drift apart.
    m_browserAtStartupBox->m_state = m_browserAtStartup;
    m_browserAtStartupBox->Refresh();
}

void MyConfigDialog::OnFirstLightAsSun(wxCommandEvent&)
{
    ToggleFirstLightAsSun();
    m_firstLightAsSunBox->m_state = m_firstLightAsSun;
    m_firstLightAsSunBox->Refresh();
}

void MyConfigDialog::OnGeneralPage(wxCommandEvent&)
{
    ShowGeneralPage();
}

void MyConfigDialog::OnOutputPage(wxCommandEvent&)
{
    ShowOutputPage();
}

void MyConfigDialog::OnScaleChoice(wxCommandEvent& event)
{
    const ImageKind kind = KindOfSizeId(event.GetId());
    // The kind comes from the drop-down's id and the item from its m_selection; only a stored
    // choice empties the two size texts below.
    if (!ChooseScale(kind, m_scaleChoices[kind]->m_selection))
        return;
    // Empty texts store nothing, so SizY keeps its value.
    m_widthTexts[kind]->SetValue(wxEmptyString);
    m_heightTexts[kind]->SetValue(wxEmptyString);
}

void MyConfigDialog::OnFormatChoice(wxCommandEvent& event)
{
    // Example: the reflection drop-down's id minus ID_CONFIG_ICON_FORMAT is IMAGE_KIND_REFLECTION,
    // the record to change.
    const auto kind = static_cast<ImageKind>(event.GetId() - ID_CONFIG_ICON_FORMAT);
    SetFormat(kind, m_formatChoices[kind]->m_selection);
}

void MyConfigDialog::OnToneChoice(wxCommandEvent&)
{
    SetBackgroundToneOperator(m_toneChoice->m_selection);
}

void MyConfigDialog::OnColourPreset(wxCommandEvent&)
{
    // For "Current" the swatches go back to the skin as it stands, dropping swatch edits not yet
    // committed.
    const SwatchColours preset = PresetSwatchColours(m_presetChoice->m_selection, g_skinColours);
    for (int i = 0; i < kSwatchCount; ++i)
        m_swatches[i]->m_colour = preset[i];
    // Refreshes the whole dialog so every swatch repaints with its new colour.
    Refresh();
}

void MyConfigDialog::OnGammaText(wxCommandEvent&)
{
    SetGamma(m_gammaText->GetValue());
}

void MyConfigDialog::OnBackgroundToneText(wxCommandEvent& event)
{
    switch (event.GetId())
    {
    case ID_CONFIG_TONE_FIRST: SetBackgroundTone(ToneField::First, m_toneTexts[0]->GetValue()); break;
    case ID_CONFIG_TONE_SECOND: SetBackgroundTone(ToneField::Second, m_toneTexts[1]->GetValue()); break;
    // Any id other than the first two tone ids is taken as the gamma field.
    default: SetBackgroundTone(ToneField::Gamma, m_toneTexts[2]->GetValue()); break;
    }
}

void MyConfigDialog::OnThumbnailSizeText(wxCommandEvent&)
{
    // Both thumbnail fields carry this id; the first one always counts and the second follows it.
    const wxString text = m_thumbnailWidth->GetValue();
    // An empty width stores nothing and leaves the height field as it is.
    if (m_ready != 1 || text.empty())
        return;
    SetThumbnailSize(text);
    // ChangeValue raises no text event; the height field shares this id, so SetValue would call
    // this handler again.
    m_thumbnailHeight->ChangeValue(text);
}

void MyConfigDialog::OnSizeText(wxCommandEvent& event)
{
    if (m_ready != 1)
        return;
    const int id = event.GetId();
    const ImageKind kind = KindOfSizeId(id);
    // The height flag comes from the id alone; every other size id is a width.
    const bool height = id == ID_CONFIG_BACKGROUND_HEIGHT || id == ID_CONFIG_ENVIRONMENT_HEIGHT ||
                        id == ID_CONFIG_REFLECTION_HEIGHT;
    wxTextCtrl* field = height ? m_heightTexts[kind] : m_widthTexts[kind];
    // The text is read from the field the id names, so a width or height edit updates only its own
    // side.
    SetOutputSize(kind, height, field->GetValue());
}

void MyConfigDialog::OnLightsMaxText(wxCommandEvent&)
{
    SetLightsMax(m_lightsMaxText->GetValue());
}
