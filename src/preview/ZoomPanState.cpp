/*
 * Maps mouse input to the flat view's zoom and pan, each step keeping device = (x + pan) * zoom
 * consistent.
 */
#include "preview/ZoomPanState.h"

#include <algorithm>

bool ZoomPanState::Zoom(int rotation, int px, int py)
{
    if (!HasCanvasArea())
        return false;
    const float zoom = m_zoom;
    float next = zoom;
    // Each step is a quarter of the current zoom, so steps do not undo each other: 2 goes to 2.5
    // and then back to 1.875. The pan is not clamped here.
    if (rotation > 0)
        next = zoom + 0.25f * zoom;
    else if (rotation < 0)
        next = zoom - 0.25f * zoom;
    next = std::max(next, 1.0f);
    const float nx = 2.0f * static_cast<float>(px) / static_cast<float>(m_canvasWidth) - 1.0f;
    const float ny = 2.0f * static_cast<float>(py) / static_cast<float>(m_canvasHeight) - 1.0f;
    // Solving n / zoom - pan = n / next - pan' keeps the point under the cursor. Canvas y runs
    // down, so the y terms are reversed.
    m_panX += nx / next - nx / zoom;
    m_panY += ny / zoom - ny / next;
    m_zoom = next;
    ViewChanged();
    return true;
}

void ZoomPanState::ClampPan()
{
    m_zoom = std::max(m_zoom, 1.0f);
    const float h = 1.0f / m_zoom;
    // At zoom 2, h is 0.5 and the pan is held to [-0.5, 0.5].
    if ((m_panX - 1.0f) / h > -1.0f)
        m_panX = 1.0f - h;
    if ((m_panX + 1.0f) / h < 1.0f)
        m_panX = h - 1.0f;
    if ((m_panY - 1.0f) / h > -1.0f)
        m_panY = 1.0f - h;
    if ((m_panY + 1.0f) / h < 1.0f)
        m_panY = h - 1.0f;
}

bool ZoomPanState::PanTo(int x, int y)
{
    if (!HasCanvasArea())
        return false;
    // A pixel is 2 / canvas size view units, divided by the zoom. Y is subtracted because canvas y
    // runs down.
    m_panX += static_cast<float>(x - m_lastMouseX) / m_zoom / static_cast<float>(m_canvasWidth) * 2.0f;
    m_panY -= static_cast<float>(y - m_lastMouseY) / m_zoom / static_cast<float>(m_canvasHeight) * 2.0f;
    ClampPan();
    m_lastMouseX = x;
    m_lastMouseY = y;
    ViewChanged();
    return true;
}

bool ZoomPanState::PointAt(int px, int py, ViewPoint& point) const
{
    if (!HasCanvasArea())
        return false;
    point.x = (2.0f * static_cast<float>(px) / static_cast<float>(m_canvasWidth) - 1.0f) / m_zoom - m_panX;
    point.y = (1.0f - 2.0f * static_cast<float>(py) / static_cast<float>(m_canvasHeight)) / m_zoom - m_panY;
    return true;
}
