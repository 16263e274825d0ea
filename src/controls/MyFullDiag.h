// The full-size viewer: a resizable dialog whose scrolled canvas shows SharedFloatImage at one screen pixel per
// image pixel. Dragging with a button held pans the view; the mouse events of the picture and the canvas travel
// on to the dialog, which does the panning. The picture is made once, when the canvas is built: the opener
// fills SharedFloatImage first and may empty it once the dialog is built.
#pragma once

#include <wx/bitmap.h>
#include <wx/dialog.h>
#include <wx/scrolwin.h>

#include "controls/MyDrawnControl.h"

// The picture: a borderless control that only shows its bitmap and hands every mouse event to the canvas.
class FullImg : public MyDrawnControl
{
public:
    FullImg(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxPoint& pos, const wxSize& size,
            long style = wxBORDER_NONE, const wxValidator& validator = wxDefaultValidator,
            const wxString& name = "button");

    void Draw(wxDC& dc) override;

private:
    void PassEventToParent(wxMouseEvent& event);

    wxBitmap m_picture;

    wxDECLARE_EVENT_TABLE();
};

class MyFullCan : public wxScrolledWindow
{
public:
    MyFullCan(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
              const wxString& name);
    ~MyFullCan() override;

    wxBitmap m_bitmap;                  // SharedFloatImage as it was when the canvas was built
    FullImg* m_imageButton = nullptr;   // shows m_bitmap

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void PassEventToParent(wxMouseEvent& event);

    wxDECLARE_CLASS(MyFullCan);
    wxDECLARE_EVENT_TABLE();
};

class MyFullDiag : public wxDialog
{
public:
    MyFullDiag(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxSize(500, 500),
               long style = wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxRESIZE_BORDER,
               const wxString& name = "View Pano");

    MyFullCan* m_canvas = nullptr;
    int m_dragX = 0;  // the pointer at the last press or drag step, in the canvas's window coordinates
    int m_dragY = 0;

private:
    void OnMouse(wxMouseEvent& event);
    void OnPaint(wxPaintEvent& event);

    wxDECLARE_EVENT_TABLE();
};
