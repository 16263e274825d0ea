/*
 * Turns the light tools' mouse and button state into plain decisions, with no window involved: the
 * step one preview event takes, where a stop puts the sun, how many lights to append and which
 * extraction mode to run. Each function reads only its arguments.
 */
#include "lights/LightPlacingRules.h"

#include <cmath>

bool InsidePreview(double x, double y, int width, int height)
{
    return width > 0 && height > 0 && x > 0.0 && x < width && y > 0.0 && y < height;
}

PickStep DecidePickStep(int placingMode, int clickMode, double clickState, int page, double x, double y, int width,
                        int height)
{
    PickStep step;
    // Example: click state 2 with click mode 1 and placing mode 1 sets follow, skips keepPlacing
    // because the state is 2, and ends at the release; state 1 with the same modes follows and
    // keeps placing.
    if (clickState == 0.0 || placingMode == 0)
    {
        step.passOn = true;
        return step;
    }
    if (clickState > 0.0 && clickMode == 1 && placingMode == 1)
    {
        step.follow = true;
        step.takePosition = page > 0 && InsidePreview(x, y, width, height);
    }
    if (clickMode != 0 && clickState != 2.0)
    {
        step.keepPlacing = true;
        return step;
    }
    if (clickState == 2.0 && clickMode == 1)
        step.endAtRelease = true;
    else
        step.endByDragOut = true;
    return step;
}

SunStop SunStopPosition(int page, int clickMode, double x, double y, int width, int height)
{
    SunStop stop;
    if (page <= 0 || clickMode != 1 || !InsidePreview(x, y, width, height))
        return stop;
    stop.moves = true;
    stop.u = static_cast<float>(x / width);
    stop.v = static_cast<float>(y / height);
    return stop;
}

int LightsToAdd(double amount)
{
    // The negated test sends NaN to 0 along with amounts at or below 0.
    if (!(amount > 0.0))
        return 0;
    if (amount >= kMaxLightsPerCommand)
        return kMaxLightsPerCommand;
    return static_cast<int>(std::ceil(amount));
}

int ExtractionModeFor(bool altDown, bool ctrlDown)
{
    if (ctrlDown)
        return 2;
    return altDown ? 1 : 0;
}
