// What the settings dialog edits: a copy of the settings that reaches the process-wide values only when the user
// accepts. The dialog turns its controls' events into the calls below and reads the texts its fields start with
// from here.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include <wx/colour.h>
#include <wx/string.h>

#include "imaging/ImageFile.h"
#include "platform/CNumbers.h"
#include "settings/Settings.h"
#include "skin/Skin.h"

// The scale drop-downs: item 0 is the empty entry, item 1 - SizX a size choice (1 "full" ... 11 "256x128").
inline constexpr int kScaleItemCount = kSizeChoiceCount + 1;
std::vector<wxString> ScaleItems();
// The item that shows a SizX: its size choice, or the empty entry for a pixel width or a code no item shows.
int ScaleItemOf(int sizX);

// The layout drop-downs show "none" and the first four layouts; item i stands for layout i - 1.
inline constexpr int kLayoutItemCount = 5;
std::vector<wxString> LayoutItems();
// The item of a layout code, or "none" (0) for a code no item shows.
int LayoutItemOf(int layout);

// The colour presets' names, in drop-down order.
inline constexpr int kPresetCount = 4;
extern const char* const kPresetNames[kPresetCount];

// The eleven swatches, in the order of their ids (337 to 347), and the skin colour each one edits.
inline constexpr int kSwatchCount = 11;
extern wxColour SkinColours::* const kSwatchColours[kSwatchCount];
using SwatchColours = std::array<wxColour, kSwatchCount>;
SwatchColours SwatchColoursOf(const SkinColours& colours);
// What a preset puts into the swatches: "Current" (0) the current skin; 1 "Tessaro new", 2 "Tessaro old",
// 3 "Tessaro bright" fixed colours. Any other choice counts as "Current".
SwatchColours PresetSwatchColours(int preset, const SkinColours& current);

// The format names each output offers; a record's Format is the index in its list.
std::vector<const char*> FormatNamesOf(ImageKind kind);

// The background tone fields, in the order of the tone operator's parameters.
enum class ToneField
{
    First,   // Tone1Val
    Second,  // Tone2Val
    Gamma,   // ToneGVal
};

struct ConfigWorkingCopy
{
    wxString m_pluginFolder;
    int m_result = 0;  // 1 once the user accepted
    unsigned char m_browserAtStartup = 0;
    int m_firstLightAsSun = 0;
    double m_gamma = 0.0;
    std::array<ImageKindSettings, IMAGE_KIND_COUNT> m_kinds{};

    void TakeFrom(const AppSettingsBlock& settings, const wxString& pluginFolder);

    // The texts of the size fields of a record: its width and height when SizX is a pixel width, else empty.
    wxString SizeFieldText(ImageKind kind, bool height) const;

    // Field and drop-down changes. A text that does not start with a number changes nothing; so does an empty
    // one.
    void SetLightsMax(const wxString& text);
    void SetGamma(const wxString& text);
    void SetBackgroundTone(ToneField field, const wxString& text);
    // The thumbnail is square: both sides take the number.
    void SetThumbnailSize(const wxString& text);
    void SetOutputSize(ImageKind kind, bool height, const wxString& text);
    void SetFormat(ImageKind kind, int item);
    void SetBackgroundToneOperator(int item);
    // A scale item stores its size choice and tells the caller to empty the record's size fields. The empty
    // entry stands for no choice and changes nothing (false), so a pixel width typed earlier is kept.
    bool ChooseScale(ImageKind kind, int item);
    void ToggleBrowserAtStartup();
    void ToggleFirstLightAsSun();

    // OK: the copy goes into the settings, the swatches into the skin and the folder rows into the collection
    // folders, all but the empty or blank ones. Every record gets the icon record's SunMax. `collectionIndex`
    // (the collection new sets go into, an entry of `folders` before the call) follows its folder to where that
    // folder now stands; when the folder is no longer listed it stays in the list, on the last entry at most.
    void Commit(const SwatchColours& swatches, const std::vector<wxString>& folderRows, AppSettingsBlock& settings,
                SkinColours& colours, std::vector<wxString>& folders, int& collectionIndex) const;
};
