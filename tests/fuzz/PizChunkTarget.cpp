// The PIZ chunk decoder on its own. The input's first bytes give the chunk's shape, the rest is the packed chunk:
//   byte 0: bits 0-1 the channel count less one (3 counts as 2), bit 2: unpacked over the packed bytes;
//   byte 1: the lines less one (mod 32); byte 2: the first line, a signed byte;
//   then for each channel: its width less one, and flags (bit 0: 32-bit samples, bit 1: every second line).
#include <algorithm>
#include <vector>

#include "fuzz/FuzzTargets.h"
#include "imaging/PizChunk.h"

namespace fuzz {
namespace {

// The bytes an uncompressed chunk of this shape holds.
std::size_t UnpackedSize(const std::vector<PizChannel>& channels, int firstLine, int lines)
{
    std::size_t words = 0;
    for (int line = firstLine; line < firstLine + lines; ++line)
        for (const PizChannel& channel : channels)
            if (line % channel.ySampling == 0)
                words += static_cast<std::size_t>(channel.width) * static_cast<std::size_t>(channel.words);
    return 2 * words;
}

}  // namespace

int PizChunk(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    const int count = std::min(2, data[0] & 3) + 1;
    const bool inPlace = (data[0] & 4) != 0;
    const int lines = data[1] % 32 + 1;
    const int firstLine = static_cast<signed char>(data[2]);
    std::size_t at = 3;
    if (size < at + 2 * static_cast<std::size_t>(count))
        return 0;
    std::vector<PizChannel> channels;
    for (int c = 0; c < count; ++c, at += 2)
        channels.push_back(PizChannel{data[at] + 1, 1 + (data[at + 1] & 1), 1 + (data[at + 1] >> 1 & 1)});
    const std::size_t unpacked = UnpackedSize(channels, firstLine, lines);
    // A copy of exactly the packed bytes: the sanitizers see any read past them.
    std::vector<std::uint8_t> packed(data + at, data + size);
    PizDecoder decoder;
    if (inPlace)
    {
        const std::size_t packedSize = packed.size();
        packed.resize(std::max(packedSize, unpacked));
        decoder.Decode(packed.data(), packedSize, channels.data(), count, firstLine, lines, packed.data(), unpacked);
    }
    else
    {
        std::vector<std::uint8_t> out(unpacked);
        decoder.Decode(packed.data(), packed.size(), channels.data(), count, firstLine, lines, out.data(), unpacked);
    }
    return 0;
}

}  // namespace fuzz
