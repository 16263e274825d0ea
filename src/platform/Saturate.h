// Float to integer conversions that are defined for every input: NaN gives 0, values are clamped to the
// target range, then truncated toward zero. Pixel and user values pass through these, never a bare cast.
#pragma once

#include <cstdint>
#include <limits>

inline int SaturateToInt(double value, int low, int high)
{
    if (!(value == value))  // NaN
        return 0;
    if (value <= low)
        return low;
    if (value >= high)
        return high;
    return static_cast<int>(value);
}

inline int SaturateToInt(double value)
{
    return SaturateToInt(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

// Double to float for values read from files: beyond the float range it gives the largest float of that sign
// rather than an undefined conversion. NaN and infinities stay what they are.
inline float SaturateToFloat(double value)
{
    if (value > std::numeric_limits<float>::max() && value <= std::numeric_limits<double>::max())
        return std::numeric_limits<float>::max();
    if (value < -std::numeric_limits<float>::max() && value >= -std::numeric_limits<double>::max())
        return -std::numeric_limits<float>::max();
    return static_cast<float>(value);
}

inline std::uint8_t SaturateToByte(float value)
{
    if (!(value > 0.0f))  // NaN and everything not above 0
        return 0;
    if (value >= 255.0f)
        return 255;
    return static_cast<std::uint8_t>(value);
}

// The low eight bits of a colour component, as an 8-bit colour channel keeps it (256 wraps to 0).
inline std::uint8_t LowByte(int value)
{
    return static_cast<std::uint8_t>(static_cast<unsigned>(value) & 0xFFu);
}
