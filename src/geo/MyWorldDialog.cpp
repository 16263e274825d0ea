#include "geo/MyWorldDialog.h"

#include <algorithm>

#include <wx/dcclient.h>

#include "geo/GeoCore.h"
#include "imaging/ImageFile.h"
#include "imaging/SharedFloatImage.h"
#include "imaging/SquareTexture.h"
#include "preview/GLCanvasW.h"

namespace {

// The world map's texture: sharp enough when zoomed, small enough for any OpenGL.
constexpr int kMapTextureMin = 128;
constexpr int kMapTextureMax = 2048;

}  // namespace

wxBEGIN_EVENT_TABLE(MyWorldDialog, wxDialog)
    EVT_KEY_DOWN(MyWorldDialog::OnKeyDown)
    EVT_RIGHT_DOWN(MyWorldDialog::OnRightDown)
    EVT_SIZE(MyWorldDialog::OnSize)
    EVT_PAINT(MyWorldDialog::OnPaint)
wxEND_EVENT_TABLE()

MyWorldDialog::MyWorldDialog(wxWindow* parent, wxWindowID id, const wxString& mapPath, const wxString& title,
                             const wxPoint& pos, const wxSize& size, long style, const wxString& name,
                             float startLatitude, float startLongitude)
    : wxDialog(parent, id, title, pos, size, style, name),
      m_pickX(startLongitude),
      m_pickY(startLatitude),
      m_startX(startLongitude),
      m_startY(startLatitude)
{
    SetMinSize(wxSize(kMinWidth, kMinHeight));
    {
        FreeImagePtr map = LoadImageFile(mapPath);
        SharedFloatImage = FitToPowerOfTwoSquare(map.get(), kMapTextureMin, kMapTextureMax);
    }
    // The view takes the map at its first draw, once on screen.
    m_mapView = new GLCanvasW(this, wxID_ANY, wxPoint(0, 0), GetClientSize(), 0, "3DView");
    m_mapView->m_pickX = m_pickX;
    m_mapView->m_pickY = m_pickY;
    m_pickView = GetClientSize();
    // Before the view's own handler moves the mark: how fine a pixel of the map was where it was clicked.
    m_mapView->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) {
        event.Skip();
        m_pickView = wxSize(m_mapView->m_canvasWidth, m_mapView->m_canvasHeight);
        m_pickZoom = m_mapView->m_zoom;
    });
    m_mapView->SetFocus();
}

double MyWorldDialog::PickedLatitude() const
{
    return MapPickDegrees(m_pickY, 180.0, m_pickView.y, m_pickZoom);
}

double MyWorldDialog::PickedLongitude() const
{
    return MapPickDegrees(m_pickX, 360.0, m_pickView.x, m_pickZoom);
}

void MyWorldDialog::CopyPick()
{
    m_pickX = m_mapView->m_pickX;
    m_pickY = m_mapView->m_pickY;
}

void MyWorldDialog::OnKeyDown(wxKeyEvent& event)
{
    CopyPick();
    const int key = event.GetKeyCode();
    if (key == WXK_ESCAPE)
    {
        m_result = 0;
        Close(true);
    }
    else if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER)
    {
        m_result = 1;
        Close(true);
    }
}

void MyWorldDialog::OnRightDown(wxMouseEvent&)
{
    // Accepts the mark where it is: the press does not move it.
    m_result = 1;
    CopyPick();
    Close(true);
}

void MyWorldDialog::OnSize(wxSizeEvent& event)
{
    const wxSize size = event.GetSize();
    const wxSize fitted(std::max(size.x, kMinWidth), std::max(size.y, kMinHeight));
    if (fitted != size)
        SetSize(fitted);
    // The view covers the client area, so every point of the map can be clicked.
    if (m_mapView)
        m_mapView->SetSize(GetClientSize());
    Refresh();
}

void MyWorldDialog::OnPaint(wxPaintEvent&)
{
    // The view covers the client area.
    wxPaintDC dc(this);
}
