// The scrolled plate list of the plates page; it owns the set's plates with one thumbnail each, and announces
// every change of the list to the main window with commands queued on itself.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include <wx/bitmap.h>
#include <wx/scrolwin.h>

#include "document/PlateList.h"
#include "plates/PlateListRules.h"
#include "preview/PlateViewState.h"

class ApplyButton;
class GLCanvasPlate;
class MyCheckbox;
class MySlider;
class wxDC;
class wxKeyEvent;
class wxTextCtrl;
struct SkinBitmaps;
struct SkinColours;

inline constexpr int ID_PLATE_THUMB_TEXT = 4222;
inline constexpr int ID_PLATE_V_TEXT = 4223;
inline constexpr int ID_PLATE_U_TEXT = 4224;
inline constexpr int ID_PLATE_FILE_TEXT = 4226;
inline constexpr int ID_PLATE_COMMENT_TEXT = 4227;
inline constexpr int ID_PLATE_U_SLIDER = 4228;
inline constexpr int ID_PLATE_V_SLIDER = 4229;
inline constexpr int ID_PLATE_ROLL_SLIDER = 4230;
inline constexpr int ID_PLATE_HFOV_SLIDER = 4231;
inline constexpr int ID_PLATE_HFOV_TEXT = 4232;
inline constexpr int ID_PLATE_ROLL_TEXT = 4233;
inline constexpr int ID_PLATE_IMPORT_BUTTON = 4234;
inline constexpr int ID_PLATE_LOAD_THUMB = 4235;
inline constexpr int ID_PLATE_MULTI_SLIDER = 4236;
inline constexpr int ID_PLATE_GAMMA_SLIDER = 4237;
inline constexpr int ID_PLATE_MULTI_TEXT = 4238;
inline constexpr int ID_PLATE_GAMMA_TEXT = 4239;
inline constexpr int ID_PLATE_CAM_HEIGHT_TEXT = 4240;
inline constexpr int ID_PLATE_CAM_HEIGHT_SLIDER = 4241;
inline constexpr int ID_PLATE_REAL_HFOV_TEXT = 4242;
inline constexpr int ID_PLATE_REAL_HFOV_SLIDER = 4243;
inline constexpr int ID_PLATE_DISTANCE_TEXT = 4244;
inline constexpr int ID_PLATE_PREVIEW_TEXT = 4246;
inline constexpr int ID_PLATE_LOAD_PREVIEW = 4247;
inline constexpr int ID_PLATE_APPLY_MAPS_BOX = 4248;
inline constexpr int ID_PLATE_APPLY_PLATE_BOX = 4249;

// Asks for an image file with a dialog of the given title: the chosen path, or empty when the user cancelled.
using PlateFileChooser = std::function<wxString(wxWindow* parent, const wxString& title)>;

// The file dialog: "all files" matches every name, with or without a dot.
wxString ChoosePlateFileWithDialog(wxWindow* parent, const wxString& title);

class MyPlateCanvas : public wxScrolledWindow, public PlateList
{
public:
    // An empty list without a window, for creation by class name.
    MyPlateCanvas() = default;
    MyPlateCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style);
    ~MyPlateCanvas() override;

    // Stores the current plate's thumbnail name and loads its thumbnail from the image folder (an empty
    // thumbnail when that fails). Nothing happens while no plate is current.
    void LoadPlateThumb(const wxString& name);

    // Hides the text fields and file buttons; no plate is selected afterwards.
    void HideEditControls();
    // Hides also the sliders.
    void HideAllControls();
    // Hides every editor and places it on the first plate's row, filled with that plate's values.
    void LayoutPlateControls();
    // Makes the scrollable height that of the plates' rows and the add row.
    void UpdateVirtualSize();
    // Reads the thumbnails still to be read of the plates [first, end), side by side.
    void ReadThumbnails(int first, int end);
    // Gives the list and its editors the colours of a skin, as they take them when built.
    void ApplySkinColours(const SkinColours& colours);

    int m_relayoutPending = 1;  // 1: the next paint moves the editors to the selected plate's row
    int m_movingPlate = -1;     // the plate whose move icon is lit
    int m_editorLeft = 240;     // x of the editor column
    int m_editorWidth = 0;      // width of the editor column: the canvas width less 280
    std::vector<wxBitmap> m_thumbBitmaps;  // one per plate; an empty bitmap draws nothing
    // One per plate: 1 while the plate's thumbnail file is still to be read, which happens when its row first
    // comes into sight (a set read from a file); an empty bitmap given meanwhile is replaced then, any other kept.
    std::vector<char> m_thumbToRead;
    // The thumbnails read so far (an empty bitmap for a file that did not load) by the real path of their file,
    // shared by the plates that name one file in any spelling, until the list is emptied.
    std::map<wxString, wxBitmap> m_thumbCache;
    wxString m_imageFolder;     // where thumbnail names are looked up
    GLCanvasPlate* m_plateViewLink = nullptr;  // the plate view that mirrors the plates; not owned

    // The editors of the selected plate, children of the list.
    wxTextCtrl* m_fileText = nullptr;
    wxTextCtrl* m_thumbText = nullptr;
    wxTextCtrl* m_rollText = nullptr;
    wxTextCtrl* m_uText = nullptr;
    wxTextCtrl* m_vText = nullptr;
    wxTextCtrl* m_hfovText = nullptr;
    wxTextCtrl* m_realHfovText = nullptr;
    wxTextCtrl* m_camHeightText = nullptr;
    wxTextCtrl* m_multiText = nullptr;
    wxTextCtrl* m_gammaText = nullptr;
    wxTextCtrl* m_distanceText = nullptr;
    wxTextCtrl* m_commentText = nullptr;
    wxTextCtrl* m_previewText = nullptr;
    ApplyButton* m_importButton = nullptr;
    ApplyButton* m_loadThumbButton = nullptr;
    ApplyButton* m_loadPreviewButton = nullptr;
    MyCheckbox* m_applyToMapsBox = nullptr;
    MyCheckbox* m_applyToPlateBox = nullptr;
    MySlider* m_uSlider = nullptr;
    MySlider* m_camHeightSlider = nullptr;
    MySlider* m_vSlider = nullptr;
    MySlider* m_rollSlider = nullptr;
    MySlider* m_hfovSlider = nullptr;
    MySlider* m_realHfovSlider = nullptr;
    MySlider* m_multiSlider = nullptr;
    MySlider* m_gammaSlider = nullptr;

    // Answers the Load Thumb and Load Preview buttons; tests put their own answer here.
    PlateFileChooser m_chooseFile = ChoosePlateFileWithDialog;

    int m_labelWidth = 60;   // width of the number fields
    int m_rowHeight = 293;   // height of one plate's row

    // The row geometry of the members above, which the paint, the editors and the hit test all use.
    PlateRowGeometry Geometry() const { return {m_editorLeft, m_editorWidth, m_labelWidth}; }

