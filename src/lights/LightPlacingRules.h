// The decisions of the main window's light tools, without a window: what one mouse event does while a light or
// the sun is placed with the panorama preview, where a release puts the sun, how many lights "Add Multible
// Lights" appends and which mode the generate-lights button runs in.
#pragma once

// Whether the preview's last pointer position (x, y) lies strictly inside its w x h window.
bool InsidePreview(double x, double y, int width, int height);

// What the main window's mouse handler does with one event, from the placing state and what the preview
// recorded of the event (its click state: 0 nothing, 1 press or drag, 2 release).
struct PickStep
{
    bool passOn = false;        // not placing, or the preview saw nothing: the event only travels on
    bool follow = false;        // the light follows the dot and the list's editors hide
    bool takePosition = false;  // ... and the dot's place, colour and intensity are taken (inside, on a map page)
    bool keepPlacing = false;   // placing goes on after this event
    // Placing ends. At a release in click mode the sun goes where the button was let go (as the placing switch
    // would put it); after a drag out of the preview the sun is only moved by the map shift when "Apply to
    // Light" is ticked.
    bool endAtRelease = false;
    bool endByDragOut = false;
};
PickStep DecidePickStep(int placingMode, int clickMode, double clickState, int page, double x, double y, int width,
                        int height);

// Where stopping the placing puts the sun: only on a map page, while the preview is in click mode and its last
// position lies inside it; the position as fractions of the preview, in single precision.
struct SunStop
{
    bool moves = false;
    float u = 0.0f;
    float v = 0.0f;
};
SunStop SunStopPosition(int page, int clickMode, double x, double y, int width, int height);

// The number of lights "Add Multible Lights" appends for an amount: ceil(amount) for an amount above 0, none
// otherwise (NaN included), and never more than kMaxLightsPerCommand at once.
inline constexpr int kMaxLightsPerCommand = 1000;
int LightsToAdd(double amount);

// The light extraction mode the generate-lights button's click chooses: 0 plain, 1 intensities summing to the
// target (Alt), 2 the largest equal to the target (Ctrl, which wins over Alt).
int ExtractionModeFor(bool altDown, bool ctrlDown);
