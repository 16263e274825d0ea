/*
 * Runs the plate import dialog. The caller fills m_setFolder and m_platePath and calls
 * ChoosePlateFile, which goes through LoadPlate to decode the photograph as float RGB, take field
 * of view and distance from its metadata, show a fitted preview and propose companion names. The
 * event handlers below keep the members in step with the text fields, slider, check boxes and
 * format drop-downs. OK places the photograph in the set folder first and only then writes the
 * preview and thumbnail through WriteCompanion, gathering each failure in m_writeFailures. Both OK
 * and Close release the decoded images, set m_done and close the dialog.
 */
#include "plates/MyPlateImportDialog.h"

#include <wx/bmpbuttn.h>
#include <wx/dcclient.h>
#include <wx/filename.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "controls/ClientFoot.h"
#include "controls/DialogKeys.h"
#include "controls/FirstField.h"
#include "controls/ApplyButton.h"
#include "controls/MyCheckbox.h"
#include "controls/MyPopup.h"
#include "controls/MySlider.h"
#include "controls/MyThumbFrame.h"
#include "controls/WholeText.h"
#include "imaging/DisplayBitmap.h"
#include "imaging/ImageFile.h"
#include "platform/CNumbers.h"
#include "platform/Paths.h"
#include "platform/SafeFile.h"
#include "plates/PlateImportRules.h"
#include "skin/DisplayBitmapWx.h"
#include "skin/Skin.h"
#include "skin/SkinFonts.h"

// The custom controls report clicks through EVT_BUTTON under their own ids: the check boxes, the
// slider and the thumbnail view.
wxBEGIN_EVENT_TABLE(MyPlateImportDialog, wxDialog)
    EVT_BUTTON(ID_PLATE_IMPORT_CLOSE, MyPlateImportDialog::OnClose)
    EVT_COMBOBOX(ID_PLATE_IMPORT_THUMB_FORMAT, MyPlateImportDialog::OnThumbFormat)
    EVT_COMBOBOX(ID_PLATE_IMPORT_PREVIEW_FORMAT, MyPlateImportDialog::OnPreviewFormat)
    EVT_BUTTON(wxID_OK, MyPlateImportDialog::OnOk)
    EVT_PAINT(MyPlateImportDialog::OnPaint)
    EVT_BUTTON(ID_PLATE_IMPORT_THUMB_CHECK, MyPlateImportDialog::OnThumbToggle)
    EVT_BUTTON(ID_PLATE_IMPORT_PREVIEW_CHECK, MyPlateImportDialog::OnPreviewToggle)
    EVT_BUTTON(ID_PLATE_IMPORT_THUMB_VIEW, MyPlateImportDialog::OnThumbViewClick)
    EVT_TEXT(ID_PLATE_IMPORT_SIZE, MyPlateImportDialog::OnSizeText)
    EVT_TEXT(ID_PLATE_IMPORT_THUMB_NAME, MyPlateImportDialog::OnThumbNameText)
    EVT_TEXT(ID_PLATE_IMPORT_PREVIEW_NAME, MyPlateImportDialog::OnPreviewNameText)
    EVT_BUTTON(ID_PLATE_IMPORT_FOV_SLIDER, MyPlateImportDialog::OnFovSlider)
    EVT_TEXT(ID_PLATE_IMPORT_FOV, MyPlateImportDialog::OnFovText)
    EVT_TEXT(ID_PLATE_IMPORT_DISTANCE, MyPlateImportDialog::OnDistanceText)
wxEND_EVENT_TABLE()

namespace {


}  // namespace

