#include "plates/MyPlateCanvas.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include <wx/dcbuffer.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "skin/Skin.h"
#include "skin/SkinFonts.h"
#include "controls/ApplyButton.h"
#include "controls/CanvasDrawing.h"
#include "controls/EventPassing.h"
#include "controls/MyCheckbox.h"
#include "controls/MySlider.h"
#include "platform/CNumbers.h"
#include "platform/Paths.h"
#include "controls/DrawnControlRules.h"
#include "plates/PlateListRules.h"
#include "skin/PlateThumbnail.h"
#include "preview/GLCanvasPlate.h"
#include "skin/MainWindowIds.h"

wxIMPLEMENT_DYNAMIC_CLASS(MyPlateCanvas, wxScrolledWindow);

wxBEGIN_EVENT_TABLE(MyPlateCanvas, wxScrolledWindow)
    EVT_PAINT(MyPlateCanvas::OnPaint)
    EVT_ERASE_BACKGROUND(MyPlateCanvas::OnEraseBackground)
    EVT_SIZE(MyPlateCanvas::OnSize)
    EVT_MOUSE_EVENTS(MyPlateCanvas::OnMouse)
    EVT_TEXT(ID_PLATE_THUMB_TEXT, MyPlateCanvas::OnThumbText)
    EVT_TEXT(ID_PLATE_FILE_TEXT, MyPlateCanvas::OnFileText)
    EVT_TEXT(ID_PLATE_PREVIEW_TEXT, MyPlateCanvas::OnPreviewText)
    EVT_TEXT(ID_PLATE_COMMENT_TEXT, MyPlateCanvas::OnCommentText)
    EVT_TEXT(ID_PLATE_HFOV_TEXT, MyPlateCanvas::OnHfovText)
    EVT_TEXT(ID_PLATE_ROLL_TEXT, MyPlateCanvas::OnRollText)
    EVT_TEXT(ID_PLATE_U_TEXT, MyPlateCanvas::OnUText)
    EVT_TEXT(ID_PLATE_V_TEXT, MyPlateCanvas::OnVText)
    EVT_TEXT(ID_PLATE_REAL_HFOV_TEXT, MyPlateCanvas::OnRealHfovText)
    EVT_TEXT(ID_PLATE_CAM_HEIGHT_TEXT, MyPlateCanvas::OnCamHeightText)
    EVT_TEXT(ID_PLATE_MULTI_TEXT, MyPlateCanvas::OnMultiText)
    EVT_TEXT(ID_PLATE_GAMMA_TEXT, MyPlateCanvas::OnGammaText)
    EVT_TEXT(ID_PLATE_DISTANCE_TEXT, MyPlateCanvas::OnDistanceText)
    EVT_BUTTON(ID_PLATE_IMPORT_BUTTON, MyPlateCanvas::OnImportButton)
    EVT_BUTTON(ID_PLATE_LOAD_THUMB, MyPlateCanvas::OnLoadThumb)
    EVT_BUTTON(ID_PLATE_LOAD_PREVIEW, MyPlateCanvas::OnLoadPreview)
    EVT_BUTTON(ID_SUN_PLACE, MyPlateCanvas::OnPlaceToggle)
    EVT_BUTTON(ID_LIGHTS_CHANGED, MyPlateCanvas::PassEventToParent)
    EVT_BUTTON(ID_PLATE_APPLY_MAPS_BOX, MyPlateCanvas::OnApplyToMapsButton)
    EVT_BUTTON(ID_PLATE_APPLY_PLATE_BOX, MyPlateCanvas::OnApplyToPlateButton)
wxEND_EVENT_TABLE()

namespace {

constexpr int kThumbnailSide = 128;
constexpr int kAddRowWidth = 174;

// Numbers such as "-179.500000" fill a number field to its edge in the list font.
const wxFont& NumberFont()
{
    return SmallListFont();
}

void Box(wxDC& dc, const wxColour& colour, int x, int y, int width, int height)
{
    dc.SetPen(wxPen(colour, 1));
    dc.SetBrush(wxBrush(colour));
    dc.DrawRectangle(x, y, width, height);
}

void Value(wxDC& dc, const wxString& text, int x, int y, const SkinColours& colours)
{
    if (text.empty())
        return;
    dc.SetTextForeground(colours.Cinputfg);
    dc.DrawText(text, x, y);
}

void HideAll(const std::vector<wxWindow*>& windows)
{
    for (wxWindow* window : windows)
        if (window)
            window->Hide();
}

}  // namespace

