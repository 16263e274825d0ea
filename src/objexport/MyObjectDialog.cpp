/*
 * Shows the map as a dome in a GL preview shaped by four slider and field pairs, and writes that
 * dome as an OBJ file with its MTL into m_folder. Each pair drives one parameter of the canvas. A
 * released slider writes its value into the canvas and into its field, and the field's text
 * handler reads the shown text back into both canvas and slider. Export turns the name field's
 * text into the two file names and checks them against the set's own files. It asks before
 * replacing files that already stand, builds the mesh from the canvas's current parameters and
 * commits both files together. m_result tells the caller whether anything was written.
 */
#include "objexport/MyObjectDialog.h"

#include <wx/dcclient.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "controls/ClientFoot.h"
#include "controls/MessageBox.h"
#include "controls/ApplyButton.h"
#include "controls/DialogKeys.h"
#include "controls/WholeText.h"
#include "controls/MySlider.h"
#include "controls/ReplaceFilesBox.h"
#include "objexport/DomeObjectCore.h"
#include "platform/CNumbers.h"
#include "platform/ExportNames.h"
#include "platform/Paths.h"
#include "platform/SafeFile.h"
#include "preview/GLOBJCanvas.h"
#include "skin/Skin.h"
#include "skin/SkinFonts.h"

namespace {

// The slider and text ids differ, so the event table sends a slider's release and its field's
// edits to different handlers.
constexpr int ID_OBJECT_EXPORT = 604;
constexpr int ID_OBJECT_CANCEL = 605;
constexpr int ID_SLIDE_HORIZON_SLIDER = 606;
constexpr int ID_SLIDE_HORIZON_TEXT = 607;
constexpr int ID_BULGE_GROUND_SLIDER = 608;
constexpr int ID_BULGE_GROUND_TEXT = 609;
constexpr int ID_VIEW_HEIGHT_SLIDER = 610;
constexpr int ID_VIEW_HEIGHT_TEXT = 611;
constexpr int ID_OBJECT_NAME_TEXT = 612;
constexpr int ID_PERSP_SCALE_TEXT = 613;
constexpr int ID_PERSP_SCALE_SLIDER = 614;


}  // namespace

// The toolkit's own exit and OK ids lead to the same handlers as the drawn buttons. Each slider
// reports through a button event carrying its id, and all four number fields share one text
// handler.
wxBEGIN_EVENT_TABLE(MyObjectDialog, wxDialog)
    EVT_BUTTON(wxID_EXIT, MyObjectDialog::OnCancel)
    EVT_BUTTON(ID_OBJECT_CANCEL, MyObjectDialog::OnCancel)
    EVT_BUTTON(ID_OBJECT_EXPORT, MyObjectDialog::ExportMapAsObject)
    EVT_BUTTON(wxID_OK, MyObjectDialog::ExportMapAsObject)
    EVT_BUTTON(ID_SLIDE_HORIZON_SLIDER, MyObjectDialog::OnSlideHorizonSlider)
    EVT_BUTTON(ID_BULGE_GROUND_SLIDER, MyObjectDialog::OnBulgeGroundSlider)
    EVT_BUTTON(ID_VIEW_HEIGHT_SLIDER, MyObjectDialog::OnViewHeightSlider)
    EVT_BUTTON(ID_PERSP_SCALE_SLIDER, MyObjectDialog::OnPerspScaleSlider)
    EVT_TEXT(ID_SLIDE_HORIZON_TEXT, MyObjectDialog::OnParamText)
    EVT_TEXT(ID_BULGE_GROUND_TEXT, MyObjectDialog::OnParamText)
    EVT_TEXT(ID_VIEW_HEIGHT_TEXT, MyObjectDialog::OnParamText)
    EVT_TEXT(ID_PERSP_SCALE_TEXT, MyObjectDialog::OnParamText)
    EVT_TEXT(ID_OBJECT_NAME_TEXT, MyObjectDialog::OnNameText)
    EVT_PAINT(MyObjectDialog::OnPaint)
wxEND_EVENT_TABLE()