MyPlateImportDialog::MyPlateImportDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                                         const wxSize& size, long style, const wxString& name)
    : wxDialog(parent, id, title, pos, size, style, name)
{
    AnswerEscapeAndReturn(*this, ID_PLATE_IMPORT_CLOSE, wxID_OK);
    const SkinColours& colours = g_skinColours;
    const SkinBitmaps& skin = g_skinBitmaps;
    SetBackgroundColour(colours.Cbg);
    // This order fixes the format index kept in m_thumbFormat and m_previewFormat. The same index
    // later goes to CompanionFileName and CompanionFormat, so it must match the order
    // LdrFormatExtension and LdrFormatName use.
    const char* const formats[4] = {"jpeg", "png", "TARGA", "tiff"};
    for (int i = 0; i < 4; ++i)
        m_formatNames[i] = FormatItemText(formats[i]);

    // On this platform the caption lies outside the client area: the buttons go by the client height.
    const int buttonY = GetClientSize().y - 28;
    // Close sits 25 pixels left of OK, both 28 pixels above the client bottom. KeepToClientFoot is
    // then given both buttons with the MoveWithRight rule.
    m_okButton = new ApplyButton(this, wxID_OK, skin.butok, skin.butok_mo, 0, wxPoint(485, buttonY), wxDefaultSize,
                                 wxBORDER_NONE, wxDefaultValidator, "");
    m_okButton->SetBackgroundColour(colours.COk);
    m_closeButton = new ApplyButton(this, ID_PLATE_IMPORT_CLOSE, skin.butcancel, skin.butcancel_mo, 0,
                                    wxPoint(460, buttonY), wxDefaultSize, wxBORDER_NONE, wxDefaultValidator, "");
    m_closeButton->SetBackgroundColour(colours.COk);
    KeepToClientFoot(*this, {m_okButton, m_closeButton}, FootRule::MoveWithRight);

    // The view starts at 500 x 250. LoadPlate resizes it to the plate's fitted size, so view
    // pixels map straight onto the shown picture.
    m_thumbView = new MyThumbFrame(this, ID_PLATE_IMPORT_THUMB_VIEW, wxNullBitmap, wxPoint(10, 10),
                                      wxSize(500, 250));
    m_thumbView->SetBackgroundColour(colours.Cbg);
    // The selection square starts at m_selectionSize, the same 128 the Size field shows.
    m_thumbView->m_cropSize = m_selectionSize;
    m_thumbView->m_locked = 0;

    // Until a plate loads, the thumbnail button shows a dark grey square of kPlateThumbSide
    // pixels. This gives it a size before UpdateThumbnail replaces the bitmap.
    wxImage grey(kPlateThumbSide, kPlateThumbSide);
    grey.SetRGB(wxRect(0, 0, kPlateThumbSide, kPlateThumbSide), 30, 30, 30);
    m_thumbBitmap = wxBitmap(grey);
    m_thumbPicture = new wxBitmapButton(this, wxID_ANY, m_thumbBitmap, wxPoint(10, 290),
                                     wxSize(kPlateThumbSide, kPlateThumbSide), wxBORDER_NONE);
    // Only a picture: nothing for Tab to stop at.
    m_thumbPicture->DisableFocusFromKeyboard();

    // Each check box opens with the state of its member. Both default to 1, so both companions are
    // ticked at first.
    m_thumbCheck = AddCheckbox(ID_PLATE_IMPORT_THUMB_CHECK, "Generate Thumb", m_makeThumb, wxPoint(150, 270));
    AddLabel("Filename:", wxPoint(160, 287));
    m_thumbNameField = AddField(ID_PLATE_IMPORT_THUMB_NAME, "", wxPoint(220, 287), wxSize(280, 15),
                                wxTE_PROCESS_ENTER);
    TypeFirstInto(*m_thumbNameField);
    m_thumbFormatPopup = AddFormatPopup(ID_PLATE_IMPORT_THUMB_FORMAT, m_thumbFormat, wxPoint(220, 304));
    AddLabel("Size", wxPoint(160, 321));
    // The Size field starts at "128", matching m_selectionSize's default.
    m_sizeField = AddField(ID_PLATE_IMPORT_SIZE, "128", wxPoint(220, 321), wxSize(50, 15), wxTE_PROCESS_ENTER);
    m_previewCheck = AddCheckbox(ID_PLATE_IMPORT_PREVIEW_CHECK, "Generate Preview", m_makePreview,
                                 wxPoint(150, 355));
    AddLabel("Filename:", wxPoint(160, 372));
    m_previewNameField = AddField(ID_PLATE_IMPORT_PREVIEW_NAME, "", wxPoint(220, 372), wxSize(280, 15),
                                  wxTE_PROCESS_ENTER);
    m_previewFormatPopup = AddFormatPopup(ID_PLATE_IMPORT_PREVIEW_FORMAT, m_previewFormat, wxPoint(220, 389));
    AddLabel("exif Fov:", wxPoint(150, 423), wxSize(68, 15));
    m_fovField = AddField(ID_PLATE_IMPORT_FOV, "0.0", wxPoint(220, 423), wxSize(100, 15));
    // The slider spans m_min to m_min plus m_range, 0 to 180 degrees, and is linked to the fov
    // field. A click reaches OnFovSlider, and typing in the field reaches OnFovText, which moves
    // the slider back.
    m_fovSlider = new MySlider(this, ID_PLATE_IMPORT_FOV_SLIDER, wxNullBitmap, wxPoint(322, 423), wxSize(138, 15),
                               wxBORDER_NONE, wxDefaultValidator, "button");
    m_fovSlider->SetBackgroundColour(colours.Cinputbg);
    m_fovSlider->m_linkedText = m_fovField;
    m_fovSlider->m_min = 0.0;
    m_fovSlider->m_range = 180.0;
    m_fovSlider->m_style = 1;
    m_fovSlider->SetBarColour(kSliderBarColour);
    m_fovSlider->m_value = 0.0;
    AddLabel("Distance", wxPoint(150, 440), wxSize(68, 15));
    m_distanceField = AddField(ID_PLATE_IMPORT_DISTANCE, "0.0", wxPoint(220, 440), wxSize(100, 15));

    // m_squareThumb holds a 32-bit square of the thumbnail side from the start. UpdateThumbnail
    // replaces it once a plate has loaded.
    m_squareThumb.reset(FreeImage_Allocate(kPlateThumbSide, kPlateThumbSide, 32));
}