MyPlateCanvas::MyPlateCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : m_editorWidth(size.x - 280)
{
    // The paint covers the whole surface itself, so there is nothing to erase first.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Create(parent, id, pos, size, style, "test canvas");
    SetScrollRate(10, 10);
    SetBackgroundColour(g_skinColours.Cbg);
    CreateEditors();
    UpdateVirtualSize();
}

void MyPlateCanvas::CreateEditors()
{
    auto text = [this](int id, int width) {
        auto* field = new wxTextCtrl(this, id, "", wxDefaultPosition, wxSize(width, 15),
                                     wxBORDER_NONE | wxTE_PROCESS_ENTER, wxDefaultValidator, "text");
        field->SetForegroundColour(g_skinColours.Cinputfg);
        field->SetBackgroundColour(g_skinColours.Cinputbg);
        field->SetFont(ListFont());
        return field;
    };
    auto number = [&](int id) {
        wxTextCtrl* field = text(id, m_labelWidth);
        field->SetFont(NumberFont());
        return field;
    };
    auto fileButton = [this](int id) {
        auto* button = new ApplyButton(this, id, g_skinBitmaps.filebutton, g_skinBitmaps.filebutton_mo, 0,
                                       wxDefaultPosition, wxSize(15, 15), wxBORDER_NONE);
        button->SetForegroundColour(g_skinColours.Cinputfg);
        button->SetBackgroundColour(g_skinColours.Cinputbg);
        return button;
    };
    auto setButton = [this](int id, const wxString& label) {
        auto* box = new MyCheckbox(this, id, wxBitmap(), label, wxDefaultPosition, wxSize(100, -1),
                                   wxBORDER_NONE | wxALIGN_LEFT, wxDefaultValidator, "button");
        box->m_style = 2;
        box->m_state = 0;
        box->SetForegroundColour(g_skinColours.Cinputfg);
        box->SetBackgroundColour(g_skinColours.Cinputbg);
        return box;
    };
    const PlateRowGeometry geometry = Geometry();
    const int fileWidth = geometry.NameWidth();
    m_fileText = text(ID_PLATE_FILE_TEXT, fileWidth);
    m_importButton = fileButton(ID_PLATE_IMPORT_BUTTON);
    m_thumbText = text(ID_PLATE_THUMB_TEXT, fileWidth);
    m_loadThumbButton = fileButton(ID_PLATE_LOAD_THUMB);
    m_previewText = text(ID_PLATE_PREVIEW_TEXT, fileWidth);
    m_loadPreviewButton = fileButton(ID_PLATE_LOAD_PREVIEW);
    m_commentText = text(ID_PLATE_COMMENT_TEXT, m_editorWidth);
    m_uText = number(ID_PLATE_U_TEXT);
    m_vText = number(ID_PLATE_V_TEXT);
    m_rollText = number(ID_PLATE_ROLL_TEXT);
    m_hfovText = number(ID_PLATE_HFOV_TEXT);
    m_realHfovText = number(ID_PLATE_REAL_HFOV_TEXT);
    m_applyToMapsBox = setButton(ID_PLATE_APPLY_MAPS_BOX, "Apply to Maps");
    m_applyToPlateBox = setButton(ID_PLATE_APPLY_PLATE_BOX, "Apply to Plate");
    m_camHeightText = number(ID_PLATE_CAM_HEIGHT_TEXT);
    m_multiText = number(ID_PLATE_MULTI_TEXT);
    m_gammaText = number(ID_PLATE_GAMMA_TEXT);
    m_distanceText = number(ID_PLATE_DISTANCE_TEXT);

    // In the order of the slider rows, whose ranges also scale the bars the paint draws.
    const std::pair<int, wxTextCtrl*> sliders[kPlateSliderRowCount] = {
        {ID_PLATE_U_SLIDER, m_uText},
        {ID_PLATE_V_SLIDER, m_vText},
        {ID_PLATE_ROLL_SLIDER, m_rollText},
        {ID_PLATE_HFOV_SLIDER, m_hfovText},
        {ID_PLATE_REAL_HFOV_SLIDER, m_realHfovText},
        {ID_PLATE_CAM_HEIGHT_SLIDER, m_camHeightText},
        {ID_PLATE_MULTI_SLIDER, m_multiText},
        {ID_PLATE_GAMMA_SLIDER, m_gammaText},
    };
    MySlider** const made[kPlateSliderRowCount] = {&m_uSlider,    &m_vSlider,        &m_rollSlider,
                                                   &m_hfovSlider, &m_realHfovSlider, &m_camHeightSlider,
                                                   &m_multiSlider, &m_gammaSlider};
    for (int i = 0; i < kPlateSliderRowCount; ++i)
    {
        const PlateSliderRow& row = kPlateSliderRows[i];
        auto* slider = new MySlider(this, sliders[i].first, wxBitmap(), wxDefaultPosition,
                                    wxSize(geometry.SliderWidth(), 15), wxBORDER_NONE, wxDefaultValidator, "button");
        slider->SetBackgroundColour(g_skinColours.Cinputbg);
        slider->SetBarColour(kSliderBarColour);
        slider->m_linkedText = sliders[i].second;
        slider->m_min = row.minimum;
        slider->m_range = row.range;
        slider->m_style = row.marker ? 1 : 0;
        *made[i] = slider;
    }

    for (const EditorPlace& place : EditorPlaces())
    {
        place.control->Hide();
        if (wxDynamicCast(place.control, wxTextCtrl))
            place.control->Bind(wxEVT_KEY_DOWN, &MyPlateCanvas::OnEditorKey, this);
    }
}

