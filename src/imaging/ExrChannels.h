// Which of an OpenEXR file's channels make the picture, and where they go in a pixel of the bitmap.
#pragma once

#include <string>
#include <vector>

#include <wx/string.h>

#include <OpenEXR/openexr.h>

#include "platform/FreeImageHandle.h"

// Where each channel of the bitmap lies in a pixel: byte offset, or -1 when the bitmap has no such channel.
struct PixelLayout
{
    FREE_IMAGE_TYPE type = FIT_UNKNOWN;
    int bytesPerPixel = 0;
    int bpp = 0;
};

// What a file's colour channels are called: the name after the last dot, without regard to case.
enum ColourRole
{
    kRed,
    kGreen,
    kBlue,
    kAlpha,
    kLuminance,
    kRedChroma,
    kBlueChroma,
    kRoleCount,
    kNoRole = -1,
};

std::string Lowered(std::string text);

// One channel of the file as the header lists it.
struct ExrChannel
{
    std::string name;
    std::string layer;  // the part of the name before the last dot; empty for the file's own channels
    int role = kNoRole;
    exr_pixel_type_t type{};
    int xSampling = 1;
    int ySampling = 1;
    bool SubSampled() const { return xSampling != 1 || ySampling != 1; }
};

std::vector<ExrChannel> ListChannels(const exr_attr_chlist_t* list);

// "a, b, c", or the first few and how many more, for a message.
wxString NameList(const std::vector<std::string>& names);

// Which of the file's channels make the picture, and the bitmap they fill.
struct ChannelChoice
{
    PixelLayout layout;
    bool luminanceChroma = false;
    bool subSampledChroma = false;  // chroma at half the width and height, as the RGBA interface writes it
    std::string layer;
    // For each bitmap channel (red, green, blue, alpha; grey in the first): the file channel that fills it, -1 for
    // one the file lacks, which reads as 0. For luminance and chroma: RY, Y, BY and A, in the places the
    // luminance-chroma conversion takes them from.
    int source[4] = {-1, -1, -1, -1};
};

// The layers that hold colour (R, G, B, or Y beside no X), the file's own as "", in the order of their first
// channel.
std::vector<std::string> ColourLayers(const std::vector<ExrChannel>& channels);

// The colour channels of the file's own, or of its one layer that has any: R, G, B and A; one of R, G, B alone,
// or Y alone, as grey; Y with RY and BY as luminance and chroma. Every other channel is passed over. Empty when
// the channels make a picture, else the reason they make none; channels that hold no colour at all are the
// caller's to tell.
wxString ChooseChannels(const std::vector<ExrChannel>& channels, ChannelChoice& choice);