MyPlateImportDialog::~MyPlateImportDialog() = default;

// Every label gets the skin's label font and colours. A label given the default size is made one
// pixel wider than its measured text.
wxStaticText* MyPlateImportDialog::AddLabel(const wxString& text, const wxPoint& pos, const wxSize& size)
{
    auto* label = new wxStaticText(this, wxID_ANY, text, pos, size, wxBORDER_NONE, "staticText");
    label->SetFont(SkinFont(kSkinLabelPoints));
    label->SetForegroundColour(g_skinColours.Cfg);
    label->SetBackgroundColour(g_skinColours.Cbg);
    // Measured in its own font: until the dialog is on screen the toolkit would measure the default one.
    if (size == wxDefaultSize)
        label->SetSize(label->GetTextExtent(text) + wxSize(1, 0));
    return label;
}

// Fields are borderless, in the skin's input colours. extraStyle adds flags such as
// wxTE_PROCESS_ENTER, which makes the field take Return as a wxEVT_TEXT_ENTER event instead of
// leaving it to the dialog.
wxTextCtrl* MyPlateImportDialog::AddField(wxWindowID id, const wxString& value, const wxPoint& pos,
                                          const wxSize& size, long extraStyle)
{
    auto* field = new wxTextCtrl(this, id, value, pos, size, wxBORDER_NONE | extraStyle, wxDefaultValidator, "text");
    field->SetFont(SkinFont(kSkinLabelPoints));
    field->SetForegroundColour(g_skinColours.Cinputfg);
    field->SetBackgroundColour(g_skinColours.Cinputbg);
    return field;
}

MyCheckbox* MyPlateImportDialog::AddCheckbox(wxWindowID id, const wxString& caption, int state, const wxPoint& pos)
{
    auto* box = new MyCheckbox(this, id, wxNullBitmap, caption, pos, wxSize(48, 15), wxBORDER_NONE | wxBU_LEFT,
                               wxDefaultValidator, "button");
    box->SetForegroundColour(g_skinColours.Cinputfg);
    box->SetBackgroundColour(g_skinColours.Cinputbg);
    box->m_style = 0;
    // State 1 shows a tick and 0 none. The toggle handlers flip m_state themselves and copy it to
    // the matching member.
    box->m_state = state;
    return box;
}

