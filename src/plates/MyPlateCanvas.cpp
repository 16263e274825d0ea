/*
 * Lists a set's plates in a scrolled window, painting every visible row itself: frame, thumbnail,
 * names, numbers and slider bars. One set of real editor controls is moved over the selected row,
 * which follows the pointer. Edits flow from the editors' text events through two tables into the
 * plate vectors this canvas holds. Number edits also reach the linked plate view through its
 * setters, and name changes are announced to the parent as queued commands. Thumbnails are read
 * lazily during paint, only for rows in sight, and shared through a cache keyed by comparable
 * path. A move mode is switched only by the move icon and is shared with the plate view.
 */
#include "plates/MyPlateCanvas.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <wx/dcbuffer.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "skin/Skin.h"
#include "skin/SkinContrast.h"
#include "skin/SkinFonts.h"
#include "controls/ApplyButton.h"
#include "controls/CanvasDrawing.h"
#include "controls/EventPassing.h"
#include "controls/MyCheckbox.h"
#include "controls/MySlider.h"
#include "controls/WholeText.h"
#include "document/SetFileLines.h"
#include "platform/CNumbers.h"
#include "platform/Paths.h"
#include "controls/DrawnControlRules.h"
#include "plates/PlateListRules.h"
#include "skin/PlateThumbnail.h"
#include "preview/GLCanvasPlate.h"
#include "skin/MainWindowIds.h"

wxIMPLEMENT_DYNAMIC_CLASS(MyPlateCanvas, wxScrolledWindow);

// The lights-changed button is forwarded to the parent unchanged. The other buttons are handled
// here and mostly turn into queued commands.
wxBEGIN_EVENT_TABLE(MyPlateCanvas, wxScrolledWindow)
    EVT_PAINT(MyPlateCanvas::OnPaint)
    EVT_ERASE_BACKGROUND(MyPlateCanvas::OnEraseBackground)
    EVT_SIZE(MyPlateCanvas::OnSize)
    EVT_MOUSE_EVENTS(MyPlateCanvas::OnMouse)
    EVT_BUTTON(ID_PLATE_IMPORT_BUTTON, MyPlateCanvas::OnImportButton)
    EVT_BUTTON(ID_PLATE_LOAD_THUMB, MyPlateCanvas::OnLoadThumb)
    EVT_BUTTON(ID_PLATE_LOAD_PREVIEW, MyPlateCanvas::OnLoadPreview)
    EVT_BUTTON(ID_SUN_PLACE, MyPlateCanvas::OnPlaceToggle)
    EVT_BUTTON(ID_LIGHTS_CHANGED, MyPlateCanvas::PassEventToParent)
    EVT_BUTTON(ID_PLATE_APPLY_MAPS_BOX, MyPlateCanvas::OnApplyToMapsButton)
    EVT_BUTTON(ID_PLATE_APPLY_PLATE_BOX, MyPlateCanvas::OnApplyToPlateButton)
wxEND_EVENT_TABLE()

