// The main window: it holds the open set and reaches its lights and plates through its child windows.
#pragma once

#include <wx/bitmap.h>
#include <wx/frame.h>
#include <wx/image.h>

#include "platform/SafeFile.h"
#include "setdoc/SetDocument.h"

class MyLightCanvas;
class MyPlateCanvas;
class GLCanvasPlate;
class MyHistoFrame;

class MyFrame : public wxFrame, public SetDocument
{
public:
    explicit MyFrame(const wxString& title);

    // Returns the editor to an empty set.
    void ClearSet();

    // Reads the settings file of the program folder into the settings. Always true.
    bool LoadConfig();
    // Writes the open set as a description file. A failed write keeps the old file and says why.
    WriteResult WriteSetFile(const wxString& path);
    // The colour of a "SUNcolor" or "LIGHTcolor" line, into m_sunColour.
    void ParseColourTriple(const wxString& line);
    // Fills the histogram panel from the map on screen and repaints it.
    void UpdateHistogram();

    wxString m_programFolder;  // where the settings file and the skin live

    wxImage m_previewImage;  // 8-bit image the image loaders draw into
    wxBitmap m_previewBitmap;  // display bitmap of the current map, 500 x 250
    // Labels of the left-column map buttons.
    wxBitmap m_iconThumb;
    wxBitmap m_bgThumb;
    wxBitmap m_envThumb;
    wxBitmap m_refThumb;

    // Child windows, owned by the window.
    MyLightCanvas* m_lightCanvas = nullptr;
    MyPlateCanvas* m_plateCanvas = nullptr;
    GLCanvasPlate* m_plateView = nullptr;
    MyHistoFrame* m_histogram = nullptr;

protected:
    void ReleaseThumbnails() override;
};