MyPopup* MyPlateImportDialog::AddFormatPopup(wxWindowID id, int selection, const wxPoint& pos)
{
    // The popup lists the four m_formatNames. Its m_selection, read back by OnThumbFormat and
    // OnPreviewFormat, is an index 0 to 3 into them.
    auto* popup = new MyPopup(this, id, wxNullBitmap, 8, 4, m_formatNames, pos, wxSize(280, 15),
                              wxBORDER_NONE | wxCB_READONLY, wxDefaultValidator, "");
    popup->UseInputColours();
    popup->SetSelection(selection);
    return popup;
}

void MyPlateImportDialog::AddFailure(const wxString& message)
{
    // Messages are joined with a newline, with none before the first. "A" and then "B" give
    // "A\nB", one failure per line.
    if (!m_writeFailures.empty())
        m_writeFailures += "\n";
    m_writeFailures += message;
}

// Drops the fitted preview, the float plate and the square thumbnail. After this, MakePlatePreview
// and SavePlateThumb would have no pictures, so OnOk calls it only once both have run.
void MyPlateImportDialog::ReleaseImages()
{
    m_previewImage.Destroy();
    m_plateImage.reset();
    m_squareThumb.reset();
}

int MyPlateImportDialog::ChoosePlateFile()
{
    // Zeroed first, so a failed load leaves the size at 0 x 0 rather than the previous plate's.
    m_imageWidth = 0;
    m_imageHeight = 0;
    m_loadResult = LoadPlate();
    if (m_loadResult == 1)
    {
        // For "/photos/IMG_1.jpg" the proposals are "IMG_1_pthumb" and "IMG_1_ppreview".
        // CompanionFileName adds the extension later, from the format chosen.
        m_thumbName = ProposedThumbName(m_platePath);
        m_previewName = ProposedPreviewName(m_platePath);
        ShowPathInField(*m_thumbNameField, m_thumbName);
        ShowPathInField(*m_previewNameField, m_previewName);
        // UpdateThumbnail needs m_plateImage and the image size, both set by LoadPlate just
        // before.
        UpdateThumbnail();
        // This replaces the photograph width that LoadPlate wrote into the Size field with the
        // selection size.
        m_sizeField->SetValue(FormatCInt(m_selectionSize));
    }
    return m_loadResult;
}

int MyPlateImportDialog::LoadPlate()
{
    // The previews need no more than 600 pixels on the longer side; a camera JPEG is decoded at that scale.
    PlatePhoto photo = LoadPlatePhoto(m_platePath, kPlatePreviewWidth, &m_loadFailure);
    // LoadPlatePhoto has already put the reason in m_loadFailure.
    if (!photo.image)
        return -1;
    FreeImagePtr converted;
    // AsFloatRgb fills converted only when it makes a copy. Its result is null when the pixels
    // cannot become float RGB.
    if (!AsFloatRgb(photo.image.get(), converted))
    {
        m_loadFailure = wxString::Format("Could not load \"%s\": its kind of pixels has no colour form.", m_platePath);
        return -1;
    }
    m_imageWidth = photo.width;
    m_imageHeight = photo.height;

    // A plate taller than wide counts as portrait, which picks the film side used to turn a focal
    // length into a field of view.
    ApplyPlateMetadata(PlateMetadataTags(photo.image.get()), m_fieldOfView, m_distance, m_imageHeight > m_imageWidth);
    // Set with their events, so the members take the shown values back and the slider follows.
    m_fovField->SetValue(" " + FormatCFixed(m_fieldOfView));
    m_distanceField->SetValue(" " + FormatCFixed(m_distance));

    // Keeps the converted copy when one was made. Otherwise it keeps the decoded image itself,
    // which AsFloatRgb accepted as float RGB already.
    m_plateImage = converted ? std::move(converted) : std::move(photo.image);
    photo.image.reset();

    // fit is the plate's size once fitted into the thumbnail view. The view is resized to it
    // below.
    const PixelSize fit = DisplaySize(m_imageWidth, m_imageHeight, 0, 0);
    {
        FreeImagePtr scaled(FreeImage_Rescale(m_plateImage.get(), fit.width, fit.height, FILTER_BSPLINE));
        // Already at the fitted size, so the display pixels are made without a second resampling.
        m_previewImage = DisplayPixelsToImage(MakeDisplayPixels(scaled.get(), fit.width, fit.height));
    }

    m_sizeField->SetValue(FormatCInt(m_imageWidth));

    // An empty bitmap stands in when the fitted preview could not be made.
    m_previewBitmap = m_previewImage.IsOk() ? wxBitmap(m_previewImage) : wxBitmap();
    m_thumbView->SetSize(10, 10, fit.width, fit.height);
    m_thumbView->SetBitmapLabel(m_previewBitmap);
    m_thumbView->Refresh();
    return 1;
}

