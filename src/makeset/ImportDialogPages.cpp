// Switching pages, showing each page's controls and pictures, the dialog's painting, the toggles and the close
// button.
#include <algorithm>

#include <wx/bmpbuttn.h>
#include <wx/dcclient.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "controls/ApplyButton.h"
#include "controls/CanvasDrawing.h"
#include "skin/SkinContrast.h"
#include "controls/MyCheckbox.h"
#include "controls/MyPopup.h"
#include "controls/MySlider.h"
#include "controls/MyThumbFrame.h"
#include "controls/WholeText.h"
#include "imaging/ImageFile.h"
#include "makeset/ImportDialog.h"
#include "makeset/ImportRules.h"
#include "platform/CNumbers.h"
#include "skin/DisplayBitmapWx.h"
#include "skin/Skin.h"

namespace {

// A null image gives a default PixelSize instead of reading a size through a null pointer; callers
// pass images of pages that may not be loaded yet.
PixelSize SizeOf(FIBITMAP* image)
{
    if (!image)
        return PixelSize{};
    return PixelSize{static_cast<int>(FreeImage_GetWidth(image)), static_cast<int>(FreeImage_GetHeight(image))};
}

void ShowAll(std::initializer_list<wxWindow*> windows, bool shown)
{
    for (wxWindow* window : windows)
        if (window)
            window->Show(shown);
}

}  // namespace

// Only the three output pages with their own preview are listed. The icon page, like the source
// page, falls to the source preview.
wxBitmap* ImportDialog::PreviewBitmapOf(int page)
{
    switch (page)
    {
    case PAGE_BACKGROUND:
        return &m_backgroundPreview;
    case PAGE_ENVIRONMENT:
        return &m_environmentPreview;
    case PAGE_REFLECTION:
        return &m_reflectionPreview;
    default:
        return &m_sourcePreview;
    }
}

// Every page has its own thumbnail; an index outside the list falls to the source's.
wxBitmap* ImportDialog::ThumbOf(int page)
{
    switch (page)
    {
    case PAGE_ICON:
        return &m_iconThumb;
    case PAGE_BACKGROUND:
        return &m_backgroundThumb;
    case PAGE_ENVIRONMENT:
        return &m_environmentThumb;
    case PAGE_REFLECTION:
        return &m_reflectionThumb;
    default:
        return &m_sourceThumb;
    }
}

// Environment and reflection share the one HDR drop-down. The source page has no format choice and
// gets null, so callers must test the result.
MyPopup* ImportDialog::FormatChoiceOf(int page)
{
    switch (page)
    {
    case PAGE_ICON:
        return m_iconFormatChoice;
    case PAGE_BACKGROUND:
        return m_backgroundFormatChoice;
    case PAGE_ENVIRONMENT:
    case PAGE_REFLECTION:
        return m_hdrFormatChoice;
    default:
        return nullptr;
    }
}

void ImportDialog::ShowOnPreview(const wxBitmap& picture)
{
    m_pagePreview->SetBitmapLabel(picture);
    // An invalid bitmap sizes the preview to 0 x 0 instead of reading the sizes of a bitmap that
    // is not OK.
    m_pagePreview->SetSize(20, 100, picture.IsOk() ? picture.GetWidth() : 0, picture.IsOk() ? picture.GetHeight() : 0);
    m_pagePreview->Show();
    m_pagePreview->Refresh();
}

void ImportDialog::PlacePageButton(int page)
{
    wxBitmapButton* button = m_pageButtons[page];
    const wxBitmap& thumb = *ThumbOf(page);
    button->SetBitmapLabel(thumb);
    // The x position comes per page from kPageButtonX and all buttons share one y; the button
    // takes the thumbnail's own size. `page` must index m_pageButtons.
    button->SetSize(kPageButtonX[page], kPageButtonY, thumb.GetWidth(), thumb.GetHeight());
    button->Show();
    button->Refresh();
}

void ImportDialog::ShowIconPicture()
{
    m_iconPicture->SetBitmapLabel(m_iconBitmap);
    m_iconPicture->SetSize(20, 390, m_iconBitmap.GetWidth(), m_iconBitmap.GetHeight());
    m_iconPicture->Show();
    m_iconPicture->Refresh();
}

void ImportDialog::ShowTransferRowBySize()
{
    // Only the transfer row is recomputed, using the background page's rules whatever page is
    // current. After the background is resized, the row follows whether the two images still share
    // a width or height.
    const PageControlVisibility shown =
        PageControlsFor(PAGE_BACKGROUND, SizeOf(m_pageImages[PAGE_SOURCE].get()),
                        SizeOf(m_pageImages[PAGE_BACKGROUND].get()), m_pluginCount);
    ShowAll({m_toneHdrLabel, m_hueCheck, m_saturationCheck, m_transferButton}, shown.transferRow);
}

