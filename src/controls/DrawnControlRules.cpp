/*
 * Geometry and choice rules of the drawn controls: slider fractions and bar shape, the drop-down
 * list's rows and keys, a checkbox's picture, the wait bar's width and the rows of a list inside a
 * band. Each answer follows from its arguments alone, with no window read or drawn.
 */
#include "controls/DrawnControlRules.h"

#include <algorithm>

#include "platform/CNumbers.h"
#include "platform/Saturate.h"

namespace {

double Clamp01(double t)
{
    if (t > 1.0)
        return 1.0;
    if (t < 0.0)
        return 0.0;
    return t;
}

}  // namespace

// At width 24 the track is 24 less the two 12-pixel ends, which is nothing; 25 makes the divisor
// 1, so the division is never by zero.
int SliderDragWidth(int width)
{
    return width == 24 ? 25 : width;
}

double SliderFractionAt(int x, int width)
{
    const int w = SliderDragWidth(width);
    // Width 124, x 62 gives (62 - 12) / 100 = 0.5; an x left of 12 or right of 112 clamps to 0 or
    // 1.
    return Clamp01((static_cast<double>(x) - 12.0) / (static_cast<double>(w) - 24.0));
}

double SliderFractionOf(double value, double minimum, double range)
{
    return Clamp01((value - minimum) / range);
}

SliderBar SliderBarFor(int style, int width, int height, double fraction)
{
    // Style 0 fills from the left end up to the fraction, style 1 is a 4-pixel thumb, and any
    // other style leaves drawn false. Width 124, fraction 0.5: style 0 gives x 12 and width 50,
    // style 1 gives x 60.
    const double track = static_cast<double>(width) - 24.0;
    SliderBar bar;
    bar.y = 2;
    bar.height = height - 4;
    if (style == 0)
    {
        bar.drawn = true;
        bar.x = 12;
        bar.width = SaturateToInt(track * fraction);
    }
    else if (style == 1)
    {
        bar.drawn = true;
        bar.x = SaturateToInt(track * fraction + 10.0);
        bar.width = 4;
    }
    return bar;
}

SliderColour SliderColourFor(int red, int green, int blue, bool altDown)
{
    const unsigned lift = altDown ? 20u : 0u;
    // Alt lifts each channel by 20, and the mask wraps rather than clamps: 250 becomes 14.
    auto component = [lift](int c) { return static_cast<unsigned char>((static_cast<unsigned>(c) + lift) & 0xFFu); };
    return {component(red), component(green), component(blue)};
}

wxString SliderValueText(double value)
{
    return FormatCFixed(static_cast<double>(static_cast<float>(value)), 6);
}

bool IsPressKey(int key)
{
    return key == WXK_SPACE || key == WXK_RETURN || key == WXK_NUMPAD_ENTER;
}

int PopupRowHeight(int pointSize)
{
    return pointSize + 8;
}

int PopupListHeight(int itemCount, int pointSize)
{
    if (itemCount <= 0)
        return kPopupHeaderHeight;
    // 3 items at 12 points give rows of 20: the header, 60 and the bottom margin. An empty list is
    // the header alone.
    return kPopupHeaderHeight + itemCount * std::max(0, PopupRowHeight(pointSize)) + kPopupBottomMargin;
}

int PopupRowAt(int y, int pointSize, int itemCount)
{
    const int h = PopupRowHeight(pointSize);
    if (y < kPopupHeaderHeight || h <= 0)
        return -1;
    const int row = (y - kPopupHeaderHeight) / h;
    return row < itemCount ? row : -1;
}

bool IsPopupMovingKey(int key)
{
    // Asks with a one-row list and nothing highlighted: any moving key returns row 0, and any
    // other key returns the -1 it was given.
    return PopupRowAfterKey(key, -1, 0, 1) != -1;
}

int PopupRowAfterKey(int key, int highlighted, int current, int itemCount)
{
    if (itemCount <= 0)
        return highlighted;
    const int last = itemCount - 1;
    // With no valid highlight, moves start from the current item clamped into the list: Down with
    // current 2 of 5 gives 3.
    const int from = highlighted >= 0 && highlighted <= last ? highlighted : std::clamp(current, 0, last);
    switch (key)
    {
    case WXK_UP:
    case WXK_NUMPAD_UP:
        return std::max(from - 1, 0);
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
        return std::min(from + 1, last);
    case WXK_PAGEUP:
    case WXK_NUMPAD_PAGEUP:
        return std::max(from - kPopupPageRows, 0);
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_PAGEDOWN:
        return std::min(from + kPopupPageRows, last);
    case WXK_HOME:
    case WXK_NUMPAD_HOME:
        return 0;
    case WXK_END:
    case WXK_NUMPAD_END:
        return last;
    default:
        return highlighted;
    }
}

bool PopupOpensOnKey(int key, bool alt, bool otherModifiers)
{
    if (otherModifiers)
        return false;
    const bool down = key == WXK_DOWN || key == WXK_NUMPAD_DOWN;
    if (alt)
        return down;
    // With Alt only Down opens the list; without Alt, Down, Space, Return or keypad Enter does.
    return down || IsPressKey(key);
}

wxString PopupItemText(const std::vector<wxString>& items, int current, int n)
{
    const int count = static_cast<int>(items.size());
    if (n >= 0 && n < count)
        return items[static_cast<size_t>(n)];
    if (current >= 0 && current < count)
        return items[static_cast<size_t>(current)];
    return "none";
}

int LastNameContainedIn(const wxString& text, const std::vector<wxString>& names, int noMatch)
{
    int found = noMatch;
    for (size_t i = 0; i < names.size(); ++i)
        if (text.Contains(names[i]))
            found = static_cast<int>(i);
    return found;
}

CheckboxPicture CheckboxPictureFor(int style, int state)
{
    switch (style)
    {
    case 0:
        return state == 1 ? CheckboxPicture::On : CheckboxPicture::Off;
    case 1:
        if (state <= 0)
            return CheckboxPicture::Off;
        if (state == 1)
            return CheckboxPicture::Positive;
        if (state == 2)
            return CheckboxPicture::Negative;
        return CheckboxPicture::None;
    case 2:
        return CheckboxPicture::SetButton;
    default:
        return CheckboxPicture::None;
    }
}

double WaitProgressPercent(long long done, long long total)
{
    if (total <= 0)
        return 0.0;
    return static_cast<double>(done) / static_cast<double>(total) * 100.0;
}

int WaitBarWidth(double progress)
{
    return SaturateToInt(progress * 2.0);
}

RowRange RowsInBand(int top, int bottom, int rowHeight, int rowCount)
{
    RowRange rows;
    if (rowHeight <= 0 || rowCount <= 0 || bottom <= top)
        return rows;
    // Division rounds toward zero, so a negative top takes one row less: top -5 with rows of 10
    // gives -1, which clamps to 0.
    rows.first = std::clamp(top / rowHeight - (top < 0 ? 1 : 0), 0, rowCount);
    // end is one past the row holding bottom - 1: top 15, bottom 25, rows of 10 give first 1 and
    // end 3, so rows 1 and 2.
    rows.end = std::clamp((bottom - 1) / rowHeight + 1, rows.first, rowCount);
    return rows;
}