bool MyPlateImportDialog::WriteCompanion(FIBITMAP* picture, const wxString& typed, int formatIndex,
                                         const wxString& what, wxString& written)
{
    // Only the part after the last '/' is kept, so typing "shots/IMG_1_pthumb" writes
    // "IMG_1_pthumb" plus the extension directly in the set folder. A name that is empty or ends
    // in '/' fails here.
    const wxString file = CompanionFileName(typed, formatIndex);
    if (file.empty())
    {
        AddFailure("The plate's " + what + " was not written: its file name is empty.");
        return false;
    }
    std::vector<std::uint8_t> bytes;
    wxString reason;
    // A null picture is reported like a failed encoding. When the encoder gave no reason, the
    // message reads "it could not be made".
    if (!picture || !EncodeImage(picture, CompanionFormat(formatIndex), bytes, &reason))
    {
        AddFailure("The plate's " + what + " was not written: " + (reason.empty() ? "it could not be made" : reason) +
                   ".");
        return false;
    }
    // Never over another file of the set folder: the set's own pictures and other plates' files live there too.
    const WriteResult placed = PlaceFileInFolder(
        m_setFolder, file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), written);
    // On every failure one sentence goes to m_writeFailures and `written` is left as it was.
    if (!placed)
    {
        AddFailure("The plate's " + what + " was not written. " + placed.message);
        return false;
    }
    return true;
}

bool MyPlateImportDialog::MakePlatePreview()
{
    // The plate decoded for the dialog serves again; the file is not read a second time.
    FreeImagePtr picture = MakePlatePreviewPicture(m_plateImage.get());
    // The name is read from the field at OK time, so the latest typing counts even if the text
    // handler missed it.
    return WriteCompanion(picture.get(), m_previewNameField->GetValue(), m_previewFormat, "preview picture",
                          m_previewName);
}

bool MyPlateImportDialog::PlacePhotograph()
{
    const wxString name = wxFileName(m_platePath).GetFullName();
    const wxString safeName = SetFileSafeName(name);
    // The copy is skipped only when the photograph already lies in the set folder and
    // SetFileSafeName leaves its name unchanged. If the safe form differs, the file is copied
    // within the same folder under the safe name.
    if (!PlateNeedsCopy(m_platePath, m_setFolder) && safeName == name)
    {
        m_plateName = name;
        return true;
    }
    std::string bytes;
    if (!ReadWholeFile(m_platePath, bytes))
    {
        AddFailure(wxString::Format("Nothing was imported: \"%s\" could not be read.", m_platePath));
        return false;
    }
    // PlaceFileInFolder reuses a file that already holds these exact bytes. Importing the same
    // photograph twice therefore names the existing copy instead of writing a second one.
    const WriteResult placed = PlaceFileInFolder(m_setFolder, safeName, bytes, m_plateName);
    if (!placed)
    {
        AddFailure("Nothing was imported: the photograph could not be copied into the set folder. " + placed.message);
        return false;
    }
    return true;
}