void ImportDialog::OnSelectPage(wxCommandEvent& event)
{
    // The page buttons use consecutive ids starting at ID_IMPORT_PAGE_SOURCE, so the offset is the
    // page index; ids outside the five pages are ignored.
    const int page = event.GetId() - ID_IMPORT_PAGE_SOURCE;
    if (page < 0 || page >= kImportPageCount)
        return;
    // Runs before m_currentPage changes, so a pending preview is drawn for the page being left.
    RefreshPreview();
    // Current before the name field is filled: its text handler stores into the current page's record.
    m_currentPage = page;
    const ImportPage& record = PageRecord(page);
    m_widthField->SetValue(FormatCInt(record.width));
    m_heightField->SetValue(FormatCInt(record.height));
    if (MyPopup* formats = FormatChoiceOf(page))
        formats->SetSelection(record.formatIndex);
    ShowPageName(record.baseName);

    // The icon page draws on the source preview, and only there is m_locked cleared; every other
    // page sets it to 1.
    ShowOnPreview(page == PAGE_ICON ? m_sourcePreview : *PreviewBitmapOf(page));
    m_pagePreview->m_locked = page == PAGE_ICON ? 0 : 1;
    if (page == PAGE_ICON)
        ShowIconPicture();
    else
        m_iconPicture->Hide();

    for (int other = 0; other < kImportPageCount; ++other)
    {
        // The selected label takes the selection colour made readable against the background;
        // every other label returns to the plain foreground colour.
        m_pageLabels[other]->SetForegroundColour(
            other == page ? ReadableOn(g_skinColours.Cinputsel, g_skinColours.Cbg) : g_skinColours.Cfg);
        m_pageLabels[other]->Refresh();
    }
    // Update repaints the check at once instead of waiting for the next paint event.
    m_exportCheck->m_state = record.enabled;
    m_exportCheck->Refresh();
    m_exportCheck->Update();
    // Comes last, because it reads m_currentPage, which was set above.
    ShowPageControls();
}

void ImportDialog::OnIconPicture(wxCommandEvent&) {}

void ImportDialog::ShowPageName(const wxString& text)
{
    // With events: the field's handler stores the name into the current page's record, as for typing.
    ShowPathInField(*m_pageNameField, text);
}

void ImportDialog::ShowPageControls()
{
    const PageControlVisibility shown =
        PageControlsFor(m_currentPage, SizeOf(m_pageImages[PAGE_SOURCE].get()),
                        SizeOf(m_pageImages[PAGE_BACKGROUND].get()), m_pluginCount);
    ShowAll({m_sourceTypeLabel}, shown.sourceType);
    // The non-finite note appears only with the source type label and only when at least one pixel
    // was counted.
    ShowAll({m_nonFiniteLabel}, shown.sourceType && m_sourceNonFinite > 0);
    ShowAll({m_setGammaLabel, m_setGammaField}, shown.setGamma);
    ShowAll({m_generateButton}, shown.generate);
    ShowAll({m_resetButton}, shown.reset);
    ShowAll({m_widthField}, shown.width);
    ShowAll({m_heightField}, shown.height);
    ShowAll({m_sizePresetChoice}, shown.sizePreset);
    ShowAll({m_scaleButton}, shown.scale);
    ShowAll({m_reprojectLabel, m_reprojectToLabel, m_projectFromChoice, m_projectToChoice, m_reprojectButton},
            shown.reproject);
    ShowAll({m_filterLabel}, shown.filter);
    ShowAll({m_pluginChoice, m_pluginButton}, shown.plugin);
    ShowAll({m_toneMappingLabel, m_toneChoice, m_p1Field, m_p2Field, m_p3Field}, shown.toneRow);
    ShowAll({m_toneButton}, shown.toneButton);
    ShowAll({m_antiSpotLabel}, shown.antiSpot);
    ShowAll({m_blurLabel, m_blurButton, m_blurSlider, m_blurRadiusField, m_bloomCheck}, shown.blurRow);
    ShowAll({m_toneHdrLabel, m_hueCheck, m_saturationCheck, m_transferButton}, shown.transferRow);
    ShowAll({m_iconFormatChoice}, shown.iconFormat);
    ShowAll({m_backgroundFormatChoice}, shown.backgroundFormat);
    ShowAll({m_hdrFormatChoice}, shown.hdrFormat);
    ShowAll({m_exportCheck}, shown.exportCheck);
    ShowAll({m_loadImageButton}, shown.loadButton);
    ShowAll({m_exportImageButton}, shown.exportButton);
}