MyObjectDialog::MyObjectDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                               const wxSize& size, long style, const wxString& name)
    : wxDialog(parent, id, title, pos, size, style, name)
{
    SetBackgroundColour(g_skinColours.Cinputbg);
    // The bottom row sits in the corner box, measured from the client area (the caption's height is unknown).
    const wxSize client = GetClientSize();

    // Every handler below reads or writes this canvas's parameters, so it is made before any field
    // or slider that could raise an event.
    m_objectView = new GLOBJCanvas(this, wxID_ANY, wxPoint(20, 20), wxSize(500, 250), 0, "3DView");

    auto label = [this](const char* text, int x, int y) {
        auto* label = new wxStaticText(this, wxID_ANY, text, wxPoint(x, y));
        label->SetFont(SkinFont(kSkinLabelPoints));
        label->SetForegroundColour(g_skinColours.Cfg);
        label->SetBackgroundColour(g_skinColours.Cbg);
    };
    label("Slide Horizont", 30, 300);
    label("Bulge Ground", 30, 317);
    label("View Height", 530, 20);
    label("Persp Scale", 30, 334);

    // Every number field starts with the text "0.0" until a slider release or typing replaces it.
    auto field = [this](int id, int x, int y) {
        auto* field = new wxTextCtrl(this, id, "0.0", wxPoint(x, y), wxSize(50, 15), wxBORDER_NONE);
        field->SetFont(SkinFont(kSkinLabelPoints));
        field->SetForegroundColour(g_skinColours.Cinputfg);
        field->SetBackgroundColour(g_skinColours.Cinputbg);
        return field;
    };
    m_slideHorizonField = field(ID_SLIDE_HORIZON_TEXT, 120, 300);
    m_bulgeGroundField = field(ID_BULGE_GROUND_TEXT, 120, 317);
    m_perspScaleField = field(ID_PERSP_SCALE_TEXT, 120, 334);
    m_viewHeightField = field(ID_VIEW_HEIGHT_TEXT, 530, 37);

    // A slider starts at its minimum and keeps a pointer to the field it writes into when
    // released.
    auto slider = [this](int id, int x, int y, const wxSize& size, double minimum, double range, int style,
                         wxTextCtrl* linked) {
        auto* slider =
            new MySlider(this, id, wxNullBitmap, wxPoint(x, y), size, wxBORDER_NONE, wxDefaultValidator, "button");
        slider->SetBackgroundColour(g_skinColours.Cinputbg);
        slider->m_linkedText = linked;
        slider->m_min = minimum;
        slider->m_range = range;
        slider->m_style = style;
        slider->m_value = minimum;
        slider->SetBarColour(kSliderBarColour);
        return slider;
    };
    const wxSize wide(250, 15);
    // Before the main window has sized its sliders the object dialog still gets the same size.
    const wxSize narrow = SliderSize.x > 0 ? SliderSize : wxSize(138, 15);
    // Slide Horizon's minimum is 0.001, not zero, so its starting value is 0.001 while the field
    // still reads "0.0".
    m_slideHorizonSlider = slider(ID_SLIDE_HORIZON_SLIDER, 172, 300, wide, 0.001, 1.0, 0, m_slideHorizonField);
    m_bulgeGroundSlider = slider(ID_BULGE_GROUND_SLIDER, 172, 317, wide, 0.0, 1.0, 0, m_bulgeGroundField);
    // The bulge starts at zero on the slider, matching the canvas's m_bulgeGround, which the
    // constructor also sets to zero.
    m_bulgeGroundSlider->m_value = 0.0;
    // View Height is the only pair using the narrow size and style 1, the style the plate list
    // gives its marker rows.
    m_viewHeightSlider = slider(ID_VIEW_HEIGHT_SLIDER, 582, 37, narrow, 0.0, 15.0, 1, m_viewHeightField);
    m_perspScaleSlider = slider(ID_PERSP_SCALE_SLIDER, 172, 334, wide, 0.0, 1.0, 0, m_perspScaleField);

    // Enter in the name field stays there: it never exports.
    m_objectNameField = new wxTextCtrl(this, ID_OBJECT_NAME_TEXT, m_objectName, wxPoint(client.x - 450, client.y - 28),
                                       wxSize(300, 20), wxBORDER_NONE | wxTE_PROCESS_ENTER);
    m_objectNameField->SetFont(SkinFont(kSkinTitlePoints, wxFONTWEIGHT_BOLD));
    m_objectNameField->SetForegroundColour(g_skinColours.Cinputfg);
    m_objectNameField->SetBackgroundColour(g_skinColours.COk);
    KeepReturnIn(*m_objectNameField);
    TipWholeFieldText(*m_objectNameField);

    // Buttons are placed from the client area's right edge, 28 pixels above its bottom. A skin
    // bitmap that failed to load gives a button of size zero.
    auto button = [this, &client](int id, int fromRight, const wxBitmap& normal, const wxBitmap& hover) {
        const wxSize size = normal.IsOk() ? normal.GetSize() : wxSize(0, 0);
        auto* button = new ApplyButton(this, id, normal, hover, 0, wxPoint(client.x - fromRight, client.y - 28), size,
                                       wxBORDER_NONE, wxDefaultValidator, "");
        button->SetBackgroundColour(g_skinColours.COk);
        return button;
    };
    m_exportButton = button(ID_OBJECT_EXPORT, 40, g_skinBitmaps.butok, g_skinBitmaps.butok_mo);
    m_cancelButton = button(ID_OBJECT_CANCEL, 90, g_skinBitmaps.butcancel, g_skinBitmaps.butcancel_mo);
    // These three controls keep their distance to the bottom and right edge when the dialog is
    // resized.
    KeepToClientFoot(*this, {m_objectNameField, m_exportButton, m_cancelButton}, FootRule::MoveWithRight);
    // The buttons are drawn ones with ids of their own, which the toolkit's keys do not find.
    AnswerEscapeAndReturn(*this, ID_OBJECT_CANCEL, ID_OBJECT_EXPORT);

    // The canvas starts with no bulge, so the preview matches the bulge slider's zero.
    m_objectView->m_bulgeGround = 0.0;
    // The view draws at its first paint once on screen.
    m_objectView->Refresh(false);
}