void MyPlateImportDialog::UpdateThumbnail()
{
    // Nothing happens before a plate has loaded.
    if (!m_plateImage)
        return;
    // In the photograph's own pixels, as the Size field counts them, whatever scale it was decoded at.
    const double width = m_imageWidth;
    const double height = m_imageHeight;
    const wxSize frame = m_thumbView->GetSize();
    if (width == 0 || height == 0 || frame.x == 0 || frame.y == 0)
        return;
    // The point must lie on the plate.
    if (m_thumbView->m_centreX / frame.x * width >= width || m_thumbView->m_centreY / frame.y * height >= height)
        return;
    // The scales map plate pixels onto view pixels: a 4000-wide plate in a 500-wide view gives
    // 0.125.
    m_thumbView->m_scaleX = frame.x / width;
    m_thumbView->m_scaleY = frame.y / height;
    // Text without a leading integer leaves the crop size unchanged.
    if (const std::optional<int> size = LeadingInteger(m_sizeField->GetValue()))
        m_thumbView->m_cropSize = *size;

    m_squareThumb = MakeSquareThumbnail(m_plateImage.get(), kPlateThumbSide);
    // If the thumbnail or its conversion fails, the button keeps its previous bitmap.
    if (m_squareThumb && FreeImageToBitmap(m_squareThumb.get(), m_thumbBitmap, kPlateThumbSide, kPlateThumbSide))
        m_thumbPicture->SetBitmap(m_thumbBitmap);
    m_thumbPicture->SetSize(10, 290, m_thumbBitmap.GetWidth(), m_thumbBitmap.GetHeight());
    m_thumbView->m_locked = 0;
    m_thumbPicture->Show();
    m_thumbView->Show();
    m_thumbPicture->Refresh();
    m_thumbView->Refresh();
}

bool MyPlateImportDialog::SavePlateThumb()
{
    // m_thumbName takes the written name only when the file was placed.
    return WriteCompanion(m_squareThumb.get(), m_thumbNameField->GetValue(), m_thumbFormat, "thumbnail",
                          m_thumbName);
}

void MyPlateImportDialog::OnOk(wxCommandEvent& /*event*/)
{
    // Checked before anything else, so no file is written when there is no set folder.
    if (m_setFolder.empty())
    {
        // Without a set folder every name would lead to the root folder.
        AddFailure("Nothing was imported: the set has no folder yet. Save the set first.");
        // m_done 0 makes the caller treat this like Close, while m_writeFailures carries the
        // reason.
        m_done = 0;
        Close(true);
        return;
    }
    // A plate that did not load has nothing to write; the caller drops the import.
    if (m_loadResult > 0)
    {
        // The photograph first: a plate must never name a file the set folder does not hold, so when it cannot
        // go there nothing else is written and the plate keeps what it had.
        if (!PlacePhotograph())
        {
            // Released on this path too, so no decoded plate outlives the dialog.
            ReleaseImages();
            m_done = 0;
            Close(true);
            return;
        }
        // What was not written counts as not made: the plate keeps the name it had.
        if (m_makePreview == 1 && !MakePlatePreview())
            m_makePreview = 0;
        if (m_makeThumb == 1 && !SavePlateThumb())
            m_makeThumb = 0;
        ReleaseImages();
    }
    m_done = 1;
    Close(true);
}

void MyPlateImportDialog::OnClose(wxCommandEvent& /*event*/)
{
    // Images exist only after a successful load.
    if (m_loadResult > 0)
        ReleaseImages();
    m_done = 0;
    Close(true);
}

void MyPlateImportDialog::OnThumbFormat(wxCommandEvent& /*event*/)
{
    // The index feeds CompanionFileName and CompanionFormat when OK writes the thumbnail.
    m_thumbFormat = m_thumbFormatPopup->m_selection;
}

void MyPlateImportDialog::OnPreviewFormat(wxCommandEvent& /*event*/)
{
    m_previewFormat = m_previewFormatPopup->m_selection;
    // The typed preview name is captured together with the format.
    m_previewName = m_previewNameField->GetValue();
}

