/*
 * Computes the thumbnail's crop and point marks and the pan scroll for a drag, truncating each
 * double to int.
 */
#include "controls/FullViewRules.h"

#include <algorithm>

#include "platform/Saturate.h"

ThumbMarks ThumbCropMarks(double centreX, double centreY, int cropSize, double scaleX, double scaleY)
{
    // Integer halving means an odd cropSize of 21 offsets by 10 source pixels while the side stays
    // 21.
    const int half = cropSize / 2;
    ThumbMarks marks;
    marks.crop = {SaturateToInt(centreX - half * scaleX), SaturateToInt(centreY - half * scaleY),
                  SaturateToInt(cropSize * scaleX), SaturateToInt(cropSize * scaleY)};
    marks.mark = {SaturateToInt(centreX - 5.0), SaturateToInt(centreY - 5.0), 10, 10};
    return marks;
}

namespace {

int PanAxis(int pointer, int drag, int scroll, int maxScroll)
{
    // A pointer 5 right of the drag point with scroll 100 gives 105, then clamps into [0,
    // maxScroll], with a negative maxScroll taken as 0.
    const int target = SaturateToInt(static_cast<double>(pointer) - drag + scroll);
    return std::clamp(target, 0, std::max(0, maxScroll));
}

}  // namespace

ScrollPoint PanScroll(int pointerX, int pointerY, int dragX, int dragY, ScrollPoint scroll, ScrollPoint maxScroll)
{
    return {PanAxis(pointerX, dragX, scroll.x, maxScroll.x), PanAxis(pointerY, dragY, scroll.y, maxScroll.y)};
}
