// The progress bar of long image operations: a flat bar whose length (its window width) shows how far the work
// has come. It draws only its background colour until some progress is set, then fills itself completely in
// RGB(120, 160, 200).
//
// The code that drives it during a blocking loop follows Start, Step after each step, Finish; each repaints at
// once, since the event loop does not run until the work is done.
#pragma once

#include "controls/MyDrawnControl.h"

class WaitButton : public MyDrawnControl
{
public:
    WaitButton(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = wxBORDER_NONE,
               const wxValidator& validator = wxDefaultValidator, const wxString& name = wxControlNameStr);

    void Draw(wxDC& dc) override;

    // Before the work loop: no length yet, shown.
    void Start();
    // After step `done` of `total`: m_progress in percent, 2 pixels of length per percent, height 8.
    void Step(long long done, long long total);
    // The same for work that counts in percent; repaints only when the bar's length changes, so a fine-grained
    // operation does not repaint at every report. True when it repainted.
    bool StepPercent(double percent);
    // After the loop: no length, hidden.
    void Finish();

    double m_progress = 0.0;  // percent done, 0 to 100

private:
    void RepaintNow();
};
