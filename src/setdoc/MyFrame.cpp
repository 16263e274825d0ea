#include "setdoc/MyFrame.h"

#include "lights/MyLightCanvas.h"
#include "plates/MyPlateCanvas.h"
#include "preview/GLCanvasPlate.h"

MyFrame::MyFrame(const wxString& title) : wxFrame(nullptr, wxID_ANY, title) {}

void MyFrame::ClearSet()
{
    ClearDocument(m_lightCanvas, m_plateCanvas, m_plateView);
}

void MyFrame::ReleaseThumbnails()
{
    // An empty bitmap is the portable way to let go of the picture.
    m_iconThumb = wxBitmap();
    m_bgThumb = wxBitmap();
    m_refThumb = wxBitmap();
    m_envThumb = wxBitmap();
}