void MyObjectDialog::OnCancel(wxCommandEvent&)
{
    // Cancel reports nothing written, even after an earlier export attempt failed.
    m_result = 0;
    Close(true);
}

void MyObjectDialog::SliderReleased(MySlider* slider, double& parameter, wxTextCtrl* field, size_t keep)
{
    parameter = slider->m_value;
    // SetValue, unlike ChangeValue, raises a text event, so OnParamText stores the cut text. For
    // example, 12.5 with keep 4 becomes "12.500000" cut to "12.5".
    field->SetValue(CutFieldText(slider->m_value, keep));
    m_objectView->Refresh(false);
}

void MyObjectDialog::OnSlideHorizonSlider(wxCommandEvent&)
{
    SliderReleased(m_slideHorizonSlider, m_objectView->m_slideHorizon, m_slideHorizonField, 8);
}

void MyObjectDialog::OnBulgeGroundSlider(wxCommandEvent&)
{
    SliderReleased(m_bulgeGroundSlider, m_objectView->m_bulgeGround, m_bulgeGroundField, 8);
}

void MyObjectDialog::OnViewHeightSlider(wxCommandEvent&)
{
    // Only four characters are kept here, so a height of 12.345 shows as "12.3", and 12.3 is what
    // the canvas keeps.
    SliderReleased(m_viewHeightSlider, m_objectView->m_viewHeight, m_viewHeightField, 4);
}

void MyObjectDialog::OnPerspScaleSlider(wxCommandEvent&)
{
    SliderReleased(m_perspScaleSlider, m_objectView->m_perspScale, m_perspScaleField, 8);
}