namespace {

// Thumbnails are scaled to fit 128 pixels, the size of the frame DrawRowFrame draws for them.
constexpr int kThumbnailSide = 128;

// Numbers such as "-179.500000" fill a number field to its edge in the list font.
const wxFont& NumberFont()
{
    return SmallListFont();
}

// Null entries are skipped, so the editors can be hidden on a canvas that never made them.
void HideAll(const std::vector<wxWindow*>& windows)
{
    for (wxWindow* window : windows)
        if (window)
            window->Hide();
}

// A name field of the selected plate and the names of the list it edits. A new plate file or thumbnail name is
// announced, so the main window and the plate view take it up.
struct PlateNameField
{
    int id;
    wxTextCtrl* MyPlateCanvas::*field;
    std::vector<wxString> PlateList::*names;
    // Only the plate file and thumbnail names are announced; the preview name and comment are
    // stored silently.
    bool announced;
};

const PlateNameField kPlateNameFields[] = {
    {ID_PLATE_FILE_TEXT, &MyPlateCanvas::m_fileText, &PlateList::plateFile, true},
    {ID_PLATE_THUMB_TEXT, &MyPlateCanvas::m_thumbText, &PlateList::plateThumb, true},
    {ID_PLATE_PREVIEW_TEXT, &MyPlateCanvas::m_previewText, &PlateList::platePreview, false},
    {ID_PLATE_COMMENT_TEXT, &MyPlateCanvas::m_commentText, &PlateList::plateComment, false},
};

// A number field of the selected plate, its slider and the values of the list it edits. The plate view follows a
// stored number through its setter, or only draws again (the camera height), or is left alone.
struct PlateNumberField
{
    int id;
    wxTextCtrl* MyPlateCanvas::*field;
    int sliderId;
    MySlider* MyPlateCanvas::*slider;  // null for the distance, which has no slider
    std::vector<double> PlateList::*values;
    // When false, the value is only stored; real HFOV and distance do not touch the plate view.
    bool redrawsView;
    // Null with redrawsView set means the view is only drawn again, as for the camera height.
    void (PlateViewState::*showInView)(int, double);
};

const PlateNumberField kPlateNumberFields[] = {
    {ID_PLATE_U_TEXT, &MyPlateCanvas::m_uText, ID_PLATE_U_SLIDER, &MyPlateCanvas::m_uSlider, &PlateList::plateU,
     true, &PlateViewState::SetPlateU},
    {ID_PLATE_V_TEXT, &MyPlateCanvas::m_vText, ID_PLATE_V_SLIDER, &MyPlateCanvas::m_vSlider, &PlateList::plateV,
     true, &PlateViewState::SetPlateV},
    {ID_PLATE_ROLL_TEXT, &MyPlateCanvas::m_rollText, ID_PLATE_ROLL_SLIDER, &MyPlateCanvas::m_rollSlider,
     &PlateList::plateRoll, true, &PlateViewState::SetPlateRoll},
    {ID_PLATE_HFOV_TEXT, &MyPlateCanvas::m_hfovText, ID_PLATE_HFOV_SLIDER, &MyPlateCanvas::m_hfovSlider,
     &PlateList::plateHfov, true, &PlateViewState::SetPlateHfov},
    {ID_PLATE_REAL_HFOV_TEXT, &MyPlateCanvas::m_realHfovText, ID_PLATE_REAL_HFOV_SLIDER,
     &MyPlateCanvas::m_realHfovSlider, &PlateList::plateRealHfov, false, nullptr},
    {ID_PLATE_CAM_HEIGHT_TEXT, &MyPlateCanvas::m_camHeightText, ID_PLATE_CAM_HEIGHT_SLIDER,
     &MyPlateCanvas::m_camHeightSlider, &PlateList::plateCamHeight, true, nullptr},
    {ID_PLATE_MULTI_TEXT, &MyPlateCanvas::m_multiText, ID_PLATE_MULTI_SLIDER, &MyPlateCanvas::m_multiSlider,
     &PlateList::plateMulti, true, &PlateViewState::SetPlateMulti},
    {ID_PLATE_GAMMA_TEXT, &MyPlateCanvas::m_gammaText, ID_PLATE_GAMMA_SLIDER, &MyPlateCanvas::m_gammaSlider,
     &PlateList::plateGamma, true, &PlateViewState::SetPlateGamma},
    {ID_PLATE_DISTANCE_TEXT, &MyPlateCanvas::m_distanceText, 0, nullptr, &PlateList::plateDistance, false, nullptr},
};

// Every editor field is 15 pixels high, the height of the boxes the paint draws under it, and
// reports Enter itself.
wxTextCtrl* NewTextField(wxWindow* parent, int id, int width)
{
    auto* field = new wxTextCtrl(parent, id, "", wxDefaultPosition, wxSize(width, 15),
                                 wxBORDER_NONE | wxTE_PROCESS_ENTER, wxDefaultValidator, "text");
    field->SetForegroundColour(g_skinColours.Cinputfg);
    field->SetBackgroundColour(g_skinColours.Cinputbg);
    field->SetFont(ListFont());
    return field;
}

// Number fields use the smaller list font so long values fit their field.
wxTextCtrl* NewNumberField(wxWindow* parent, int id, int width)
{
    wxTextCtrl* field = NewTextField(parent, id, width);
    field->SetFont(NumberFont());
    return field;
}

ApplyButton* NewFileButton(wxWindow* parent, int id)
{
    auto* button = new ApplyButton(parent, id, g_skinBitmaps.filebutton, g_skinBitmaps.filebutton_mo, 0,
                                   wxDefaultPosition, wxSize(15, 15), wxBORDER_NONE);
    button->SetForegroundColour(g_skinColours.Cinputfg);
    button->SetBackgroundColour(g_skinColours.Cinputbg);
    return button;
}

// Both Apply boxes start with m_state 0 and use m_style 2.
MyCheckbox* NewApplyCheckbox(wxWindow* parent, int id, const wxString& label)
{
    auto* box = new MyCheckbox(parent, id, wxBitmap(), label, wxDefaultPosition, wxSize(100, -1),
                               wxBORDER_NONE | wxALIGN_LEFT, wxDefaultValidator, "button");
    box->m_style = 2;
    box->m_state = 0;
    box->SetForegroundColour(g_skinColours.Cinputfg);
    box->SetBackgroundColour(g_skinColours.Cinputbg);
    return box;
}

// This is a linear search by id, returning null when no entry carries that id.
template <typename Field, size_t Count>
const Field* FieldWithId(const Field (&fields)[Count], int id)
{
    const Field* found = std::find_if(fields, fields + Count, [id](const Field& field) { return field.id == id; });
    return found == fields + Count ? nullptr : found;
}

}  // namespace

// The editor width is set before Create because CreateEditors sizes the comment field from it. An
// 800-pixel-wide canvas gives 520.
MyPlateCanvas::MyPlateCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : m_editorWidth(size.x - 280)
{
    // The paint covers the whole surface itself, so there is nothing to erase first.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // A plate's row is taller than the list is high in a window of the smallest size: the scroll bar, in the room
    // the rows leave at their right, shows that there is more and reaches it without a wheel.
    Create(parent, id, pos, size, style | wxVSCROLL, "test canvas");
    // One scroll unit is 10 pixels. The wheel handler and the scroll to a new plate count in these
    // units.
    SetScrollRate(10, 10);
    SetBackgroundColour(g_skinColours.Cbg);
    // The editors exist, hidden, before the virtual size is first set.
    CreateEditors();
    UpdateVirtualSize();
}

