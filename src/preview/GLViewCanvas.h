// What the program's OpenGL views share: a canvas with RGBA, double buffering and a 16-bit depth buffer, its own
// context made current only while the view is on screen, texture names deleted once that context can be reached,
// and a background the paint covers whole. No OpenGL call is made while a view is not on screen.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <wx/glcanvas.h>

struct ZoomPanState;

class GLViewCanvas : public wxGLCanvas
{
public:
    ~GLViewCanvas() override;

    // Makes the view's context current, creating it the first time; false while the view is not on screen.
    bool MakeContextCurrent();

protected:
    // Full repaint on resize; the background is left to the paint.
    GLViewCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                 const wxString& name);

    // Deletes the names once the context can be made current and empties the list; false (names kept) until
    // then. Without a current context glDeleteTextures does nothing and the names would leak for good.
    bool DeleteTextures(std::vector<unsigned int>& names);

    // Fills a bound texture with packed RGB bytes (bottom row first), linear filtering both ways.
    static void UploadTexels(unsigned int texture, int width, int height, const std::uint8_t* texels);
    // Replaces `texture` (0: none yet) by a new texture of the texels; with a current context only.
    static void ReplaceTexture(unsigned int& texture, int width, int height, const std::vector<std::uint8_t>& texels);

    // Clears colour and depth to transparent black and leaves the model-view matrix current and reset, with
    // smoothly shaded texturing on: the start of every view's frame (the projection matrix is left as it is).
    static void ClearFrame();

    // Starts a frame of a flat view that zooms and pans (the world map, the plate view): the viewport of the view's
    // canvas size, a clear to transparent black, blending by alpha, the projection of its zoom and pan (the pan
    // first held inside the picture), and the picture's square drawn over it all in white with `texture` bound
    // (0: untextured), which stays bound.
    static void DrawZoomPanBackground(ZoomPanState& view, unsigned int texture);

    // Erase handler of the views: nothing to erase.
    void OnEraseBackground(wxEraseEvent& event);

private:
    std::unique_ptr<wxGLContext> m_context;
};
