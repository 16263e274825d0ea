// The "Import Plate" dialog: shows one photograph fitted into 500 x 250 with its square thumbnail, proposes the
// field of view from its metadata and a distance, and on OK writes the thumbnail and the letterboxed preview into
// the set folder and copies the photograph there when it lies elsewhere. The caller sets m_setFolder and
// m_platePath, calls ChoosePlateFile, shows the dialog modally and reads the results (m_done first).
#pragma once

#include <wx/bitmap.h>
#include <wx/dialog.h>
#include <wx/image.h>

#include "platform/FreeImageHandle.h"

class ApplyButton;
class MyCheckbox;
class MyPopup;
class MySlider;
class MyThumbFrame;
class wxBitmapButton;
class wxStaticText;
class wxTextCtrl;

// The toolkit takes window ids below 32767 only, so the dialog's ids sit in 25291 .. 25302.
inline constexpr int ID_PLATE_IMPORT_THUMB_CHECK = 25291;
inline constexpr int ID_PLATE_IMPORT_SIZE = 25292;
// The close button and the thumbnail name field share this id; one sends clicks, the other text changes.
inline constexpr int ID_PLATE_IMPORT_CLOSE = 25293;
inline constexpr int ID_PLATE_IMPORT_THUMB_NAME = 25293;
inline constexpr int ID_PLATE_IMPORT_THUMB_VIEW = 25295;
inline constexpr int ID_PLATE_IMPORT_THUMB_FORMAT = 25296;
inline constexpr int ID_PLATE_IMPORT_FOV = 25297;
inline constexpr int ID_PLATE_IMPORT_FOV_SLIDER = 25298;
inline constexpr int ID_PLATE_IMPORT_DISTANCE = 25299;
inline constexpr int ID_PLATE_IMPORT_PREVIEW_CHECK = 25300;
inline constexpr int ID_PLATE_IMPORT_PREVIEW_FORMAT = 25301;
inline constexpr int ID_PLATE_IMPORT_PREVIEW_NAME = 25302;

class MyPlateImportDialog : public wxDialog
{
public:
    MyPlateImportDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                        const wxSize& size, long style, const wxString& name);
    ~MyPlateImportDialog() override;

    // Loads m_platePath and proposes the companion names; m_loadResult (1 loaded, -1 not).
    int ChoosePlateFile();
    // Loads the plate: size, field of view and distance from its metadata, the fitted preview. 1 or -1.
    int LoadPlate();
    // Writes the 600 x 300 preview picture into the set folder under the typed name or, when another file holds
    // it, the first free one; false (with the reason in m_writeFailures) when nothing was written.
    // m_previewName takes the written file's name only after the write.
    bool MakePlatePreview();
    // Rebuilds the square thumbnail while the point picked on the thumbnail view lies on the plate, and moves the
    // view's selection square there.
    void UpdateThumbnail();
    // Writes the square thumbnail into the set folder; as MakePlatePreview for m_thumbName.
    bool SavePlateThumb();
    // Puts the photograph into the set folder, unless it lies there under a name the set file can hold: under
    // its own name made safe, or the first free one; m_plateName takes the name. False (with the reason in
    // m_writeFailures) when it could not.
    bool PlacePhotograph();

    wxString m_formatNames[4];  // the drop-downs' items: 0 JPEG, 1 PNG, 2 TARGA, 3 TIFF
    int m_thumbFormat = 0;
    int m_previewFormat = 0;
    int m_makeThumb = 1;    // 1 while "Generate Thumb" is ticked
    int m_makePreview = 1;  // 1 while "Generate Preview" is ticked
    int m_selectionSize = 128;  // the "Size" field: side of the selection square, in plate pixels
    wxString m_thumbName;
    wxString m_previewName;
    int m_loadResult = 0;  // 1 loaded, -1 failed, 0 not tried
    wxString m_loadFailure;  // why the photograph did not load, naming it, for the user
    int m_imageWidth = 0;  // the whole photograph's size, upright
    int m_imageHeight = 0;
    double m_fieldOfView = 18.0;  // degrees
    double m_distance = 0.0;
    int m_done = 0;  // 1 when OK ended the dialog
    wxString m_setFolder;  // where everything is written; set by the caller
    wxString m_platePath;  // the photograph; set by the caller
    wxString m_plateName;  // after OK: the photograph's name in the set folder
    // What OK could not write, one sentence each, for the caller to tell the user once.
    wxString m_writeFailures;

    FreeImagePtr m_plateImage;   // the plate as float RGB, upright, at the scale it was decoded
    FreeImagePtr m_squareThumb;  // 128 x 128, 32 bits per pixel
    wxImage m_previewImage;      // the plate fitted into 500 x 250
    wxBitmap m_previewBitmap;
    wxBitmap m_thumbBitmap;      // the square thumbnail on screen

    ApplyButton* m_okButton = nullptr;
    ApplyButton* m_closeButton = nullptr;
    MyThumbFrame* m_thumbView = nullptr;       // the fitted plate with the selection square a click moves
    wxBitmapButton* m_thumbPicture = nullptr;  // shows the square thumbnail
    MyCheckbox* m_thumbCheck = nullptr;
    wxTextCtrl* m_thumbNameField = nullptr;
    MyPopup* m_thumbFormatPopup = nullptr;
    wxTextCtrl* m_sizeField = nullptr;
    MyCheckbox* m_previewCheck = nullptr;
    wxTextCtrl* m_previewNameField = nullptr;
    MyPopup* m_previewFormatPopup = nullptr;
    wxTextCtrl* m_fovField = nullptr;
    MySlider* m_fovSlider = nullptr;
    wxTextCtrl* m_distanceField = nullptr;

private:
    wxStaticText* AddLabel(const wxString& text, const wxPoint& pos, const wxSize& size = wxDefaultSize);
    wxTextCtrl* AddField(wxWindowID id, const wxString& value, const wxPoint& pos, const wxSize& size,
                         long extraStyle = 0);
    MyCheckbox* AddCheckbox(wxWindowID id, const wxString& caption, int state, const wxPoint& pos);
    MyPopup* AddFormatPopup(wxWindowID id, int selection, const wxPoint& pos);
    void AddFailure(const wxString& message);
    // Encodes a companion picture and places it in the set folder under the typed name's free form; `what`
    // names it in a failure. `written` takes the name only when the file is there.
    bool WriteCompanion(FIBITMAP* picture, const wxString& typed, int formatIndex, const wxString& what,
                        wxString& written);
    void ReleaseImages();

    void OnClose(wxCommandEvent& event);
    void OnThumbFormat(wxCommandEvent& event);
    void OnPreviewFormat(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnThumbToggle(wxCommandEvent& event);
    void OnPreviewToggle(wxCommandEvent& event);
    void OnThumbViewClick(wxCommandEvent& event);
    void OnSizeText(wxCommandEvent& event);
    void OnThumbNameText(wxCommandEvent& event);
    void OnPreviewNameText(wxCommandEvent& event);
    void OnFovSlider(wxCommandEvent& event);
    void OnFovText(wxCommandEvent& event);
    void OnDistanceText(wxCommandEvent& event);

    wxDECLARE_EVENT_TABLE();
};
