/*
 * Builds the full-size viewer. FullImg shows the bitmap, and MyFullCan scrolls it inside the
 * dialog, having converted SharedFloatImage once when it was built. Both pass their mouse events
 * on. MyFullDiag::OnMouse maps each event's position into canvas coordinates, notes where a left
 * press fell, and on each drag step scrolls the canvas to the position PanScroll gives.
 */
#include "controls/MyFullDiag.h"

#include <algorithm>

#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include "controls/DialogKeys.h"
#include "skin/DisplayBitmapWx.h"
#include "skin/Skin.h"
#include "controls/EventPassing.h"
#include "controls/FullViewRules.h"
#include "imaging/SharedFloatImage.h"

inline constexpr int kFullImageId = 800;

wxBEGIN_EVENT_TABLE(FullImg, MyDrawnControl)
    EVT_MOUSE_EVENTS(FullImg::PassEventToParent)
wxEND_EVENT_TABLE()

wxIMPLEMENT_CLASS(MyFullCan, wxScrolledWindow);

wxBEGIN_EVENT_TABLE(MyFullCan, wxScrolledWindow)
    EVT_PAINT(MyFullCan::OnPaint)
    EVT_SIZE(MyFullCan::OnSize)
    EVT_MOUSE_EVENTS(MyFullCan::PassEventToParent)
wxEND_EVENT_TABLE()

wxBEGIN_EVENT_TABLE(MyFullDiag, wxDialog)
    EVT_MOUSE_EVENTS(MyFullDiag::OnMouse)
    EVT_PAINT(MyFullDiag::OnPaint)
wxEND_EVENT_TABLE()

FullImg::FullImg(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxPoint& pos, const wxSize& size,
                 long style, const wxValidator& validator, const wxString& name)
    : m_picture(bitmap)
{
    SetBitmapSize(bitmap);
    Create(parent, id, pos, size, style, validator, name);
    // The dialog reads the mouse for panning; a click would mean nothing to it.
    SetClickDelivery(false);
}

void FullImg::Draw(wxDC& dc)
{
    MyDrawnControl::Draw(dc);
    DrawPicture(dc, m_picture, 0, 0, false);
}

void FullImg::PassEventToParent(wxMouseEvent& event)
{
    ::PassEventToParent(event);
}

MyFullCan::MyFullCan(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                     const wxString& name)
    : wxScrolledWindow(parent, id, pos, size, style, name)
{
    // One scroll unit is one pixel, so Scroll and GetViewStart work in image pixels.
    SetScrollRate(1, 1);
    SetScrollbars(1, 1, 1, 1, 0, 0);
    int width = 0;
    int height = 0;
    // An empty SharedFloatImage leaves the canvas and the picture at 0 x 0.
    if (FIBITMAP* image = SharedFloatImage.get())
    {
        width = static_cast<int>(FreeImage_GetWidth(image));
        height = static_cast<int>(FreeImage_GetHeight(image));
        // If the conversion fails, the size goes back to 0 x 0 rather than keep the image's size
        // with no bitmap to fill it.
        if (!FreeImageToBitmap(image, m_bitmap, width, height))
            width = height = 0;
    }
    SetVirtualSize(width, height);
    // The picture control is exactly the image's size and sits at the canvas's origin, so
    // scrolling moves it whole.
    m_imageButton = new FullImg(this, kFullImageId, m_bitmap, wxPoint(0, 0), wxSize(width, height), wxBORDER_NONE,
                                wxDefaultValidator, "button");
    m_imageButton->SetBackgroundColour(g_skinColours.Cbg);
    m_imageButton->Show();
    m_imageButton->Refresh();
}

MyFullCan::~MyFullCan() = default;

void MyFullCan::OnPaint(wxPaintEvent&)
{
    // The picture is the child; the canvas itself has nothing to draw.
    wxPaintDC dc(this);
}

void MyFullCan::OnSize(wxSizeEvent&)
{
    Layout();
    // Recomputes the scrollbars for the new client size against the unchanged virtual size.
    AdjustScrollbars();
}

void MyFullCan::PassEventToParent(wxMouseEvent& event)
{
    ::PassEventToParent(event);
}

MyFullDiag::MyFullDiag(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                       const wxSize& size, long style, const wxString& name)
    : wxDialog(parent, id, title, pos, size, style, name)
{
    SetBackgroundColour(g_skinColours.Cbg);
    AnswerEscapeAndReturn(*this, wxID_NONE);
    const wxSize outer = GetSize();
    // GTK answers -1 for metrics it does not know.
    const int barWidth = std::max(0, wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this));
    const int barHeight = std::max(0, wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, this));
    // The canvas is the outer size less one bar each way: 500 x 500 with 15-pixel bars gives 485 x
    // 485.
    m_canvas = new MyFullCan(this, wxID_ANY, wxPoint(0, 0), wxSize(outer.x - barWidth, outer.y - barHeight),
                             wxHSCROLL | wxVSCROLL, "scrolledWindow");
    // A spacer of the outer size keeps the dialog from being made smaller than it opened; the canvas is not in
    // the sizer and keeps its size when the dialog grows.
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(outer.x, outer.y);
    SetSizer(sizer);
    // The dialog's minimum size becomes the sizer's, that is the outer size it opened at.
    sizer->SetSizeHints(this);
    m_canvas->Show();
}

void MyFullDiag::OnMouse(wxMouseEvent& event)
{
    // The event may come from the picture, the canvas or the dialog; each reports in its own coordinates.
    wxPoint pointer = event.GetPosition();
    // Positions are mapped through the screen. An event object that is not a window leaves the
    // position as it came.
    if (auto* source = dynamic_cast<wxWindow*>(event.GetEventObject()))
        pointer = m_canvas->ScreenToClient(source->ClientToScreen(pointer));
    if (event.LeftDown())
    {
        m_dragX = pointer.x;
        m_dragY = pointer.y;
    }
    else if (event.Dragging())
    {
        const wxPoint start = m_canvas->GetViewStart();
        // How far the canvas can still scroll each way: a 2000-pixel-wide image in a 485-pixel
        // view leaves 1515.
        const wxSize room = m_canvas->GetVirtualSize() - m_canvas->GetClientSize();
        const ScrollPoint to = PanScroll(pointer.x, pointer.y, m_dragX, m_dragY, {start.x, start.y},
                                         {room.x, room.y});
        // The dialog does not skip mouse events, so panning ends here.
        m_canvas->Scroll(to.x, to.y);
        // Updated after each step, so the next step moves only by the motion since this one.
        m_dragX = pointer.x;
        m_dragY = pointer.y;
    }
}

void MyFullDiag::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    // Repaints whatever the canvas has pending at once, rather than waiting for its own paint
    // event.
    m_canvas->Update();
}
