// The turn and brightness of the views seen from inside a map (the sphere and the object preview): a drag turns
// the view one degree per pixel, the wheel changes the exposure. Plain arithmetic, tested without a display.
#pragma once

struct OrbitViewState
{
    virtual ~OrbitViewState() = default;

    float m_yaw = 0.0f;  // degrees, no limits
    float m_pitch = 0.0f;
    float m_exposure = 1.0f;  // never 0 or below
    bool m_glReady = false;   // fixed state and texture are current; an exposure change clears it
    float m_lastMouseX = 0.0f;
    float m_lastMouseY = 0.0f;

    // One wheel event: forward x 1.2, backward x 0.8, at least 0.001; true when the exposure changed (the texture
    // must then be made again).
    bool WheelExposure(int rotation);
    // One mouse position: with a button held the view turns by the distance from the last position (true);
    // the position becomes the last one either way.
    bool MoveTo(float x, float y, bool buttonHeld);
};
