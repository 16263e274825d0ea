// The scrolled plate list of the plates page; it owns the set's plates with one thumbnail each, and announces
// every change of the list to the main window with commands queued on itself.
#pragma once

#include <vector>

#include <wx/bitmap.h>
#include <wx/scrolwin.h>

#include "plates/PlateList.h"

class ApplyButton;
class GLCanvasPlate;
class MyCheckbox;
class wxTextCtrl;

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

    int m_relayoutPending = 1;  // 1: the next paint moves the editors to the selected plate's row
    int m_movingPlate = -1;     // the plate whose move icon is lit
    int m_editorLeft = 240;     // x of the editor column
    int m_editorWidth = 0;      // width of the editor column: the canvas width less 280
    std::vector<wxBitmap> m_thumbBitmaps;  // one per plate; an empty bitmap draws nothing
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

    int m_labelWidth = 60;   // width of the number fields
    int m_rowHeight = 293;   // height of one plate's row

protected:
    void PlateAdded() override;
    void PlateDeleted(int index) override;
    void PlatesCleared() override;
    void PlateTextSet() override;

private:
    // The thirteen text fields, the plate file field first.
    std::vector<wxWindow*> TextFields() const;
    void QueueCommand(int id);

    wxDECLARE_DYNAMIC_CLASS(MyPlateCanvas);
};
