// What an OpenGL view rendered, read back from its back buffer, and the wait for a window the X server has not
// mapped yet: GL draws only on a window that is on screen.
#pragma once

#include <GL/gl.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <wx/app.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>
#include <wx/window.h>

// The X server maps a window some time after Show returns.
inline bool WaitUntilOnScreen(wxWindow* window)
{
    wxStopWatch watch;
    while (!window->IsShownOnScreen() && watch.Time() < 5000)
    {
        wxTheApp->Yield(true);
        wxMilliSleep(10);
    }
    wxTheApp->Yield(true);
    return window->IsShownOnScreen();
}

// The context's buffers as every view asks for them: double-buffered, with a depth buffer of 16 bits or more.
inline void ExpectDoubleBufferAndDepth()
{
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    EXPECT_GE(depthBits, 16);
    GLboolean doubleBuffer = GL_FALSE;
    glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffer);
    EXPECT_EQ(doubleBuffer, GL_TRUE);
}

struct Rgb
{
    int r, g, b;
};

// The frame just rendered, read from the back buffer before anything else draws; rows counted from the top.
class RenderedFrame
{
public:
    RenderedFrame(int width, int height) : m_width(width), m_height(height), m_pixels(size_t(width) * height * 3)
    {
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, m_pixels.data());
    }
    Rgb At(int x, int yFromTop) const
    {
        const size_t i = (size_t(m_height - 1 - yFromTop) * m_width + x) * 3;
        return {m_pixels[i], m_pixels[i + 1], m_pixels[i + 2]};
    }
    // Whether most pixels of the block pass the test: grid and cross lines run through the pictures.
    bool Mostly(int x0, int y0, int size, const std::function<bool(const Rgb&)>& test) const
    {
        int hits = 0;
        for (int y = y0; y < y0 + size; ++y)
            for (int x = x0; x < x0 + size; ++x)
                hits += test(At(x, y)) ? 1 : 0;
        return hits * 2 > size * size;
    }

private:
    int m_width, m_height;
    std::vector<unsigned char> m_pixels;
};
