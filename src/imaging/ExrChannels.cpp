#include "imaging/ExrChannels.h"

#include <algorithm>
#include <cctype>

std::string Lowered(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

namespace {

int RoleOf(const std::string& base)
{
    static const char* const names[kRoleCount] = {"r", "g", "b", "a", "y", "ry", "by"};
    const std::string lower = Lowered(base);
    for (int role = 0; role < kRoleCount; ++role)
        if (lower == names[role])
            return role;
    return kNoRole;
}

}  // namespace

std::vector<ExrChannel> ListChannels(const exr_attr_chlist_t* list)
{
    std::vector<ExrChannel> channels;
    for (int i = 0; list && i < list->num_channels; ++i)
    {
        const exr_attr_chlist_entry_t& entry = list->entries[i];
        ExrChannel channel;
        channel.name.assign(entry.name.str ? entry.name.str : "", static_cast<size_t>(std::max(0, entry.name.length)));
        const size_t dot = channel.name.rfind('.');
        channel.layer = dot == std::string::npos ? std::string() : channel.name.substr(0, dot);
        channel.role = RoleOf(dot == std::string::npos ? channel.name : channel.name.substr(dot + 1));
        channel.type = entry.pixel_type;
        channel.xSampling = entry.x_sampling;
        channel.ySampling = entry.y_sampling;
        channels.push_back(std::move(channel));
    }
    return channels;
}

// "a, b, c", or the first few and how many more, for a message.
wxString NameList(const std::vector<std::string>& names)
{
    constexpr size_t kShown = 8;
    wxString text;
    for (size_t i = 0; i < names.size() && i < kShown; ++i)
        text += (i ? ", " : "") + wxString::FromUTF8(names[i]);
    if (names.size() > kShown)
        text += wxString::Format(" and %zu more", names.size() - kShown);
    return text;
}

namespace {

// Whether the layer holds a vector (X and Y, and maybe Z: a normal, a position, a motion), whose Y is no luminance.
bool HoldsVector(const std::vector<ExrChannel>& channels, const std::string& layer)
{
    return std::any_of(channels.begin(), channels.end(), [&](const ExrChannel& channel) {
        return channel.layer == layer && Lowered(channel.name.substr(layer.empty() ? 0 : layer.size() + 1)) == "x";
    });
}

}  // namespace

// The layers that hold colour (R, G, B, or Y beside no X), the file's own as "", in the order of their first
// channel.
std::vector<std::string> ColourLayers(const std::vector<ExrChannel>& channels)
{
    std::vector<std::string> layers;
    for (const ExrChannel& channel : channels)
        if ((channel.role == kRed || channel.role == kGreen || channel.role == kBlue ||
             (channel.role == kLuminance && !HoldsVector(channels, channel.layer))) &&
            std::find(layers.begin(), layers.end(), channel.layer) == layers.end())
            layers.push_back(channel.layer);
    return layers;
}

namespace {

// Luminance with its chroma: at full resolution, or with the chroma at half the width and height. The rest is
// refused: neither the RGBA interface nor the conversion of full-resolution files reads it.
wxString ChooseLuminanceChroma(const std::vector<ExrChannel>& channels, const int* found, ChannelChoice& choice)
{
    choice.luminanceChroma = true;
    choice.layout = found[kAlpha] >= 0 ? PixelLayout{FIT_RGBAF, 16, 128} : PixelLayout{FIT_RGBF, 12, 96};
    choice.source[0] = found[kRedChroma];
    choice.source[1] = found[kLuminance];
    choice.source[2] = found[kBlueChroma];
    choice.source[3] = found[kAlpha];
    const auto sampled = [&](int role, int x, int y) {
        return found[role] < 0 || (channels[static_cast<size_t>(found[role])].xSampling == x &&
                                   channels[static_cast<size_t>(found[role])].ySampling == y);
    };
    if (!sampled(kLuminance, 1, 1) || !sampled(kAlpha, 1, 1))
        return "its luminance (Y) is sub-sampled, a layout this program does not read";
    if (sampled(kRedChroma, 1, 1) && sampled(kBlueChroma, 1, 1))
        return wxString();
    choice.subSampledChroma = true;
    if (sampled(kRedChroma, 2, 2) && sampled(kBlueChroma, 2, 2))
        return wxString();
    return "its chroma (RY, BY) is sub-sampled other than to half the width and height, a layout this program "
           "does not read";
}

}  // namespace

// The colour channels of the file's own, or of its one layer that has any: R, G, B and A; one of R, G, B alone,
// or Y alone, as grey; Y with RY and BY as luminance and chroma. Every other channel is passed over. Empty when
// the channels make a picture, else the reason they make none; channels that hold no colour at all are the
// caller's to tell.
wxString ChooseChannels(const std::vector<ExrChannel>& channels, ChannelChoice& choice)
{
    const std::vector<std::string> layers = ColourLayers(channels);
    if (std::find(layers.begin(), layers.end(), std::string()) != layers.end())
        choice.layer.clear();
    else if (layers.size() == 1)
        choice.layer = layers.front();
    else
        return "its colour channels lie in several layers (" + NameList(layers) + ") and it has none of its own";

    int found[kRoleCount] = {-1, -1, -1, -1, -1, -1, -1};
    for (size_t i = 0; i < channels.size(); ++i)
        if (channels[i].layer == choice.layer && channels[i].role != kNoRole && found[channels[i].role] < 0)
            found[channels[i].role] = static_cast<int>(i);
    const int colours = (found[kRed] >= 0) + (found[kGreen] >= 0) + (found[kBlue] >= 0);
    if (colours == 0 && found[kLuminance] >= 0 && (found[kRedChroma] >= 0 || found[kBlueChroma] >= 0))
        return ChooseLuminanceChroma(channels, found, choice);
    if (colours <= 1)
    {
        choice.layout = PixelLayout{FIT_FLOAT, 4, 32};
        choice.source[0] = std::max({found[kRed], found[kGreen], found[kBlue], colours ? -1 : found[kLuminance]});
    }
    else
    {
        choice.layout = found[kAlpha] >= 0 ? PixelLayout{FIT_RGBAF, 16, 128} : PixelLayout{FIT_RGBF, 12, 96};
        for (int role : {kRed, kGreen, kBlue, kAlpha})
            choice.source[role] = found[role];
    }
    for (int i = 0; i < 4; ++i)
        if (choice.source[i] >= 0 && channels[static_cast<size_t>(choice.source[i])].SubSampled())
            return "its colour channels are sub-sampled, a layout this program does not read";
    return wxString();
}
