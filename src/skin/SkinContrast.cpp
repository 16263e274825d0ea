/*
 * Keeps skin text readable by measuring contrast as a ratio of relative luminances. When a text
 * colour falls short, ReadableOn mixes it step by step towards white or black until the ratio
 * reaches kReadableContrast.
 */
#include "skin/SkinContrast.h"

#include <algorithm>
#include <cmath>

#include "skin/Skin.h"

namespace {

double Linear(unsigned char channel)
{
    const double c = channel / 255.0;
    // Removes the standard sRGB gamma. A channel of 255 gives 1.0, and small values fall on the
    // linear part below 0.04045.
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(const wxColour& colour)
{
    return 0.2126 * Linear(colour.Red()) + 0.7152 * Linear(colour.Green()) + 0.0722 * Linear(colour.Blue());
}

wxColour Mix(const wxColour& from, unsigned char to, int step, int steps)
{
    auto channel = [&](unsigned char c) {
        // Uses integer arithmetic, and to - c may be negative. Example: a channel of 100 mixed
        // towards 255 at step 32 of 64 gives 100 + 155 * 32 / 64 = 177.
        return static_cast<unsigned char>(c + (to - c) * step / steps);
    };
    return wxColour(channel(from.Red()), channel(from.Green()), channel(from.Blue()));
}

}  // namespace

double ContrastRatio(const wxColour& a, const wxColour& b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

wxColour ReadableOn(const wxColour& text, const wxColour& ground)
{
    if (!text.IsOk() || !ground.IsOk() || ContrastRatio(text, ground) >= kReadableContrast)
        return text;
    constexpr int kSteps = 64;
    for (int step = 1; step <= kSteps; ++step)
    {
        // The side away from the ground first: a light text on a dark ground grows lighter.
        const bool lighterFirst = Luminance(text) >= Luminance(ground);
        // Both directions are tried at each step, so the smallest mix wins whichever way it goes.
        // The side away from the ground wins a tie.
        for (unsigned char towards : {lighterFirst ? 255 : 0, lighterFirst ? 0 : 255})
        {
            const wxColour mixed = Mix(text, towards, step, kSteps);
            if (ContrastRatio(mixed, ground) >= kReadableContrast)
                return mixed;
        }
    }
    // Reached only when no mix passed. It picks whichever of white and black contrasts more.
    return ContrastRatio(*wxWHITE, ground) >= ContrastRatio(*wxBLACK, ground) ? *wxWHITE : *wxBLACK;
}

wxColour ListRowTextColour(const SkinColours& colours, bool selected)
{
    return selected ? ReadableOn(colours.Cinputfg, colours.Cinputsel) : colours.Cinputfg;
}
