// The world-map view of the location picker: the map drawn flat with zoom and pan; a left click picks a position,
// marked by a red dot with cross lines. Keys and right presses go on to the dialog that holds the view.
#pragma once

#include <cstdint>
#include <vector>

#include "preview/GLViewCanvas.h"
#include "preview/ZoomPanState.h"

class GLCanvasW : public GLViewCanvas, public ZoomPanState
{
public:
    GLCanvasW(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style = 0,
              const wxString& name = "3DView");

    // Draws the view now when it is on screen. The first render takes the map out of SharedFloatImage (a square
    // float picture; an empty slot leaves the map untextured) and leaves the slot empty.
    void Render();

    unsigned int m_texture = 0;  // 0: none yet
    // The picked position in half map units, -0.5 to 0.5, x to the east, y to the north: longitude m_pickX * 360,
    // latitude m_pickY * 180.
    float m_pickX = 0.0f;
    float m_pickY = 0.0f;
    bool m_glReady = false;  // the first render applied the fixed state and took the map

protected:
    void ViewChanged() override;

private:
    void InitGL();
    void DrawDot(float x, float y);

    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnDrag(wxMouseEvent& event);
    void PassKeyToParent(wxKeyEvent& event);
    void PassRightDownToParent(wxMouseEvent& event);

    wxDECLARE_EVENT_TABLE();
};
