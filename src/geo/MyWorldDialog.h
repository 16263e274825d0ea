// "Location": the world map in an OpenGL view with a red mark at the set's location; the wheel zooms, the middle
// button pans, a left click moves the mark, Return or a right click accepts, Escape cancels.
#pragma once

#include <wx/dialog.h>

class GLCanvasW;

class MyWorldDialog : public wxDialog
{
public:
    // The map file is fitted into SharedFloatImage for the view's first draw; a map that cannot be read leaves the
    // view untextured. The start position comes as latitude / 180 and longitude / 360.
    MyWorldDialog(wxWindow* parent, wxWindowID id, const wxString& mapPath, const wxString& title,
                  const wxPoint& pos, const wxSize& size, long style, const wxString& name, float startLatitude,
                  float startLongitude);

    static constexpr int kMinWidth = 600;
    static constexpr int kMinHeight = 300;

    int m_result = 0;  // 1 when accepted
    GLCanvasW* m_mapView = nullptr;
    float m_pickX = 0.0f;  // longitude / 360
    float m_pickY = 0.0f;  // latitude / 180

    // Whether the mark was moved from where the dialog put it: a location accepted unmoved stays the set's own,
    // untouched by the float the mark is held in.
    bool MarkMoved() const { return m_pickX != m_startX || m_pickY != m_startY; }
    // The picked position in degrees, to the digits one pixel of the map spanned when it was clicked.
    double PickedLatitude() const;
    double PickedLongitude() const;

private:
    float m_startX = 0.0f;
    float m_startY = 0.0f;
    // The view's size and zoom at the last left click, which set the mark.
    wxSize m_pickView;
    double m_pickZoom = 1.0;

    void CopyPick();
    void OnKeyDown(wxKeyEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnPaint(wxPaintEvent& event);

    wxDECLARE_EVENT_TABLE();
};