void MyPlateImportDialog::OnPaint(wxPaintEvent& /*event*/)
{
    // Clears to the skin background, then draws the COk bar behind the buttons. The bar runs from
    // 380 pixels left of the right edge and 30 above the bottom, 500 x 60, so it reaches past the
    // client area and only its left corners show rounded.
    wxPaintDC dc(this);
    const wxSize client = GetClientSize();
    dc.SetBackground(wxBrush(g_skinColours.Cbg));
    dc.SetTextForeground(g_skinColours.Cfg);
    dc.Clear();
    dc.SetPen(wxPen(g_skinColours.COk, 1));
    dc.SetBrush(wxBrush(g_skinColours.COk));
    dc.DrawRoundedRectangle(client.x - 380, client.y - 30, 500, 60, 10);
}

void MyPlateImportDialog::OnThumbToggle(wxCommandEvent& /*event*/)
{
    // Flips 0 and 1 and copies the state to m_makeThumb, which OnOk reads. Refresh redraws the
    // tick.
    m_thumbCheck->m_state = m_thumbCheck->m_state == 0 ? 1 : 0;
    m_makeThumb = m_thumbCheck->m_state;
    m_thumbCheck->Refresh();
}

void MyPlateImportDialog::OnPreviewToggle(wxCommandEvent& /*event*/)
{
    // As OnThumbToggle, for m_makePreview.
    m_previewCheck->m_state = m_previewCheck->m_state == 0 ? 1 : 0;
    m_makePreview = m_previewCheck->m_state;
    m_previewCheck->Refresh();
}

void MyPlateImportDialog::OnThumbViewClick(wxCommandEvent& /*event*/)
{
    // A click on the view rebuilds the thumbnail and repaints the whole dialog.
    UpdateThumbnail();
    Refresh();
}

void MyPlateImportDialog::OnSizeText(wxCommandEvent& /*event*/)
{
    // Text without a leading integer leaves the selection size alone. The thumbnail name is
    // captured either way.
    if (const std::optional<int> size = LeadingInteger(m_sizeField->GetValue()))
    {
        m_selectionSize = *size;
        m_thumbView->m_cropSize = *size;
        m_thumbView->Refresh();
    }
    m_thumbName = m_thumbNameField->GetValue();
}

void MyPlateImportDialog::OnThumbNameText(wxCommandEvent& /*event*/)
{
    // SetValue raises this event too, so the names ChoosePlateFile proposes reach m_thumbName this
    // way.
    m_thumbName = m_thumbNameField->GetValue();
    TipWholeFieldText(*m_thumbNameField);
    m_thumbView->Refresh();
}

void MyPlateImportDialog::OnPreviewNameText(wxCommandEvent& /*event*/)
{
    m_previewName = m_previewNameField->GetValue();
    TipWholeFieldText(*m_previewNameField);
    m_thumbView->Refresh();
}

void MyPlateImportDialog::OnFovSlider(wxCommandEvent& /*event*/)
{
    m_fieldOfView = m_fovSlider->m_value;
    // Written as the field shows it; the field's handler stores the shown number back.
    m_fovField->SetValue(FormatCFixed(static_cast<float>(m_fieldOfView)));
}

void MyPlateImportDialog::OnFovText(wxCommandEvent& /*event*/)
{
    // This also runs for LoadPlate's and OnFovSlider's SetValue. Unreadable text leaves both the
    // member and the slider untouched.
    if (const std::optional<double> value = ReadFieldNumber(m_fovField->GetValue()))
    {
        m_fieldOfView = *value;
        m_fovSlider->m_value = *value;
        m_fovSlider->Refresh();
    }
}

void MyPlateImportDialog::OnDistanceText(wxCommandEvent& /*event*/)
{
    // Unreadable text leaves m_distance as it was.
    if (const std::optional<double> value = ReadFieldNumber(m_distanceField->GetValue()))
        m_distance = *value;
}