void ImportDialog::RefreshPages()
{
    // The pending flag is cleared first, so a later RefreshPreview does not redraw the page this
    // call rebuilds.
    m_previewPending = 0;
    const int page = m_currentPage;
    ImportPage& record = PageRecord(page);
    // The source page takes its record size from its image. It hides both image buttons and
    // returns before the output-page steps.
    if (page == PAGE_SOURCE)
    {
        const PixelSize size = SizeOf(m_pageImages[PAGE_SOURCE].get());
        record.width = size.width;
        record.height = size.height;
        MakeThumbAndPreview(PAGE_SOURCE);
        PlacePageButton(PAGE_SOURCE);
        ShowOnPreview(m_sourcePreview);
        m_setGammaLabel->Show();
        m_widthField->SetValue(FormatCInt(record.width));
        m_heightField->SetValue(FormatCInt(record.height));
        m_exportCheck->m_state = record.enabled;
        m_exportCheck->Refresh();
        m_loadImageButton->Hide();
        m_exportImageButton->Hide();
        return;
    }
    if (page == PAGE_ICON)
    {
        MakeThumbAndPreview(PAGE_ICON);
        PlacePageButton(PAGE_ICON);
        ShowIconPicture();
        ShowOnPreview(m_sourcePreview);
        m_pagePreview->m_locked = 0;
        // The icon page's fields show the crop size, not the 128-pixel image's.
        m_widthField->SetValue(FormatCInt(record.width));
        m_heightField->SetValue(FormatCInt(record.height));
        m_loadImageButton->Hide();
        m_exportImageButton->Show();
        m_exportCheck->m_state = record.enabled;
        m_exportCheck->Refresh();
        return;
    }
    const PixelSize size = SizeOf(m_pageImages[page].get());
    record.width = size.width;
    record.height = size.height;
    MakeThumbAndPreview(page);
    PlacePageButton(page);
    ShowOnPreview(*PreviewBitmapOf(page));
    m_widthField->SetValue(FormatCInt(record.width));
    m_heightField->SetValue(FormatCInt(record.height));
    m_exportCheck->m_state = record.enabled;
    m_exportCheck->Refresh();
    m_loadImageButton->Show();
    m_exportImageButton->Show();
    // A refreshed background may have changed size, so the transfer row is checked again.
    if (page == PAGE_BACKGROUND)
        ShowTransferRowBySize();
}

// Rebuilds every output page at once. The icon button gets its new thumbnail without the move and
// resize that PlacePageButton applies. The shared width and height fields and the export check are
// left holding the environment record's values.
void ImportDialog::RefreshOutputPages()
{
    m_previewPending = 0;
    MakeThumbAndPreview(PAGE_ICON);
    m_iconPicture->SetBitmapLabel(m_iconBitmap);
    m_iconPicture->SetSize(20, 390, m_iconBitmap.GetWidth(), m_iconBitmap.GetHeight());
    m_iconPicture->Refresh();
    m_pageButtons[PAGE_ICON]->SetBitmapLabel(m_iconThumb);
    m_pageButtons[PAGE_ICON]->Refresh();
    for (int page : {PAGE_BACKGROUND, PAGE_ENVIRONMENT, PAGE_REFLECTION})
    {
        ImportPage& record = PageRecord(page);
        const PixelSize size = SizeOf(m_pageImages[page].get());
        record.width = size.width;
        record.height = size.height;
        MakeThumbAndPreview(page);
        PlacePageButton(page);
        if (page == PAGE_ENVIRONMENT)
        {
            m_widthField->SetValue(FormatCInt(record.width));
            m_heightField->SetValue(FormatCInt(record.height));
            m_exportCheck->m_state = record.enabled;
        }
    }
    m_loadImageButton->Hide();
    m_exportImageButton->Hide();
}

void ImportDialog::RefreshPreview()
{
    // Nothing happens unless the flag is exactly 1, so repeated calls redraw at most once until
    // the flag is set again.
    if (m_previewPending != 1)
        return;
    const int page = m_currentPage;
    if (page == PAGE_ICON)
    {
        // The icon bitmap is drawn at 128 x 128; the other pages pass 0, 0 to FreeImageToBitmap.
        // The source page is not redrawn here.
        FreeImageToBitmap(m_pageImages[PAGE_ICON].get(), m_iconBitmap, 128, 128);
        ShowIconPicture();
    }
    else if (page != PAGE_SOURCE)
    {
        FreeImageToBitmap(m_pageImages[page].get(), *PreviewBitmapOf(page), 0, 0);
        ShowOnPreview(*PreviewBitmapOf(page));
    }
    for (ApplyButton* restore : m_restoreButtons)
        restore->Hide();
    m_previewPending = 0;
}

