#include "geo/MyWorldDialog.h"

#include <algorithm>

#include <wx/dcclient.h>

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
    : wxDialog(parent, id, title, pos, size, style, name), m_pickX(startLongitude), m_pickY(startLatitude)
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
    m_mapView->SetFocus();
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
