// The default skin colours as plain bytes, so that code without the GUI toolkit (the skin's picture generator)
// draws with the same colours the program starts with.
#pragma once

struct SkinRgb
{
    unsigned char red, green, blue;
};

struct SkinColourDefault
{
    const char* key;
    SkinRgb rgb;
};

// In the order of the settings keys; SkinColours holds one member per row.
inline constexpr SkinColourDefault kSkinColourDefaults[] = {
    {"Cinputbg", {79, 79, 79}},    {"Cinputfg", {230, 230, 230}}, {"Cinputsel", {240, 170, 30}},
    {"Cbg", {62, 62, 62}},         {"Cfg", {190, 190, 190}},      {"CE1fg", {200, 200, 200}},
    {"CE1bg", {72, 72, 72}},       {"CE2fg", {200, 200, 200}},    {"CE2bg", {90, 90, 90}},
    {"Cbut", {30, 30, 30}},        {"COk", {23, 23, 23}},
};

// The default of one key ({0, 0, 0} for an unknown key).
constexpr SkinRgb SkinColourDefaultOf(const char* key)
{
    for (const SkinColourDefault& entry : kSkinColourDefaults)
    {
        const char* a = entry.key;
        const char* b = key;
        while (*a && *a == *b)
            ++a, ++b;
        if (*a == *b)
            return entry.rgb;
    }
    return {0, 0, 0};
}
