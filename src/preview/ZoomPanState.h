// Zoom and pan of a flat OpenGL view (the plate view, the world map): the picture fills the square (-1, -1) to
// (1, 1), x right and y up, and a picture point (x, y) shows at device position ((x + pan) * zoom). Plain
// arithmetic, so the mouse mapping is tested without a display.
#pragma once

struct ViewPoint
{
    float x = 0.0f;
    float y = 0.0f;
};

struct ZoomPanState
{
    virtual ~ZoomPanState() = default;

    float m_zoom = 1.0f;  // at least 1
    float m_panX = 0.0f;  // view units
    float m_panY = 0.0f;
    int m_canvasWidth = 0;  // the size mouse positions are mapped against
    int m_canvasHeight = 0;
    int m_lastMouseX = 0;  // last cursor position of a middle-button pan
    int m_lastMouseY = 0;

    // Wheel zoom about a canvas point: one step of a quarter per event, never below 1; the picture point under
    // the cursor stays put. False (nothing changed) on a canvas without area.
    bool Zoom(int rotation, int px, int py);
    // Keeps the picture covering the view: the pan stays within [1/zoom - 1, 1 - 1/zoom].
    void ClampPan();
    // Moves the pan with the cursor from the last position, held as ClampPan holds it; the position becomes the
    // last one. False (nothing changed) on a canvas without area.
    bool PanTo(int x, int y);
    // The picture point under a canvas position at the current zoom and pan; false on a canvas without area.
    bool PointAt(int px, int py, ViewPoint& point) const;

protected:
    bool HasCanvasArea() const { return m_canvasWidth > 0 && m_canvasHeight > 0; }
    // Run after a change that should show; the window repaints.
    virtual void ViewChanged() {}
};