std::vector<wxWindow*> MyPlateCanvas::FileButtons() const
{
    return {m_importButton, m_loadThumbButton, m_loadPreviewButton};
}

std::vector<MySlider*> MyPlateCanvas::Sliders() const
{
    return {m_uSlider,        m_vSlider,         m_rollSlider,  m_hfovSlider,
            m_realHfovSlider, m_camHeightSlider, m_multiSlider, m_gammaSlider};
}

std::vector<MyPlateCanvas::EditorPlace> MyPlateCanvas::EditorPlaces() const
{
    const PlateRowGeometry geometry = Geometry();
    const int left = geometry.editorLeft;
    const int button = geometry.ButtonX();
    const int slider = geometry.SliderX();
    return {{m_fileText, left, 25},          {m_importButton, button, 25},
            {m_thumbText, left, 42},         {m_loadThumbButton, button, 42},
            {m_previewText, left, 59},       {m_loadPreviewButton, button, 59},
            {m_commentText, left, 76},       {m_uText, left, 93},
            {m_uSlider, slider, 93},         {m_vText, left, 110},
            {m_vSlider, slider, 110},        {m_rollText, left, 127},
            {m_rollSlider, slider, 127},     {m_hfovText, left, 144},
            {m_hfovSlider, slider, 144},     {m_realHfovText, left, 161},
            {m_realHfovSlider, slider, 161}, {m_applyToMapsBox, 20, 161},
            {m_applyToPlateBox, 20, 183},    {m_camHeightText, left, 178},
            {m_camHeightSlider, slider, 178}, {m_multiText, left, 195},
            {m_multiSlider, slider, 195},    {m_gammaText, left, 212},
            {m_gammaSlider, slider, 212},    {m_distanceText, left, 263}};
}

void MyPlateCanvas::PlaceInRow(wxWindow* control, int x, int row, int rowOffset)
{
    control->Move(CalcScrolledPosition(wxPoint(x, row * m_rowHeight + rowOffset)));
}

// Text goes in without a text event, so filling never changes a plate.
void MyPlateCanvas::FillEditor(wxWindow* control, int plate)
{
    const auto i = static_cast<size_t>(plate);
    const std::pair<wxTextCtrl*, const std::vector<wxString>*> names[] = {
        {m_fileText, &plateFile}, {m_thumbText, &plateThumb}, {m_previewText, &platePreview},
        {m_commentText, &plateComment}};
    for (const auto& name : names)
        if (control == name.first)
            name.first->ChangeValue((*name.second)[i]);
    const std::tuple<wxTextCtrl*, MySlider*, const std::vector<double>*> numbers[] = {
        {m_uText, m_uSlider, &plateU},
        {m_vText, m_vSlider, &plateV},
        {m_rollText, m_rollSlider, &plateRoll},
        {m_hfovText, m_hfovSlider, &plateHfov},
        {m_realHfovText, m_realHfovSlider, &plateRealHfov},
        {m_camHeightText, m_camHeightSlider, &plateCamHeight},
        {m_multiText, m_multiSlider, &plateMulti},
        {m_gammaText, m_gammaSlider, &plateGamma},
        {m_distanceText, nullptr, &plateDistance}};
    for (const auto& number : numbers)
    {
        const double value = (*std::get<2>(number))[i];
        if (control == std::get<0>(number))
            std::get<0>(number)->ChangeValue(FormatCFixed(value));
        if (std::get<1>(number) && control == std::get<1>(number))
        {
            std::get<1>(number)->m_value = value;
            std::get<1>(number)->Refresh();
        }
    }
}

