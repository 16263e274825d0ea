// The OpenGL view in which the background plates are placed on the background panorama.
#pragma once

#include <memory>

#include <wx/glcanvas.h>

#include "preview/PlateViewState.h"

class GLCanvasPlate : public wxGLCanvas, public PlateViewState
{
public:
    GLCanvasPlate(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                  const wxString& name);
    ~GLCanvasPlate() override;

    // Makes the view's context current; false while the view is not on screen, when the toolkit refuses.
    bool MakeContextCurrent();
    // Deletes the textures queued for deletion once the context can be made current; returns whether the queue
    // is empty afterwards. Every render calls it first.
    bool DeleteQueuedTextures();

    int m_canvasWidth = 0;  // the size mouse positions are mapped against
    int m_canvasHeight = 0;

private:
    std::unique_ptr<wxGLContext> m_context;
};
