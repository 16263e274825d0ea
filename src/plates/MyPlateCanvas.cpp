#include "plates/MyPlateCanvas.h"

#include <wx/textctrl.h>

#include "app/Skin.h"
#include "controls/ApplyButton.h"
#include "controls/MyCheckbox.h"
#include "platform/Paths.h"
#include "plates/PlateThumbnail.h"
#include "setdoc/MainWindowIds.h"

wxIMPLEMENT_DYNAMIC_CLASS(MyPlateCanvas, wxScrolledWindow);

namespace {

constexpr int kThumbnailSide = 128;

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
    Create(parent, id, pos, size, style, "test canvas");
    SetScrollRate(10, 10);
    SetVirtualSize(size);
    SetBackgroundColour(g_skinColours.Cbg);
}

MyPlateCanvas::~MyPlateCanvas()
{
    ClearPlates();
    HideAll(TextFields());
}

std::vector<wxWindow*> MyPlateCanvas::TextFields() const
{
    return {m_fileText,      m_thumbText,     m_rollText,  m_uText,      m_vText,         m_hfovText,   m_realHfovText,
            m_camHeightText, m_multiText,     m_gammaText, m_distanceText, m_commentText, m_previewText};
}

void MyPlateCanvas::QueueCommand(int id)
{
    auto* command = new wxCommandEvent(wxEVT_BUTTON, id);
    command->SetEventObject(this);
    GetEventHandler()->QueueEvent(command);
}

void MyPlateCanvas::PlateAdded()
{
    m_thumbBitmaps.emplace_back();
    QueueCommand(ID_PLATES_CHANGED);
}

void MyPlateCanvas::PlateDeleted(int index)
{
    m_thumbBitmaps.erase(m_thumbBitmaps.begin() + index);
    std::vector<wxWindow*> fields = TextFields();
    if (m_plateCount > 0)
    {
        // The first plate is selected now; its file field stays where it is.
        fields.erase(fields.begin());
        HideAll(fields);
    }
    else
    {
        // No plate is left to edit: nothing of the editors may stay clickable.
        HideAll(fields);
        HideAll({m_importButton, m_loadThumbButton, m_loadPreviewButton, m_applyToMapsBox, m_applyToPlateBox});
    }
    QueueCommand(ID_PLATES_CHANGED);
    if (GetHandle())
        Refresh();
}

void MyPlateCanvas::PlatesCleared()
{
    std::vector<wxBitmap>().swap(m_thumbBitmaps);
}

void MyPlateCanvas::PlateTextSet()
{
    QueueCommand(ID_PLATES_CHANGED);
}

void MyPlateCanvas::LoadPlateThumb(const wxString& name)
{
    if (!IsPlate(m_currentPlate))
        return;
    const auto i = static_cast<size_t>(m_currentPlate);
    plateThumb[i] = name;
    m_thumbBitmaps[i] = LoadPlateThumbnail(JoinPath(m_imageFolder, name), kThumbnailSide);
    QueueCommand(ID_PLATES_CHANGED);
}