void MyPlateCanvas::SelectPlate(int plate)
{
    for (const EditorPlace& place : EditorPlaces())
    {
        place.control->Hide();
        PlaceInRow(place.control, place.x, plate, place.rowOffset);
        if (place.control == m_distanceText)
            m_selectedPlate = plate;
        FillEditor(place.control, plate);
        place.control->Show();
    }
}

void MyPlateCanvas::HideEditControls()
{
    HideAll(TextFields());
    HideAll(FileButtons());
    m_selectedPlate = -1;
    Refresh();
}

void MyPlateCanvas::HideAllControls()
{
    HideAll(TextFields());
    HideAll(FileButtons());
    HideAll({m_applyToMapsBox, m_applyToPlateBox});
    for (MySlider* slider : Sliders())
        slider->Hide();
    m_selectedPlate = -1;
    Refresh();
}

void MyPlateCanvas::LayoutPlateControls()
{
    for (const EditorPlace& place : EditorPlaces())
    {
        place.control->Hide();
        PlaceInRow(place.control, place.x, 0, place.rowOffset);
        if (m_plateCount > 0)
            FillEditor(place.control, 0);
    }
}

void MyPlateCanvas::ApplySkinColours(const SkinColours& colours)
{
    SetForegroundColour(colours.Cfg);
    SetBackgroundColour(colours.Cbg);
    for (wxWindow* field : TextFields())
    {
        field->SetForegroundColour(colours.Cinputfg);
        field->SetBackgroundColour(colours.Cinputbg);
    }
    for (wxWindow* button : FileButtons())
    {
        button->SetForegroundColour(colours.Cinputfg);
        button->SetBackgroundColour(colours.Cinputbg);
    }
    for (MyCheckbox* box : {m_applyToMapsBox, m_applyToPlateBox})
    {
        box->SetForegroundColour(colours.Cinputfg);
        box->SetBackgroundColour(colours.Cinputbg);
        box->m_captionColour = colours.Cinputfg;
        box->m_captionHoverColour = colours.Cinputsel;
        box->m_captionBackground = colours.Cinputbg;
        if (box->m_caption)
        {
            box->m_caption->SetForegroundColour(colours.Cinputfg);
            box->m_caption->SetBackgroundColour(colours.Cinputbg);
        }
    }
    for (MySlider* slider : Sliders())
        slider->SetBackgroundColour(colours.Cinputbg);
    Refresh();
}

void MyPlateCanvas::UpdateVirtualSize()
{
    SetVirtualSize(GetClientSize().x, m_rowHeight * m_plateCount + 30);
}

MyPlateCanvas::~MyPlateCanvas()
{
    ClearPlates();
    HideAll(TextFields());
}

std::vector<wxWindow*> MyPlateCanvas::TabOrder() const
{
    std::vector<wxWindow*> fields;
    for (const EditorPlace& place : EditorPlaces())
        if (wxDynamicCast(place.control, wxTextCtrl) && place.control->IsShown())
            fields.push_back(place.control);
    return fields;
}

void MyPlateCanvas::OnEditorKey(wxKeyEvent& event)
{
    // Tab stays among the selected plate's editors: past the last one it would reach the set's own fields, and
    // the next value typed would rename the set.
    const std::vector<wxWindow*> fields = TabOrder();
    const auto focus = std::find(fields.begin(), fields.end(), wxWindow::FindFocus());
    if (event.GetKeyCode() != WXK_TAB || event.ControlDown() || event.AltDown() || focus == fields.end())
    {
        event.Skip();
        return;
    }
    const auto count = static_cast<long>(fields.size());
    const long step = event.ShiftDown() ? count - 1 : 1;
    wxWindow* next = fields[static_cast<size_t>((std::distance(fields.begin(), focus) + step) % count)];
    next->SetFocus();
    static_cast<wxTextCtrl*>(next)->SelectAll();
}

std::vector<wxWindow*> MyPlateCanvas::TextFields() const
{
    return {m_fileText,      m_thumbText,     m_rollText,  m_uText,      m_vText,         m_hfovText,   m_realHfovText,
            m_camHeightText, m_multiText,     m_gammaText, m_distanceText, m_commentText, m_previewText};
}