protected:
    void PlatesAdded(int count) override;
    void PlateDeleted(int index) override;
    void PlatesCleared() override;
    void PlateTextSet() override;

private:
    struct EditorPlace
    {
        wxWindow* control;
        int x;
        int rowOffset;
    };

    // The thirteen text fields, the plate file field first.
    std::vector<wxWindow*> TextFields() const;
    // The shown text fields in the order of their rows, which Tab and Shift-Tab follow round.
    std::vector<wxWindow*> TabOrder() const;
    std::vector<wxWindow*> FileButtons() const;
    std::vector<MySlider*> Sliders() const;
    // Every editor with its place in a row, in the order the row selection fills them.
    std::vector<EditorPlace> EditorPlaces() const;
    // The editors are made once, hidden, and moved to the selected plate's row.
    void CreateEditors();
    void CreateFieldsAndButtons();
    // One slider per slider row, linked to its number field.
    void CreateSliders();
    // Hides the editors, keeps Tab among them and sends the fields' text to their handlers.
    void ConnectEditors();
    void PlaceInRow(wxWindow* control, int x, int row, int rowOffset);
    void FillEditor(wxWindow* control, int plate);
    void SelectPlate(int plate);
    // A number field's text into the selected plate; false when no plate is selected or the text is not a
    // number in full.
    bool StoreNumber(wxCommandEvent& event, std::vector<double>& values, double* stored);
    void ShowInView(void (PlateViewState::*setter)(int, double), double value);

    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnEditorKey(wxKeyEvent& event);
    // The name and number fields, each told apart by its id.
    void OnNameText(wxCommandEvent& event);
    void OnNumberText(wxCommandEvent& event);
    void OnImportButton(wxCommandEvent& event);
    void OnLoadThumb(wxCommandEvent& event);
    void OnLoadPreview(wxCommandEvent& event);
    void OnPlaceToggle(wxCommandEvent& event);
    void OnApplyToMapsButton(wxCommandEvent& event);
    void OnApplyToPlateButton(wxCommandEvent& event);
    void PassEventToParent(wxCommandEvent& event);

    wxDECLARE_DYNAMIC_CLASS(MyPlateCanvas);
    wxDECLARE_EVENT_TABLE();
};

// The labels of a plate's rows, top to bottom, one every 17 pixels from the row's offset 25.
inline constexpr int kPlateRowLabelCount = 15;
inline constexpr const char* kPlateRowLabels[kPlateRowLabelCount] = {
    "Filename", "Thumbnail",  "Preview",  "Comments", "Pos U", "Pos V",  "Roll",    "Horiz. FoV",
    "Real FoV", "Cam Height", "Multiply", "Gamma",    "Width", "Height", "Distance"};

// Draws the list (the rows and the "Add BGPlate" row) in list coordinates on a cleared surface; `width` is the
// client width. Names are drawn as they stand, cut to 20 characters. Only the rows that meet the band
// [visibleTop, visibleBottom) of list coordinates are drawn.
void DrawPlateList(wxDC& dc, const PlateList& plates, const std::vector<wxBitmap>& thumbs, int width,
                   int movingPlate, const SkinColours& colours, const SkinBitmaps& bitmaps,
                   const PlateRowGeometry& geometry = {}, int visibleTop = 0, int visibleBottom = 1 << 30);
