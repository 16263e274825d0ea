// The scrolled light list beside the main window; it owns the set's lights. One panel per light shows its
// values; six text fields float over the panel under the pointer and edit that light. A click on the "Add Light"
// row adds a light, the boxes of a panel delete the light, start or stop placing it on the panorama, or open
// the colour dialog. Changes reach the main window as commands queued on the list itself.
#pragma once

#include <array>
#include <vector>

#include <wx/scrolwin.h>

#include "controls/MyColorButton.h"
#include "document/LightList.h"
#include "lights/LightListRules.h"
#include "lights/MarkerList.h"

class MyBigFrame;
class wxDC;
class wxTextCtrl;
struct SkinBitmaps;
struct SkinColours;

inline constexpr int ID_LIGHT_COLOR_TEXT = 4222;
inline constexpr int ID_LIGHT_V_TEXT = 4223;
inline constexpr int ID_LIGHT_U_TEXT = 4224;
inline constexpr int ID_LIGHT_MULTI_TEXT = 4225;
inline constexpr int ID_LIGHT_NAME_TEXT = 4226;
inline constexpr int ID_LIGHT_COMMENT_TEXT = 4227;

class MyLightCanvas : public wxScrolledWindow, public LightList
{
public:
    // An empty list without a window, for creation by class name.
    MyLightCanvas() = default;
    MyLightCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style);
    ~MyLightCanvas() override;

    // Hides the six editors; no light is selected afterwards.
    void HideEditControls();

    int m_relayoutEditors = 1;  // 1: the next paint moves the editors to the selected light's panel
    int m_editWidth = kLightEditWidth;
    MyBigFrame* m_markerView = nullptr;  // the preview whose dots mirror the lights; not owned

    wxTextCtrl* m_nameEdit = nullptr;
    wxTextCtrl* m_colorEdit = nullptr;
    wxTextCtrl* m_multiEdit = nullptr;
    wxTextCtrl* m_uEdit = nullptr;
    wxTextCtrl* m_vEdit = nullptr;
    wxTextCtrl* m_commentEdit = nullptr;

    // Asks for the selected light's new colour when its swatch is clicked (the colour dialog; tests answer it).
    ColourChooser m_chooseColour;

protected:
    void LightCountChanged() override;

private:
    std::array<wxTextCtrl*, kLightEditorCount> Editors() const;
    void SelectLight(int row);
    void MoveEditors(int row);
    void ChooseSelectedColour();
    // A u or v field's number into the selected light and its dot, which is then shown again.
    void StorePosition(const wxString& text, std::vector<double>& positions,
                       std::vector<double> MarkerList::*markerPositions);

    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnNameText(wxCommandEvent& event);
    void OnCommentText(wxCommandEvent& event);
    void OnColorText(wxCommandEvent& event);
    void OnMultiText(wxCommandEvent& event);
    void OnUText(wxCommandEvent& event);
    void OnVText(wxCommandEvent& event);
    void OnPlaceToggle(wxCommandEvent& event);
    void PassEventToParent(wxCommandEvent& event);

    wxDECLARE_DYNAMIC_CLASS(MyLightCanvas);
    wxDECLARE_EVENT_TABLE();
};

// Draws the list (the panels and the "Add Light" row) in list coordinates; the caller clears the surface and
// sets the scroll origin. Names and comments are drawn as they stand. Only the panels that meet the band
// [visibleTop, visibleBottom) of list coordinates are drawn.
void DrawLightList(wxDC& dc, const LightList& lights, const SkinColours& colours, const SkinBitmaps& bitmaps,
                   int editWidth = kLightEditWidth, int visibleTop = 0, int visibleBottom = 1 << 30);