void MyPlateCanvas::PlateAdded()
{
    m_thumbBitmaps.emplace_back();
    QueueCommand(*this, ID_PLATES_CHANGED);
    if (GetHandle())
        UpdateVirtualSize();
}

void MyPlateCanvas::PlateDeleted(int index)
{
    m_thumbBitmaps.erase(m_thumbBitmaps.begin() + index);
    // The view's entry i mirrors plate i: it goes with the plate, or the view would draw the next plate's place
    // with this one's texture.
    if (m_plateViewLink)
        m_plateViewLink->RemovePlate(index);
    if (!m_fileText)
    {
        // Made by class name: no editors.
    }
    else if (IsPlate(m_selectedPlate))
    {
        // The editors move to the plate selected now and show its values: left on the deleted plate's row with
        // its texts, the next keystroke would write them into this plate.
        SelectPlate(m_selectedPlate);
    }
    else
    {
        // No plate is left to edit: nothing of the editors may stay clickable.
        HideAll(TextFields());
        HideAll({m_importButton, m_loadThumbButton, m_loadPreviewButton, m_applyToMapsBox, m_applyToPlateBox});
        for (MySlider* slider : Sliders())
            if (slider)
                slider->Hide();
    }
    QueueCommand(*this, ID_PLATES_CHANGED);
    if (GetHandle())
    {
        UpdateVirtualSize();
        Refresh();
    }
}

void MyPlateCanvas::PlatesCleared()
{
    std::vector<wxBitmap>().swap(m_thumbBitmaps);
    if (GetHandle())
        UpdateVirtualSize();
}

void MyPlateCanvas::PlateTextSet()
{
    QueueCommand(*this, ID_PLATES_CHANGED);
}

void MyPlateCanvas::LoadPlateThumb(const wxString& name)
{
    if (!IsPlate(m_currentPlate))
        return;
    const auto i = static_cast<size_t>(m_currentPlate);
    plateThumb[i] = name;
    // No name is no thumbnail; the folder itself is never read as a picture.
    const wxString path = JoinPath(m_imageFolder, name);
    m_thumbBitmaps[i] = name.empty() ? wxBitmap()
                                     : m_thumbCache.Get(path, [&path] { return LoadPlateThumbnail(path, kThumbnailSide); });
    QueueCommand(*this, ID_PLATES_CHANGED);
}

wxString ChoosePlateFileWithDialog(wxWindow* parent, const wxString& title)
{
    wxFileDialog dialog(parent, title, "", "", "all files (*)|*", wxFD_OPEN, wxDefaultPosition, wxDefaultSize,
                        "filedlg");
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
}

void MyPlateCanvas::OnFileText(wxCommandEvent& event)
{
    if (!IsPlate(m_selectedPlate))
        return;
    plateFile[static_cast<size_t>(m_selectedPlate)] = event.GetString();
    QueueCommand(*this, ID_PLATES_CHANGED);
}

void MyPlateCanvas::OnThumbText(wxCommandEvent& event)
{
    if (!IsPlate(m_selectedPlate))
        return;
    plateThumb[static_cast<size_t>(m_selectedPlate)] = event.GetString();
    QueueCommand(*this, ID_PLATES_CHANGED);
}

void MyPlateCanvas::OnPreviewText(wxCommandEvent& event)
{
    if (IsPlate(m_selectedPlate))
        platePreview[static_cast<size_t>(m_selectedPlate)] = event.GetString();
}

void MyPlateCanvas::OnCommentText(wxCommandEvent& event)
{
    if (IsPlate(m_selectedPlate))
        plateComment[static_cast<size_t>(m_selectedPlate)] = event.GetString();
}

bool MyPlateCanvas::StoreNumber(wxCommandEvent& event, std::vector<double>& values, double* stored)
{
    if (!IsPlate(m_selectedPlate))
        return false;
    // The whole text must be the number: a field left at "0.25x" is a typing error, not 0.25.
    double value = 0.0;
    if (!ParseWholeNumber(event.GetString(), value))
        return false;
    values[static_cast<size_t>(m_selectedPlate)] = value;
    *stored = value;
    if (m_plateViewLink)
        m_plateViewLink->m_activePlate = m_selectedPlate;
    return true;
}

