#include "preview/MyGLDiag.h"

#include <wx/dcclient.h>

#include "controls/DialogKeys.h"
#include "controls/EventPassing.h"
#include "preview/GLCanvas.h"
#include "skin/Skin.h"

wxBEGIN_EVENT_TABLE(MyGLDiag, wxDialog)
    EVT_BUTTON(wxID_EXIT, MyGLDiag::CloseOnEvent)
    EVT_PAINT(MyGLDiag::OnPaint)
wxEND_EVENT_TABLE()

MyGLDiag::MyGLDiag(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
                   long style, const wxString& name)
    : wxDialog(parent, id, title, pos, size, style, name)
{
    SetBackgroundColour(g_skinColours.Cbg);
    // The viewer has no close control of its own: Escape or the close box.
    AnswerEscapeAndReturn(*this, wxID_NONE);
    m_view = new GLCanvas(this, wxID_ANY, wxPoint(0, 0), wxSize(500, 500), 0, "3DView");
    // The view draws at its first paint once on screen; nothing can be drawn before.
    m_view->Refresh(false);
    Refresh();
}

void MyGLDiag::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    m_view->Render();
}

void MyGLDiag::CloseOnEvent(wxCommandEvent& event)
{
    ::CloseOnEvent(event);
}