void MyPlateCanvas::CreateEditors()
{
    // Fields come before sliders because each slider links to its field. ConnectEditors runs last
    // because it walks every placed control.
    CreateFieldsAndButtons();
    CreateSliders();
    ConnectEditors();
}

void MyPlateCanvas::CreateFieldsAndButtons()
{
    const PlateRowGeometry geometry = Geometry();
    const int fileWidth = geometry.NameWidth();
    m_fileText = NewTextField(this, ID_PLATE_FILE_TEXT, fileWidth);
    m_importButton = NewFileButton(this, ID_PLATE_IMPORT_BUTTON);
    m_thumbText = NewTextField(this, ID_PLATE_THUMB_TEXT, fileWidth);
    m_loadThumbButton = NewFileButton(this, ID_PLATE_LOAD_THUMB);
    m_previewText = NewTextField(this, ID_PLATE_PREVIEW_TEXT, fileWidth);
    m_loadPreviewButton = NewFileButton(this, ID_PLATE_LOAD_PREVIEW);
    m_commentText = NewTextField(this, ID_PLATE_COMMENT_TEXT, m_editorWidth);
    m_uText = NewNumberField(this, ID_PLATE_U_TEXT, m_labelWidth);
    m_vText = NewNumberField(this, ID_PLATE_V_TEXT, m_labelWidth);
    m_rollText = NewNumberField(this, ID_PLATE_ROLL_TEXT, m_labelWidth);
    m_hfovText = NewNumberField(this, ID_PLATE_HFOV_TEXT, m_labelWidth);
    m_realHfovText = NewNumberField(this, ID_PLATE_REAL_HFOV_TEXT, m_labelWidth);
    m_applyToMapsBox = NewApplyCheckbox(this, ID_PLATE_APPLY_MAPS_BOX, "Apply to Maps");
    m_applyToPlateBox = NewApplyCheckbox(this, ID_PLATE_APPLY_PLATE_BOX, "Apply to Plate");
    m_camHeightText = NewNumberField(this, ID_PLATE_CAM_HEIGHT_TEXT, m_labelWidth);
    m_multiText = NewNumberField(this, ID_PLATE_MULTI_TEXT, m_labelWidth);
    m_gammaText = NewNumberField(this, ID_PLATE_GAMMA_TEXT, m_labelWidth);
    m_distanceText = NewNumberField(this, ID_PLATE_DISTANCE_TEXT, m_labelWidth);
}

void MyPlateCanvas::CreateSliders()
{
    const int width = Geometry().SliderWidth();
    // In the order of the slider rows, whose ranges also scale the bars the paint draws.
    for (const PlateSliderRow& row : kPlateSliderRows)
        for (const PlateNumberField& number : kPlateNumberFields)
            if (number.values == row.values)
            {
                auto* slider = new MySlider(this, number.sliderId, wxBitmap(), wxDefaultPosition, wxSize(width, 15),
                                            wxBORDER_NONE, wxDefaultValidator, "button");
                slider->SetBackgroundColour(g_skinColours.Cinputbg);
                slider->SetBarColour(kSliderBarColour);
                slider->m_linkedText = this->*number.field;
                slider->m_min = row.minimum;
                slider->m_range = row.range;
                // Marker rows draw a narrow marker in place of a bar, both in the paint and in the
                // slider's style.
                slider->m_style = row.marker ? 1 : 0;
                this->*number.slider = slider;
            }
}

void MyPlateCanvas::ConnectEditors()
{
    // All editors start hidden until a plate is selected. Only text controls get the key handler,
    // which keeps Tab among them.
    for (const EditorPlace& place : EditorPlaces())
    {
        place.control->Hide();
        if (dynamic_cast<wxTextCtrl*>(place.control))
            place.control->Bind(wxEVT_KEY_DOWN, &MyPlateCanvas::OnEditorKey, this);
    }
    // Text events are bound by id to the shared handlers, which look the id up in the tables
    // above.
    for (const PlateNameField& text : kPlateNameFields)
        Bind(wxEVT_TEXT, &MyPlateCanvas::OnNameText, this, text.id);
    for (const PlateNumberField& number : kPlateNumberFields)
        Bind(wxEVT_TEXT, &MyPlateCanvas::OnNumberText, this, number.id);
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

// Offsets step by 17 from 25, matching the labels drawn at 25 + 17 * line. The Apply boxes sit
// over the boxes drawn at 159 and 181, and the distance field sits over the number drawn at 263.
// Width and height at 229 and 246 are drawn only and have no editor.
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
    // The row's position in the list is turned into a window position. For example, with the list
    // scrolled 100 pixels down, row 0 at offset 25 lands at y −75, above the window.
    control->Move(CalcScrolledPosition(wxPoint(x, row * m_rowHeight + rowOffset)));
}