void MyPlateCanvas::ShowInView(void (PlateViewState::*setter)(int, double), double value)
{
    if (!m_plateViewLink)
        return;
    if (setter)
        (m_plateViewLink->*setter)(m_selectedPlate, value);
    m_plateViewLink->Refresh(false);
}

void MyPlateCanvas::OnUText(wxCommandEvent& event)
{
    double value = 0.0;
    if (StoreNumber(event, plateU, &value))
        ShowInView(&PlateViewState::SetPlateU, value);
}

void MyPlateCanvas::OnVText(wxCommandEvent& event)
{
    double value = 0.0;
    if (StoreNumber(event, plateV, &value))
        ShowInView(&PlateViewState::SetPlateV, value);
}

void MyPlateCanvas::OnRollText(wxCommandEvent& event)
{
    double value = 0.0;
    if (StoreNumber(event, plateRoll, &value))
        ShowInView(&PlateViewState::SetPlateRoll, value);
}

void MyPlateCanvas::OnHfovText(wxCommandEvent& event)
{
    double value = 0.0;
    if (StoreNumber(event, plateHfov, &value))
        ShowInView(&PlateViewState::SetPlateHfov, value);
}

void MyPlateCanvas::OnRealHfovText(wxCommandEvent& event)
{
    double value = 0.0;
    StoreNumber(event, plateRealHfov, &value);
}

void MyPlateCanvas::OnCamHeightText(wxCommandEvent& event)
{
    double value = 0.0;
    if (StoreNumber(event, plateCamHeight, &value))
        ShowInView(nullptr, value);
}

void MyPlateCanvas::OnMultiText(wxCommandEvent& event)
{
    double value = 0.0;
    if (StoreNumber(event, plateMulti, &value))
        ShowInView(&PlateViewState::SetPlateMulti, value);
}

void MyPlateCanvas::OnGammaText(wxCommandEvent& event)
{
    double value = 0.0;
    if (StoreNumber(event, plateGamma, &value))
        ShowInView(&PlateViewState::SetPlateGamma, value);
}

void MyPlateCanvas::OnDistanceText(wxCommandEvent& event)
{
    double value = 0.0;
    StoreNumber(event, plateDistance, &value);
}

void MyPlateCanvas::OnImportButton(wxCommandEvent&)
{
    QueueCommand(*this, ID_IMPORT_PLATE);
}

void MyPlateCanvas::OnApplyToMapsButton(wxCommandEvent&)
{
    QueueCommand(*this, ID_PLATE_APPLY_TO_MAPS);
}

void MyPlateCanvas::OnApplyToPlateButton(wxCommandEvent&)
{
    QueueCommand(*this, ID_PLATE_APPLY_TO_PLATE);
}

void MyPlateCanvas::OnLoadThumb(wxCommandEvent&)
{
    const wxString path = m_chooseFile ? m_chooseFile(this, "Load Thumb") : wxString();
    if (path.empty() || !IsPlate(m_selectedPlate))
        return;
    const wxFileName chosen(path);
    const auto i = static_cast<size_t>(m_selectedPlate);
    plateThumb[i] = chosen.GetFullName();
    m_thumbBitmaps[i] = LoadPlateThumbnail(JoinPath(chosen.GetPath(), chosen.GetFullName()), kThumbnailSide);
}

void MyPlateCanvas::OnLoadPreview(wxCommandEvent&)
{
    const wxString path = m_chooseFile ? m_chooseFile(this, "Load Preview") : wxString();
    if (path.empty() || !IsPlate(m_selectedPlate))
        return;
    platePreview[static_cast<size_t>(m_selectedPlate)] = wxFileName(path).GetFullName();
}

void MyPlateCanvas::OnPlaceToggle(wxCommandEvent& event)
{
    m_movingPlate = m_selectedPlate;
    if (m_plateMoveMode == 1)
    {
        m_plateMoveMode = 0;
        if (m_plateViewLink)
        {
            m_plateViewLink->m_moveMode = -1;
            if (IsPlate(m_currentPlate) && m_plateViewLink->IsEntry(m_currentPlate))
            {
                const auto i = static_cast<size_t>(m_currentPlate);
                plateU[i] = m_plateViewLink->glPlateU[i];
                plateV[i] = m_plateViewLink->glPlateV[i];
            }
            m_plateViewLink->m_activePlate = -1;
        }
    }
    else
    {
        m_plateMoveMode = 1;
        if (m_plateViewLink)
        {
            m_plateViewLink->m_moveMode = 1;
            m_plateViewLink->m_activePlate = m_selectedPlate;
        }
    }
    HideEditControls();
    PassEventToParent(event);
}