void ImportDialog::OnPreviewOption(wxCommandEvent&)
{
    RefreshPreview();
}

void ImportDialog::PaintBackground(wxDC& dc, const wxSize& size)
{
    dc.SetBackground(wxBrush(g_skinColours.Cbg));
    dc.Clear();
    dc.SetBrush(wxBrush(g_skinColours.COk));
    dc.SetPen(wxPen(g_skinColours.COk, 1));
    // The rectangle is anchored to the bottom-right corner. On an 800 x 600 client it starts at
    // (420, 570) and reaches (920, 630), so only its top-left part with one rounded corner is
    // visible.
    dc.DrawRoundedRectangle(size.x - 380, size.y - 30, 500, 60, 10.0);
    dc.SetBrush(wxBrush(g_skinColours.CE1bg));
    dc.SetPen(wxPen(g_skinColours.CE1bg, 1));
    // A header band at y 360 is split in two at x 155–157. Below it, eight row bands run from y
    // 378 to 504 at x 162.
    dc.DrawRectangle(15, 360, 140, 15);
    dc.DrawRectangle(157, 360, 343, 15);
    for (int y : {378, 397, 414, 432, 450, 468, 486, 504})
        dc.DrawRectangle(162, y, 338, 15);
}

void ImportDialog::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    // The background goes first so that the key marks drawn over the picture buttons are not
    // cleared.
    PaintBackground(dc, dc.GetSize());
    for (const wxWindow* button : PictureButtons())
        DrawPictureKeyMark(dc, *button, g_skinColours.CE1bg);
}

std::vector<wxWindow*> ImportDialog::PictureButtons() const
{
    std::vector<wxWindow*> buttons(m_pageButtons.begin(), m_pageButtons.end());
    buttons.push_back(m_iconPicture);
    // Null entries are dropped, so callers can dereference each window.
    buttons.erase(std::remove(buttons.begin(), buttons.end(), nullptr), buttons.end());
    return buttons;
}

void ImportDialog::OnClose(wxCommandEvent&)
{
    // Each label is destroyed and its pointer set to null, so later code that tests the pointer
    // sees no window.
    for (wxStaticText** label : {&m_titleLabel, &m_fileNameLabel, &m_formatLabel, &m_sizeLabel, &m_toneMappingLabel,
                                 &m_filterLabel, &m_reprojectLabel, &m_reprojectToLabel})
    {
        if (*label)
            (*label)->Destroy();
        *label = nullptr;
    }
    for (wxStaticText*& label : m_pageLabels)
    {
        if (label)
            label->Destroy();
        label = nullptr;
    }
    // The bitmaps are released before the page images and the dialog itself; Close(true) closes
    // without a veto.
    for (wxBitmap* bitmap : {&m_sourceThumb, &m_iconThumb, &m_backgroundThumb, &m_environmentThumb,
                             &m_reflectionThumb, &m_sourcePreview, &m_backgroundPreview, &m_environmentPreview,
                             &m_reflectionPreview, &m_iconBitmap})
        *bitmap = wxNullBitmap;
    ReleasePages();
    Close(true);
}

void ImportDialog::OnToggleHue(wxCommandEvent&)
{
    // Any nonzero value counts as on and becomes 0.
    m_useLdrHue = m_useLdrHue ? 0 : 1;
    m_hueCheck->m_state = m_useLdrHue;
    m_hueCheck->Refresh();
}

void ImportDialog::OnToggleSaturation(wxCommandEvent&)
{
    m_useLdrSaturation = m_useLdrSaturation ? 0 : 1;
    m_saturationCheck->m_state = m_useLdrSaturation;
    m_saturationCheck->Refresh();
}

void ImportDialog::OnCycleBloom(wxCommandEvent&)
{
    // Cycles 0 → 1 → 2 → 0; any other value returns to 0. The check shows the mode through
    // m_state, which takes all three values.
    m_blurMode = m_blurMode == 0 ? 1 : m_blurMode == 1 ? 2 : 0;
    m_bloomCheck->m_state = m_blurMode;
    m_bloomCheck->Refresh();
}

void ImportDialog::OnTogglePageEnabled(wxCommandEvent&)
{
    ImportPage& record = PageRecord(m_currentPage);
    // Acts on whichever page is current, so the check always edits the record the page switch last
    // loaded into it.
    record.enabled = record.enabled != 0 ? 0 : 1;
    m_exportCheck->m_state = record.enabled;
    m_exportCheck->Refresh();
    m_exportCheck->Update();
}