// Text goes in without a text event, so filling never changes a plate.
void MyPlateCanvas::FillEditor(wxWindow* control, int plate)
{
    // The plate must be a valid index into every plate vector, since each number vector is read
    // below whatever the control is.
    const auto i = static_cast<size_t>(plate);
    for (const PlateNameField& text : kPlateNameFields)
        if (control == this->*text.field)
        {
            // Texts from the set file are bounded as the main window's are; a bounded one cannot be edited.
            const size_t limit = text.id == ID_PLATE_COMMENT_TEXT ? kCommentShownLimit : kShownTextLimit;
            ShowStoredText(*(this->*text.field), (this->*text.names)[i], limit, false);
        }
    for (const PlateNumberField& number : kPlateNumberFields)
    {
        const double value = (this->*number.values)[i];
        if (control == this->*number.field)
            (this->*number.field)->ChangeValue(FormatCFixed(value));
        if (number.slider && control == this->*number.slider)
        {
            MySlider* slider = this->*number.slider;
            // The slider's value is set directly and then repainted, with no event.
            slider->m_value = value;
            slider->Refresh();
        }
    }
}

void MyPlateCanvas::SelectPlate(int plate)
{
    for (const EditorPlace& place : EditorPlaces())
    {
        // An editor already shown is moved and filled in place: hiding and showing it again would cost the
        // toolkit a new layout of it at every row the pointer (or the wheel) passes.
        const bool shown = place.control->IsShown();
        PlaceInRow(place.control, place.x, plate, place.rowOffset);
        // m_selectedPlate changes only when the loop reaches the distance field, the last entry of
        // EditorPlaces, so it is set after every other editor is placed and filled.
        if (place.control == m_distanceText)
            m_selectedPlate = plate;
        FillEditor(place.control, plate);
        if (!shown)
            place.control->Show();
    }
}

// Sliders and Apply boxes stay as they are. With m_selectedPlate at −1, edits reach no plate
// because every store checks IsPlate.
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

// Parks every editor, hidden, on row 0 and fills it from plate 0 when there is one. The selection
// is not changed here.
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
    // Besides the window colours, each checkbox keeps its own caption colours, hover colour
    // included, which must follow the skin as well.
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
    // The extra 30 pixels hold the Add row drawn under the last plate. For example, 3 plates with
    // rows of 280 pixels give a virtual height of 870.
    SetVirtualSize(GetClientSize().x, m_rowHeight * m_plateCount + 30);
}

MyPlateCanvas::~MyPlateCanvas()
{
    // Plates are cleared first, then the fields hidden; HideAll tolerates editors that were never
    // made.
    ClearPlates();
    HideAll(TextFields());
}

std::vector<wxWindow*> MyPlateCanvas::TabOrder() const
{
    // Tab order is EditorPlaces order limited to shown text controls: names, comment, then the
    // numbers top to bottom.
    std::vector<wxWindow*> fields;
    for (const EditorPlace& place : EditorPlaces())
        if (dynamic_cast<wxTextCtrl*>(place.control) && place.control->IsShown())
            fields.push_back(place.control);
    return fields;
}

void MyPlateCanvas::OnEditorKey(wxKeyEvent& event)
{
    // Tab stays among the selected plate's editors: past the last one it would reach the set's own fields, and
    // the next value typed would rename the set.
    const std::vector<wxWindow*> fields = TabOrder();
    // Tab is taken over only when focus sits in one of these fields; any other key, or Tab with
    // Ctrl or Alt, passes on.
    const auto focus = std::find(fields.begin(), fields.end(), wxWindow::FindFocus());
    if (event.GetKeyCode() != WXK_TAB || event.ControlDown() || event.AltDown() || focus == fields.end())
    {
        event.Skip();
        return;
    }
    const auto count = static_cast<long>(fields.size());
    // Shift-Tab steps count − 1, which wraps like −1 without a negative index. With 10 fields and
    // focus on the first, it goes to the tenth.
    const long step = event.ShiftDown() ? count - 1 : 1;
    wxWindow* next = fields[static_cast<size_t>((std::distance(fields.begin(), focus) + step) % count)];
    next->SetFocus();
    // The new field's text is selected, so typing replaces it.
    static_cast<wxTextCtrl*>(next)->SelectAll();
}

std::vector<wxWindow*> MyPlateCanvas::TextFields() const
{
    // The order here only affects hiding and colouring; it is not the Tab order.
    return {m_fileText,      m_thumbText,     m_rollText,  m_uText,      m_vText,         m_hfovText,   m_realHfovText,
            m_camHeightText, m_multiText,     m_gammaText, m_distanceText, m_commentText, m_previewText};
}

void MyPlateCanvas::PlatesAdded(int count)
{
    // Thumbnail slots and read flags grow with the plates. A flag is 1 only where a thumbnail name
    // is already known, so the next paint reads it.
    const size_t first = m_thumbBitmaps.size();
    m_thumbBitmaps.resize(first + static_cast<size_t>(count));
    m_thumbToRead.resize(first + static_cast<size_t>(count), 0);
    for (size_t i = first; i < m_thumbToRead.size() && i < plateThumb.size(); ++i)
        m_thumbToRead[i] = plateThumb[i].empty() ? 0 : 1;
    QueueCommand(*this, ID_PLATES_CHANGED);
    // Without a window handle there is no client size to base the virtual size on yet.
    if (GetHandle())
        UpdateVirtualSize();
}