void MyPlateCanvas::PassEventToParent(wxCommandEvent& event)
{
    ::PassEventToParent(event);
}

void MyPlateCanvas::OnEraseBackground(wxEraseEvent&) {}

void MyPlateCanvas::OnSize(wxSizeEvent& event)
{
    UpdateVirtualSize();
    event.Skip();
}

void MyPlateCanvas::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    DoPrepareDC(dc);
    const int top = CalcUnscrolledPosition(wxPoint(0, 0)).y;
    DrawPlateList(dc, *this, m_thumbBitmaps, GetClientSize().x, m_plateMoveMode == 1 ? m_movingPlate : -1,
                  g_skinColours, g_skinBitmaps, Geometry(), top, top + GetClientSize().y);
    if (m_relayoutPending == 1 && IsPlate(m_selectedPlate))
    {
        for (const EditorPlace& place : EditorPlaces())
            if (dynamic_cast<wxTextCtrl*>(place.control))
                PlaceInRow(place.control, place.x, m_selectedPlate, place.rowOffset);
        m_relayoutPending = 0;
    }
}

void MyPlateCanvas::OnMouse(wxMouseEvent& event)
{
    if (event.GetWheelRotation() != 0)
    {
        int startX = 0;
        int startY = 0;
        GetViewStart(&startX, &startY);
        Scroll(startX, event.GetWheelRotation() < 0 ? startY + 10 : std::max(0, startY - 10));
    }
    // A slider's drag events climb here; the row under them must not change while the value is dragged.
    for (MySlider* slider : Sliders())
        if (event.GetEventObject() == slider)
            return;

    // The pointer leaving the list (on its way to the plate view, where the plate is dragged) leaves the move mode
    // as it is: only the move icon switches it, in the list and the view together, so the icon shows the truth.
    const wxPoint position = CalcUnscrolledPosition(event.GetPosition());
    const PlateListHit hit = HitPlateList(position.x, position.y, m_plateCount, m_plateMoveMode == 1, Geometry());
    const bool press = event.LeftDown() || event.ButtonDClick();
    if (m_plateMoveMode == 0)
    {
        if (hit.band >= m_plateCount)
        {
            if (!press)
                return;
            if (hit.area == PlateListArea::Add)
            {
                AddPlate("", "", "", 0, 0, 0, 0, 0, "");
                Refresh();
                // Bring the new plate's row into view.
                int startX = 0;
                int startY = 0;
                GetViewStart(&startX, &startY);
                Scroll(startX, (m_plateCount - 1) * m_rowHeight / 10);
                QueueCommand(*this, ID_PLATE_ADDED);
            }
            ::PassEventToParent(event);
            return;
        }
        if (hit.band != m_selectedPlate && !event.LeftDown())
            SelectPlate(hit.band);
    }
    if (!press)
        return;
    switch (hit.area)
    {
    case PlateListArea::Delete:
        DeletePlate(m_selectedPlate);
        Refresh();
        QueueCommand(*this, ID_LIGHTS_CHANGED);
        break;
    case PlateListArea::Refresh:
        QueueCommand(*this, ID_REFRESH_PANEL);
        break;
    case PlateListArea::Move:
        QueueCommand(*this, ID_SUN_PLACE);
        break;
    default:
        break;
    }
}

