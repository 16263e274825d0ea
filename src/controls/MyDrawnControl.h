// The one base of every control the program draws itself.
//
// On GTK a wxBitmapButton subclass receives no paint events and cannot host a child window, so the drawn
// controls are plain wxControls (no border) that paint themselves and produce the button-clicked event a native
// button would: when a left press and the following left release both happen inside the control, a
// wxEVT_BUTTON command event with the control's id is processed at once and travels up to the parent, where
// owners bind it as they would a native button's.
//
// Deriving from it:
// - Call Create(parent, id, pos, size, style, validator, name) from the constructor. The border is always none
//   and the background style is wxBG_STYLE_PAINT (erasing does nothing, the paint handler covers everything).
//   A default size takes the size of SetBitmapSize() (call it before Create), so a control built from a
//   skin picture comes out at the picture's size; without a valid picture it is 16 x 16.
// - Paint by overriding Draw(wxDC&): the base's paint handler opens the paint DC and calls it, and tests call
//   it on a memory DC. The default clears to the background colour.
// - Handle the mouse in the subclass's own static event table (EVT_MOUSE_EVENTS). Static tables run the
//   subclass's entry first and reach the base's entry only when the subclass calls event.Skip(), so a subclass
//   that does not skip a left press or release (it keeps the press for itself) produces no click. Dynamic
//   Bind() handlers would run before both and are not meant for this.
// - A child window that covers part of the control (a caption) takes the mouse events over its area on GTK;
//   pass it to ForwardMouseFrom() and its presses, releases and motion reach the control as if they fell on it.
// - A control that lets its presses travel on to the parent rather than clicking (a view the parent reads the
//   mouse of) calls SetClickDelivery(false): it still skips every event, and the base then sends no click.
// - A control the user presses (a button, a switch, a check box) calls PressedByKeys(): Tab reaches it, a mark
//   drawn inside its edge shows that it has the keyboard, and Space, Return or the keypad's Enter send its click
//   as a mouse click does. Keys it does not press with go on to its window (Escape, shortcuts). A control that
//   answers keys of its own (a drop-down, a colour swatch) calls ReachedByKeys() and handles them itself.
// - Tab passes over every other drawn control: a stop the keyboard could do nothing with would only seem to lose
//   it. Clicks and SetFocus() from code still give such a control the keyboard.
#pragma once

#include <wx/bitmap.h>
#include <wx/control.h>

#include "controls/CanvasDrawing.h"

class wxDC;
class wxStaticText;

class MyDrawnControl : public wxControl
{
public:
    MyDrawnControl() = default;

    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0, const wxValidator& validator = wxDefaultValidator,
                const wxString& name = wxControlNameStr);

    // Paints the control's whole client area.
    virtual void Draw(wxDC& dc);

    // The width of a bitmap argument that may be invalid (a skin picture that failed to load): 0 then.
    static int BitmapWidth(const wxBitmap& bitmap) { return bitmap.IsOk() ? bitmap.GetWidth() : 0; }

protected:
    // The size a default-sized control takes: the picture it is made from.
    void SetBitmapSize(const wxBitmap& bitmap);
    wxSize DoGetBestSize() const override;

    // A caption beside the picture: a static-text child in the 8-point swiss font, its text shown as it stands
    // (no mnemonic), its mouse events forwarded to the control.
    wxStaticText* CreateCaption(const wxString& text, const wxPoint& pos, const wxColour& foreground,
                                const wxColour& background);

    // Sends the child's mouse events (all but enter and leave, which belong to the control as a whole) to this
    // control in its own coordinates.
    void ForwardMouseFrom(wxWindow* child);

    // Enter, or motion with none of the five mouse buttons held: the events that start a highlight.
    static bool StartsHover(const wxMouseEvent& event);

    // Reports the click: a wxEVT_BUTTON command event with this control's id, processed at once.
    void SendClick();

    // Whether a press and release inside the control send the click (on unless switched off).
    void SetClickDelivery(bool on) { m_clickDelivery = on; }

    // The keyboard reaches the control and presses it (see above).
    void PressedByKeys();
    // Tab reaches the control and the mark shows while it has the keyboard; its keys are its own.
    void ReachedByKeys();
    // What the mark is drawn over, so that it stands out from it, and where it runs.
    virtual wxColour KeyMarkGround() const { return GetBackgroundColour(); }
    virtual wxRect KeyMarkRect() const { return wxRect(GetClientSize()).Deflate(1); }

public:
    // Whether the keyboard reaches it (ReachedByKeys or PressedByKeys): such a control answers Return itself.
    bool TakesKeys() const { return m_reachedByKeys; }
    bool AcceptsFocusFromKeyboard() const override;

private:
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnKey(wxKeyEvent& event);
    void OnFocus(wxFocusEvent& event);

    wxSize m_bitmapSize = wxDefaultSize;
    bool m_leftPressed = false;
    bool m_clickDelivery = true;
    bool m_pressedByKeys = false;
    bool m_reachedByKeys = false;
    bool m_creating = false;

    wxDECLARE_EVENT_TABLE();
};