void MyPlateCanvas::PlateDeleted(int index)
{
    // The index must be a valid plate; the thumbnail vectors shrink with the plate vectors.
    m_thumbBitmaps.erase(m_thumbBitmaps.begin() + index);
    m_thumbToRead.erase(m_thumbToRead.begin() + index);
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
    // Swapping with empty vectors frees their memory, not just their contents.
    std::vector<wxBitmap>().swap(m_thumbBitmaps);
    std::vector<char>().swap(m_thumbToRead);
    // A new set's files may hold other pictures under the same names.
    m_thumbCache.clear();
    if (GetHandle())
        UpdateVirtualSize();
}

void MyPlateCanvas::PlateTextSet()
{
    // Only announces; the texts themselves are already stored by the caller.
    QueueCommand(*this, ID_PLATES_CHANGED);
}

void MyPlateCanvas::LoadPlateThumb(const wxString& name)
{
    // This acts on m_currentPlate, not on the plate selected for editing.
    if (!IsPlate(m_currentPlate))
        return;
    const auto i = static_cast<size_t>(m_currentPlate);
    plateThumb[i] = name;
    // No name is no thumbnail; the folder itself is never read as a picture.
    const wxString path = PathInsideFolder(m_imageFolder, name);
    // The picture is read at once and its flag cleared, so the next paint does not read it again.
    m_thumbBitmaps[i] = name.empty() ? wxBitmap() : LoadPlateThumbnail(path, kThumbnailSide);
    m_thumbToRead[i] = 0;
    QueueCommand(*this, ID_PLATES_CHANGED);
}

// Only plates in [first, end) and below the plate count are looked at; a negative first starts at
// plate 0.
void MyPlateCanvas::ReadThumbnails(int first, int end)
{
    // Plates that name one file share one read and one bitmap.
    std::map<wxString, size_t> readOf;
    std::vector<std::pair<size_t, size_t>> plates;  // plate, read
    std::vector<wxString> paths;
    for (int plate = std::max(first, 0); plate < end && plate < m_plateCount; ++plate)
    {
        const auto i = static_cast<size_t>(plate);
        if (m_thumbToRead[i] == 0)
            continue;
        // The flag is cleared before any check, so a plate is looked at once, whether or not its
        // read succeeds.
        m_thumbToRead[i] = 0;
        if (m_thumbBitmaps[i].IsOk() || plateThumb[i].empty())
            continue;
        const wxString path = PathInsideFolder(m_imageFolder, plateThumb[i]);
        // The cache and the shared reads are keyed by ComparablePath, so names that it makes equal
        // share one entry.
        const wxString file = ComparablePath(path);
        const auto kept = m_thumbCache.find(file);
        if (kept != m_thumbCache.end())
        {
            m_thumbBitmaps[i] = kept->second;
            continue;
        }
        // For example, if plates 3 and 5 both name a.png, the map gets a.png → 0 and paths holds
        // one entry. The plates list gets (3,0) and (5,0), so one read serves both.
        const auto found = readOf.emplace(file, paths.size());
        if (found.second)
            paths.push_back(path);
        plates.emplace_back(i, found.first->second);
    }
    if (plates.empty())
        return;
    // The images come back in the order of paths, one per path, so a read index selects both the
    // image and its bitmap.
    const std::vector<wxImage> images = LoadPlateThumbnailImages(paths, kThumbnailSide);
    std::vector<wxBitmap> bitmaps(images.size());
    for (size_t k = 0; k < images.size(); ++k)
        if (images[k].IsOk())
            bitmaps[k] = wxBitmap(images[k]);
    for (const auto& [file, read] : readOf)
        m_thumbCache.emplace(file, bitmaps[read]);
    for (const auto& [plate, read] : plates)
        m_thumbBitmaps[plate] = bitmaps[read];
}

wxString ChoosePlateFileWithDialog(wxWindow* parent, const wxString& title)
{
    // Returns an empty string when the user cancels, which the load handlers treat as nothing
    // chosen.
    wxFileDialog dialog(parent, title, "", "", "all files (*)|*", wxFD_OPEN, wxDefaultPosition, wxDefaultSize,
                        "filedlg");
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
}

void MyPlateCanvas::OnNameText(wxCommandEvent& event)
{
    const PlateNameField* text = FieldWithId(kPlateNameFields, event.GetId());
    // Text raised while no plate is selected is dropped.
    if (!text || !IsPlate(m_selectedPlate))
        return;
    (this->*text->names)[static_cast<size_t>(m_selectedPlate)] = event.GetString();
    if (text->announced)
        QueueCommand(*this, ID_PLATES_CHANGED);
}

bool MyPlateCanvas::StoreNumber(wxCommandEvent& event, std::vector<double>& values, double* stored)
{
    if (!IsPlate(m_selectedPlate))
        return false;
    // The whole text must be the number: a field left at "0.25x" is a typing error, not 0.25.
    double value = 0.0;
    // The value is stored only when the whole text parses; a half-typed text leaves the plate's
    // value as it was.
    if (!ParseWholeNumber(event.GetString(), value))
        return false;
    values[static_cast<size_t>(m_selectedPlate)] = value;
    *stored = value;
    // The view is told which plate is being edited before it is drawn again.
    if (m_plateViewLink)
        m_plateViewLink->m_activePlate = m_selectedPlate;
    return true;
}

