// The OpenGL view in which the background plates are placed on the background panorama. No OpenGL call is made
// while the view is not on screen: uploads and deletions asked for earlier wait for the next render.
#pragma once

#include "preview/GLViewCanvas.h"
#include "preview/PlateViewState.h"

class GLCanvasPlate : public GLViewCanvas, public PlateViewState
{
public:
    GLCanvasPlate(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                  const wxString& name);
    ~GLCanvasPlate() override;

    // Deletes the textures queued for deletion once the context can be made current; returns whether the queue
    // is empty afterwards. Every render calls it first.
    bool DeleteQueuedTextures();

    // Takes the image out of SharedFloatImage as the next background (none when the slot is empty).
    void UploadBackgroundTexture();
    // Makes an image file entry `index`'s picture: it is read when the view draws it, at the size it is shown
    // (again when a zoom shows it larger). A file that does not load, or an index past the entries, changes
    // nothing.
    void LoadPlateTexture(int index, const wxString& path);
    // Draws the view now when it is on screen; performs waiting uploads first.
    void Render();

    // Whether the first render applied the fixed state.
    bool m_glReady = false;
    // From a press that grabbed or turned the active entry until its button comes up, inside the view or not.
    bool m_dragging = false;

protected:
    void ViewChanged() override;

private:
    void InitGL();
    void PerformQueuedUploads();
    // Reads the photographs the entries need now into their waiting texels, side by side.
    void ReadShownPhotos();
    void DrawPlate(int index, float alpha);

    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnEnterWindow(wxMouseEvent& event);

    wxDECLARE_EVENT_TABLE();
};