void MyObjectDialog::OnParamText(wxCommandEvent& event)
{
    // One table row per number field ties its id to the canvas parameter, slider and field it
    // updates, so one handler serves all four.
    struct Row
    {
        int id;
        double GLOBJCanvas::*parameter;
        MySlider* MyObjectDialog::*slider;
        wxTextCtrl* MyObjectDialog::*field;
    };
    static const Row kRows[] = {
        {ID_SLIDE_HORIZON_TEXT, &GLOBJCanvas::m_slideHorizon, &MyObjectDialog::m_slideHorizonSlider,
         &MyObjectDialog::m_slideHorizonField},
        {ID_BULGE_GROUND_TEXT, &GLOBJCanvas::m_bulgeGround, &MyObjectDialog::m_bulgeGroundSlider,
         &MyObjectDialog::m_bulgeGroundField},
        {ID_VIEW_HEIGHT_TEXT, &GLOBJCanvas::m_viewHeight, &MyObjectDialog::m_viewHeightSlider,
         &MyObjectDialog::m_viewHeightField},
        {ID_PERSP_SCALE_TEXT, &GLOBJCanvas::m_perspScale, &MyObjectDialog::m_perspScaleSlider,
         &MyObjectDialog::m_perspScaleField},
    };
    for (const Row& row : kRows)
    {
        if (row.id != event.GetId())
            continue;
        MySlider* slider = this->*row.slider;
        wxTextCtrl* field = this->*row.field;
        // The fields are made one after another: an early text event finds later controls not there yet.
        if (!slider || !field || !m_objectView)
            return;
        // A text that does not start with a finite number (still being typed) leaves everything as it was.
        const std::optional<double> value = ReadFieldNumber(field->GetValue());
        if (!value)
            return;
        // The typed value is stored as it stands, with no clamp to the slider's minimum and range.
        m_objectView->*row.parameter = *value;
        slider->m_value = *value;
        // The slider is repainted so its bar shows the typed value.
        slider->Refresh();
        m_objectView->Refresh(false);
        return;
    }
}

void MyObjectDialog::OnNameText(wxCommandEvent&)
{
    // The field pointer is null until the constructor's new returns, and a text event may arrive
    // before that.
    if (m_objectNameField)
    {
        m_objectName = m_objectNameField->GetValue();
        // The tip is renewed on every edit so it follows the current text.
        TipWholeFieldText(*m_objectNameField);
    }
}

void MyObjectDialog::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    // The corner box runs behind the name field and both buttons.
    DrawSkinnedDialogBackground(dc, dc.GetSize(), g_skinColours, 500);
}

void MyObjectDialog::ShowWriteFailure(const wxString& message)
{
    // A caller-supplied handler takes the message in place of the message box.
    if (m_showWriteFailure)
        m_showWriteFailure(message);
    else
        ShowMessageBox(this, message);
}

void MyObjectDialog::ExportMapAsObject(wxCommandEvent&)
{
    // Only the last path component of the typed name counts, so "maps/dome.obj" gives "dome.obj"
    // and "dome.mtl".
    const ObjectFileNames names = ObjectFileNamesFor(m_objectName);
    if (names.objectFile.empty())
    {
        ShowWriteFailure("The object needs a file name: type one into the name field.");
        return;
    }
    const wxString refusal = ObjectWriteRefusal(m_folder, names, m_setFiles);
    if (!refusal.empty())
    {
        ShowWriteFailure(refusal);
        return;
    }
    // When the user declines to replace files, the dialog stays open and m_result is left
    // unchanged.
    const std::vector<wxString> inTheWay = ObjectFilesInTheWay(m_folder, names);
    if (!inTheWay.empty() &&
        !g_askReplaceFiles(this, "Object Map", ReplaceFilesQuestion("Export Object", m_folder, inTheWay)))
        return;
    // The exported mesh takes its shape from the preview's current parameters, so the file matches
    // what is shown.
    const DomeMesh mesh = MakeDomeMesh(static_cast<int>(m_objectView->m_segments), m_objectView->m_slideHorizon,
                                       m_objectView->m_bulgeGround, m_objectView->m_perspScale);
    // Both files or neither: an OBJ whose materials are missing, or an old MTL beside a new OBJ, is no object.
    FileCommit commit;
    // The OBJ refers to its MTL by the MTL's file name alone, and the MTL names the map picture
    // relative to the same folder.
    commit.Add(InSetFolder(m_folder, names.objectFile), DomeObjText(mesh, names.mtlFile.utf8_string()));
    commit.Add(InSetFolder(m_folder, names.mtlFile), DomeMtlText(m_imageName.utf8_string()));
    const WriteResult written = commit.Commit();
    if (!written)
    {
        // After a failed commit the dialog stays open, so the user can change the name or folder
        // and try again.
        m_result = 0;
        ShowWriteFailure(written.message);
        return;
    }
    // The caller reads back the name actually written, which is the last path component, not the
    // text typed.
    m_objectName = names.objectFile;
    m_result = 1;
    Close(true);
}