void MyPlateCanvas::ShowInView(void (PlateViewState::*setter)(int, double), double value)
{
    if (!m_plateViewLink)
        return;
    // A null setter means the view only draws again.
    if (setter)
        (m_plateViewLink->*setter)(m_selectedPlate, value);
    m_plateViewLink->Refresh(false);
}

void MyPlateCanvas::OnNumberText(wxCommandEvent& event)
{
    const PlateNumberField* number = FieldWithId(kPlateNumberFields, event.GetId());
    double value = 0.0;
    // Values of rows without redrawsView are stored but never shown in the view.
    if (number && StoreNumber(event, this->*number->values, &value) && number->redrawsView)
        ShowInView(number->showInView, value);
}

void MyPlateCanvas::OnImportButton(wxCommandEvent&)
{
    // The list does not import anything itself: the import, and both Apply boxes below, become
    // commands for whoever handles them.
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
    // Without a chooser set, nothing happens.
    const wxString path = m_chooseFile ? m_chooseFile(this, "Load Thumb") : wxString();
    if (path.empty() || !IsPlate(m_selectedPlate))
        return;
    const wxFileName chosen(path);
    const auto i = static_cast<size_t>(m_selectedPlate);
    // Only the file name is stored, but the bitmap comes from where the file was chosen. Later
    // reads of this name look inside m_imageFolder.
    plateThumb[i] = chosen.GetFullName();
    m_thumbBitmaps[i] = LoadPlateThumbnail(JoinPath(chosen.GetPath(), chosen.GetFullName()), kThumbnailSide);
    m_thumbToRead[i] = 0;
}

void MyPlateCanvas::OnLoadPreview(wxCommandEvent&)
{
    const wxString path = m_chooseFile ? m_chooseFile(this, "Load Preview") : wxString();
    if (path.empty() || !IsPlate(m_selectedPlate))
        return;
    // Only the file name is stored; the preview is not read here.
    platePreview[static_cast<size_t>(m_selectedPlate)] = wxFileName(path).GetFullName();
}

void MyPlateCanvas::OnPlaceToggle(wxCommandEvent& event)
{
    // The moving plate is the one selected at toggle time; the paint marks it only while the mode
    // is 1.
    m_movingPlate = m_selectedPlate;
    if (m_plateMoveMode == 1)
    {
        // Leaving move mode copies the plate view's U and V for the current plate back into the
        // list, if the view has an entry for it.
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
        // Entering move mode tells the view which plate its drags move.
        m_plateMoveMode = 1;
        if (m_plateViewLink)
        {
            m_plateViewLink->m_moveMode = 1;
            m_plateViewLink->m_activePlate = m_selectedPlate;
        }
    }
    // Editors are hidden while moving, so typing cannot change a plate mid-move.
    HideEditControls();
    PassEventToParent(event);
}

void MyPlateCanvas::PassEventToParent(wxCommandEvent& event)
{
    ::PassEventToParent(event);
}

// Left empty because the background style is paint and OnPaint clears the whole surface itself.
void MyPlateCanvas::OnEraseBackground(wxEraseEvent&) {}

void MyPlateCanvas::OnSize(wxSizeEvent& event)
{
    // Skip lets the scrolled window handle the size too, after the virtual size has been updated.
    UpdateVirtualSize();
    event.Skip();
}