void DrawPlateList(wxDC& dc, const PlateList& plates, const std::vector<wxBitmap>& thumbs, int width,
                   int movingPlate, const SkinColours& colours, const SkinBitmaps& bitmaps,
                   const PlateRowGeometry& geometry, int visibleTop, int visibleBottom)
{
    dc.SetFont(ListFont());
    dc.SetBackgroundMode(wxTRANSPARENT);
    const int addY = kPlateRowHeight * plates.m_plateCount;
    dc.SetPen(wxPen(colours.CE1bg));
    dc.SetBrush(wxBrush(colours.CE1bg));
    dc.DrawRoundedRectangle(0, addY, width - 20, 22, 5);
    DrawPicture(dc, bitmaps.llbuttonoff, 10, addY, true);
    dc.SetTextForeground(colours.Cfg);
    dc.DrawText("Add BGPlate", width - 120, addY + 4);

    const int left = geometry.editorLeft;
    auto box = [&](int x, int y, int boxWidth) { Box(dc, colours.Cinputbg, x, y, boxWidth, 15); };
    auto number = [&](const wxString& text, int y) {
        box(left, y, geometry.labelWidth);
        dc.SetFont(NumberFont());
        // Indented like the names, less where a long number needs the room.
        const int indent = std::clamp(geometry.labelWidth - dc.GetTextExtent(text).x, 0, 3);
        Value(dc, text, left + indent, y, colours);
        dc.SetFont(ListFont());
    };
    auto sliderLine = [&](const PlateSliderRow& line, size_t i, int y0) {
        const int y = y0 + line.rowOffset;
        const double value = (plates.*line.values)[i];
        number(FormatCFixed(value), y);
        box(geometry.SliderX(), y, geometry.SliderWidth());
        dc.SetPen(wxPen(wxColour(0, 0, 0)));
        dc.SetBrush(wxBrush(kSliderBarColour));
        if (line.marker)
            dc.DrawRectangle(PlateMarkerX(value, line.minimum, line.range, geometry), y + 2, 4, 11);
        else
            dc.DrawRectangle(geometry.BarX(), y + 2, PlateBarWidth(value, line.minimum, line.range, geometry), 11);
    };
    auto nameLine = [&](const wxString& name, int y, int boxWidth) {
        box(left, y, boxWidth);
        Value(dc, name.Left(20), left + 3, y, colours);
    };

    const RowRange rows = RowsInBand(visibleTop, visibleBottom, kPlateRowHeight, plates.m_plateCount);
    for (int plate = rows.first; plate < rows.end; ++plate)
    {
        const auto i = static_cast<size_t>(plate);
        const int y0 = kPlateRowHeight * plate;
        dc.SetPen(wxPen(colours.CE1bg));
        dc.SetBrush(wxBrush(colours.CE1bg));
        dc.DrawRoundedRectangle(0, y0, width - 20, kPlateRowHeight - 3, 5);
        DrawPicture(dc, bitmaps.llbuttonoff, 10, y0, true);
        DrawPicture(dc, plate == movingPlate ? bitmaps.plate_move_mo : bitmaps.plate_move, 125, y0, true);
        dc.SetPen(wxPen(colours.Cinputbg));
        dc.SetBrush(wxBrush(colours.Cinputbg));
        dc.DrawRoundedRectangle(12, y0 + 159, 120, 20, 5);
        dc.DrawRoundedRectangle(12, y0 + 181, 120, 20, 5);
        DrawPicture(dc, bitmaps.setbutton, 20, y0 + 161, false);
        DrawPicture(dc, bitmaps.setbutton, 20, y0 + 183, false);
        dc.SetPen(wxPen(colours.Cfg));
        dc.SetBrush(wxBrush(colours.CE1bg));
        dc.DrawRectangle(12, y0 + 25, 128, 128);
        if (i < thumbs.size())
            DrawPicture(dc, thumbs[i], 12, y0 + 25, true);
        dc.SetTextForeground(colours.Cfg);
        dc.DrawText("Apply to Maps", 36, y0 + 162);
        dc.DrawText("Apply to Plate", 36, y0 + 184);
        for (int line = 0; line < kPlateRowLabelCount; ++line)
            dc.DrawText(kPlateRowLabels[line], geometry.LabelX(), y0 + 25 + 17 * line);
        nameLine(plates.plateFile[i], y0 + 25, geometry.NameWidth());
        nameLine(plates.plateThumb[i], y0 + 42, geometry.NameWidth());
        nameLine(plates.platePreview[i], y0 + 59, geometry.NameWidth());
        nameLine(plates.plateComment[i], y0 + 76, geometry.editorWidth);
        for (int line = 0; line < 5; ++line)
            sliderLine(kPlateSliderRows[line], i, y0);
        box(geometry.ButtonX(), y0 + 25, 15);
        box(geometry.ButtonX(), y0 + 42, 15);
        DrawPicture(dc, bitmaps.filebutton, geometry.ButtonX(), y0 + 25, false);
        DrawPicture(dc, bitmaps.filebutton, geometry.ButtonX(), y0 + 42, true);
        DrawPicture(dc, bitmaps.filebutton, geometry.ButtonX(), y0 + 59, true);
        for (int line = 5; line < kPlateSliderRowCount; ++line)
            sliderLine(kPlateSliderRows[line], i, y0);
        number(FormatCInt(plates.plateWidth[i]), y0 + 229);
        number(FormatCInt(plates.plateHeight[i]), y0 + 246);
        number(FormatCFixed(plates.plateDistance[i]), y0 + 263);
    }
}
