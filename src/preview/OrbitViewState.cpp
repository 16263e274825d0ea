/*
 * Turns wheel and motion events into exposure and turn changes for the views inside a map, without
 * any OpenGL calls.
 */
#include "preview/OrbitViewState.h"

bool OrbitViewState::WheelExposure(int rotation)
{
    if (rotation == 0)
        return false;
    m_exposure *= rotation > 0 ? 1.2f : 0.8f;
    // The negated test also catches NaN.
    if (!(m_exposure > 0.0f))
        m_exposure = 0.001f;
    // Clearing the flag makes the next render rebuild the texture.
    m_glReady = false;
    return true;
}

bool OrbitViewState::MoveTo(float x, float y, bool buttonHeld)
{
    const bool turned = buttonHeld;
    if (turned)
    {
        m_yaw += x - m_lastMouseX;
        m_pitch += y - m_lastMouseY;
    }
    m_lastMouseX = x;
    m_lastMouseY = y;
    return turned;
}