void MyPlateCanvas::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    // After DoPrepareDC the drawing is in list coordinates; top is the first list row of pixels in
    // sight.
    DoPrepareDC(dc);
    const int top = CalcUnscrolledPosition(wxPoint(0, 0)).y;
    const RowRange inSight = RowsInBand(top, top + GetClientSize().y, m_rowHeight, m_plateCount);
    // Thumbnails are read just before drawing, and only for rows in sight.
    ReadThumbnails(inSight.first, inSight.end);
    DrawPlateList(dc, *this, m_thumbBitmaps, GetClientSize().x, m_plateMoveMode == 1 ? m_movingPlate : -1,
                  g_skinColours, g_skinBitmaps, Geometry(), top, top + GetClientSize().y);
    // A pending relayout moves only the text editors to the selected row, after the list has been
    // drawn.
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
        // One wheel notch scrolls 10 units, which is 100 pixels at the scroll rate above.
        // Scrolling up stops at zero.
        Scroll(startX, event.GetWheelRotation() < 0 ? startY + 10 : std::max(0, startY - 10));
    }
    // A slider's drag events climb here; the row under them must not change while the value is dragged.
    for (MySlider* slider : Sliders())
        if (event.GetEventObject() == slider)
            return;

    // The pointer leaving the list (on its way to the plate view, where the plate is dragged) leaves the move mode
    // as it is: only the move icon switches it, in the list and the view together, so the icon shows the truth.
    const wxPoint position = CalcUnscrolledPosition(event.GetPosition());
    // Hit testing uses list coordinates, so scrolling does not shift the bands.
    const PlateListHit hit = HitPlateList(position.x, position.y, m_plateCount, m_plateMoveMode == 1, Geometry());
    // A double click counts as a press as well.
    const bool press = event.LeftDown() || event.ButtonDClick();
    if (m_plateMoveMode == 0)
    {
        // A band at or past the plate count is the Add row or the empty area below the last plate.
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
                // Scroll positions are in 10-pixel units. For example, with rows of 280 pixels, a
                // fourth plate's top at 840 becomes 84.
                Scroll(startX, (m_plateCount - 1) * m_rowHeight / 10);
                QueueCommand(*this, ID_PLATE_ADDED);
                // The new plate's editors work at once, its Filename button included, without waiting for the
                // pointer to pass over its row. Queued behind the announcements, whose panel refresh hides the
                // editors.
                CallAfter([this] {
                    if (m_plateMoveMode == 0 && IsPlate(m_plateCount - 1))
                        SelectPlate(m_plateCount - 1);
                });
            }
            ::PassEventToParent(event);
            return;
        }
        // The selection follows the pointer, except on the press itself, so a press acts on the
        // row already selected.
        if (hit.band != m_selectedPlate && !event.LeftDown())
            SelectPlate(hit.band);
    }
    if (!press)
        return;
    switch (hit.area)
    {
    case PlateListArea::Delete:
        // This deletes the selected plate, which hovering has already made the row under the
        // pointer.
        DeletePlate(m_selectedPlate);
        Refresh();
        // Deleting a plate also announces a lights change.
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

namespace {

// The fields of a plate's row as the list draws them under the editors: value boxes with their names and numbers,
// and the bars and markers of the slider rows.
struct PlateRowPainter
{
    // The painter only borrows the paint's device context, colours and geometry for one paint.
    wxDC& dc;
    const SkinColours& colours;
    const PlateRowGeometry& geometry;

    void Box(int x, int y, int width) const
    {
        dc.SetPen(wxPen(colours.Cinputbg, 1));
        dc.SetBrush(wxBrush(colours.Cinputbg));
        dc.DrawRectangle(x, y, width, 15);
    }

    void Value(const wxString& text, int x, int y) const
    {
        if (text.empty())
            return;
        dc.SetTextForeground(colours.Cinputfg);
        dc.DrawText(text, x, y);
    }

    // Only the first 20 characters of a name are drawn; the editor holds the full text.
    void NameLine(const wxString& name, int y, int width) const
    {
        Box(geometry.editorLeft, y, width);
        Value(name.Left(20), geometry.editorLeft + 3, y);
    }

    void NumberLine(const wxString& text, int y) const
    {
        Box(geometry.editorLeft, y, geometry.labelWidth);
        dc.SetFont(NumberFont());
        // Indented like the names, less where a long number needs the room.
        const int indent = std::clamp(geometry.labelWidth - dc.GetTextExtent(text).x, 0, 3);
        Value(text, geometry.editorLeft + indent, y);
        // The list font is restored for the labels and names drawn after this.
        dc.SetFont(ListFont());
    }

    void SliderLine(const PlateSliderRow& line, double value, int rowTop) const
    {
        const int y = rowTop + line.rowOffset;
        NumberLine(FormatCFixed(value), y);
        Box(geometry.SliderX(), y, geometry.SliderWidth());
        dc.SetPen(wxPen(wxColour(0, 0, 0)));
        dc.SetBrush(wxBrush(kSliderBarColour));
        // Marker rows draw a 4-pixel marker at the value; other rows draw a bar from the left edge
        // whose width grows with the value.
        if (line.marker)
            dc.DrawRectangle(PlateMarkerX(value, line.minimum, line.range, geometry), y + 2, 4, 11);
        else
            dc.DrawRectangle(geometry.BarX(), y + 2, PlateBarWidth(value, line.minimum, line.range, geometry), 11);
    }
};

void DrawAddRow(wxDC& dc, int plateCount, int width, const SkinColours& colours, const SkinBitmaps& bitmaps)
{
    // The Add row sits right below the last plate, at y 0 when the list is empty.
    const int addY = kPlateRowHeight * plateCount;
    dc.SetPen(wxPen(colours.CE1bg));
    dc.SetBrush(wxBrush(colours.CE1bg));
    // The row stops 20 pixels short of the right edge, leaving room for the scroll bar.
    dc.DrawRoundedRectangle(0, addY, width - 20, 22, 5);
    DrawPicture(dc, bitmaps.llbuttonoff, 10, addY, true);
    // A skin of the user's own may put its text colour close to the row's.
    dc.SetTextForeground(ReadableOn(colours.Cfg, colours.CE1bg));
    dc.DrawText(kPlateAddLabel, kPlateAddLabelX, addY + 4);
}

// A row's frame: its buttons, the Apply boxes, the thumbnail and the labels of the fields.
void DrawRowFrame(wxDC& dc, int rowTop, int width, bool moving, const wxBitmap* thumb, const SkinColours& colours,
                  const SkinBitmaps& bitmaps, const PlateRowGeometry& geometry)
{
    dc.SetPen(wxPen(colours.CE1bg));
    dc.SetBrush(wxBrush(colours.CE1bg));
    // Rows are drawn 3 pixels shorter than their height, leaving a gap between them.
    dc.DrawRoundedRectangle(0, rowTop, width - 20, kPlateRowHeight - 3, 5);
    DrawPicture(dc, bitmaps.llbuttonoff, 10, rowTop, true);
    // The moving plate's move icon is drawn in its hover state.
    DrawPicture(dc, moving ? bitmaps.plate_move_mo : bitmaps.plate_move, 125, rowTop, true);
    dc.SetPen(wxPen(colours.Cinputbg));
    dc.SetBrush(wxBrush(colours.Cinputbg));
    // The boxes at 159 and 181 lie under the Apply checkboxes placed at offsets 161 and 183.
    dc.DrawRoundedRectangle(12, rowTop + 159, 120, 20, 5);
    dc.DrawRoundedRectangle(12, rowTop + 181, 120, 20, 5);
    DrawPicture(dc, bitmaps.setbutton, 20, rowTop + 161, false);
    DrawPicture(dc, bitmaps.setbutton, 20, rowTop + 183, false);
    dc.SetPen(wxPen(colours.Cfg));
    dc.SetBrush(wxBrush(colours.CE1bg));
    // The frame is 128 pixels square, matching kThumbnailSide, so a thumbnail fills it at most.
    dc.DrawRectangle(12, rowTop + 25, 128, 128);
    if (thumb)
        DrawPicture(dc, *thumb, 12, rowTop + 25, true);
    dc.SetTextForeground(colours.Cfg);
    dc.DrawText("Apply to Maps", 36, rowTop + 162);
    dc.DrawText("Apply to Plate", 36, rowTop + 184);
    // Labels are 17 pixels apart from offset 25, the same steps the editors are placed on.
    for (int line = 0; line < kPlateRowLabelCount; ++line)
        dc.DrawText(kPlateRowLabels[line], geometry.LabelX(), rowTop + 25 + 17 * line);
}

// Plate i's names, numbers and file buttons.
void DrawRowValues(const PlateRowPainter& painter, const PlateList& plates, size_t i, int rowTop,
                   const SkinBitmaps& bitmaps)
{
    const PlateRowGeometry& geometry = painter.geometry;
    painter.NameLine(plates.plateFile[i], rowTop + 25, geometry.NameWidth());
    painter.NameLine(plates.plateThumb[i], rowTop + 42, geometry.NameWidth());
    painter.NameLine(plates.platePreview[i], rowTop + 59, geometry.NameWidth());
    painter.NameLine(plates.plateComment[i], rowTop + 76, geometry.editorWidth);
    auto sliderLine = [&](int line) {
        const PlateSliderRow& row = kPlateSliderRows[line];
        painter.SliderLine(row, (plates.*row.values)[i], rowTop);
    };
    // The first five slider rows are drawn before the file buttons and the rest after them.
    for (int line = 0; line < 5; ++line)
        sliderLine(line);
    // Only the first two file buttons get an input box drawn behind them.
    painter.Box(geometry.ButtonX(), rowTop + 25, 15);
    painter.Box(geometry.ButtonX(), rowTop + 42, 15);
    DrawPicture(painter.dc, bitmaps.filebutton, geometry.ButtonX(), rowTop + 25, false);
    DrawPicture(painter.dc, bitmaps.filebutton, geometry.ButtonX(), rowTop + 42, true);
    DrawPicture(painter.dc, bitmaps.filebutton, geometry.ButtonX(), rowTop + 59, true);
    for (int line = 5; line < kPlateSliderRowCount; ++line)
        sliderLine(line);
    // Width and height are drawn as integers and have no editors.
    painter.NumberLine(FormatCInt(plates.plateWidth[i]), rowTop + 229);
    painter.NumberLine(FormatCInt(plates.plateHeight[i]), rowTop + 246);
    painter.NumberLine(FormatCFixed(plates.plateDistance[i]), rowTop + 263);
}

}  // namespace

// The Add row is always drawn; of the plates, only rows meeting the visible band are drawn. A
// missing thumbnail slot draws an empty frame.
void DrawPlateList(wxDC& dc, const PlateList& plates, const std::vector<wxBitmap>& thumbs, int width,
                   int movingPlate, const SkinColours& colours, const SkinBitmaps& bitmaps,
                   const PlateRowGeometry& geometry, int visibleTop, int visibleBottom)
{
    dc.SetFont(ListFont());
    dc.SetBackgroundMode(wxTRANSPARENT);
    DrawAddRow(dc, plates.m_plateCount, width, colours, bitmaps);
    const PlateRowPainter painter{dc, colours, geometry};
    const RowRange rows = RowsInBand(visibleTop, visibleBottom, kPlateRowHeight, plates.m_plateCount);
    for (int plate = rows.first; plate < rows.end; ++plate)
    {
        const auto i = static_cast<size_t>(plate);
        const int rowTop = kPlateRowHeight * plate;
        DrawRowFrame(dc, rowTop, width, plate == movingPlate, i < thumbs.size() ? &thumbs[i] : nullptr, colours,
                     bitmaps, geometry);
        DrawRowValues(painter, plates, i, rowTop, bitmaps);
    }
}
