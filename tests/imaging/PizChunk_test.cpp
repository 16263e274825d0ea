// The PIZ chunk decoder against chunks made with the C++ library's own Huffman coder and wavelet, and against
// chunks whose stream says more or less than the chunk holds, which that library's decoder fills without a word.
#include <gtest/gtest.h>

#include <OpenEXR/ImfHuf.h>
#include <OpenEXR/ImfWav.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "imaging/PizChunk.h"

namespace {

struct ChunkShape
{
    std::vector<PizChannel> channels;
    int lines = 1;
    int firstLine = 0;

    bool Has(const PizChannel& channel, int line) const { return (firstLine + line) % channel.ySampling == 0; }

    size_t Words() const
    {
        size_t words = 0;
        for (int line = 0; line < lines; ++line)
            for (const PizChannel& c : channels)
                if (Has(c, line))
                    words += static_cast<size_t>(c.width) * static_cast<size_t>(c.words);
        return words;
    }
};

void PutLittle32(std::vector<std::uint8_t>& bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The parts of a PIZ chunk as a writer makes them from the chunk's words (in its uncompressed order), which a test
// may change before they are put together.
struct PizParts
{
    std::vector<std::uint8_t> used = std::vector<std::uint8_t>(8192);  // bitmap of the values, 0 left out
    std::vector<std::uint16_t> indices;                              // wavelet-coded, channel after channel

    std::vector<std::uint8_t> Chunk(size_t wordsCoded) const
    {
        std::vector<char> stream(2 * wordsCoded + 65536);
        const int streamBytes =
            Imf::hufCompress(indices.data(), static_cast<int>(wordsCoded), stream.data());
        std::vector<std::uint8_t> chunk;
        int first = 0, last = 8191;
        while (first < 8192 && used[static_cast<size_t>(first)] == 0)
            ++first;
        while (last >= 0 && used[static_cast<size_t>(last)] == 0)
            --last;
        if (first > last)
            first = 8191, last = 0;  // none: as writers mark it
        chunk.push_back(static_cast<std::uint8_t>(first));
        chunk.push_back(static_cast<std::uint8_t>(first >> 8));
        chunk.push_back(static_cast<std::uint8_t>(last));
        chunk.push_back(static_cast<std::uint8_t>(last >> 8));
        for (int b = first; b <= last; ++b)
            chunk.push_back(used[static_cast<size_t>(b)]);
        PutLittle32(chunk, static_cast<std::uint32_t>(streamBytes));
        chunk.insert(chunk.end(), stream.begin(), stream.begin() + streamBytes);
        return chunk;
    }
};

PizParts Encode(const std::vector<std::uint8_t>& raw, const ChunkShape& shape)
{
    PizParts parts;
    const size_t words = raw.size() / 2;
    std::vector<std::uint16_t> values(words);
    for (size_t i = 0; i < words; ++i)
        values[i] = static_cast<std::uint16_t>(raw[2 * i] | raw[2 * i + 1] << 8);
    for (const std::uint16_t v : values)
        parts.used[v >> 3] = static_cast<std::uint8_t>(parts.used[v >> 3] | 1 << (v & 7));
    parts.used[0] &= 0xfe;
    std::vector<std::uint16_t> index(65536, 0);
    std::uint16_t count = 0;
    for (unsigned v = 0; v < 65536; ++v)
        if (v == 0 || (parts.used[v >> 3] >> (v & 7) & 1))
            index[v] = count++;
    const auto largest = static_cast<std::uint16_t>(count - 1);
    // Channel after channel, each of its lines whole.
    std::vector<std::vector<std::uint16_t>> perChannel(shape.channels.size());
    std::vector<int> channelLines(shape.channels.size());
    size_t from = 0;
    for (int line = 0; line < shape.lines; ++line)
        for (size_t c = 0; c < shape.channels.size(); ++c)
            if (shape.Has(shape.channels[c], line))
            {
                ++channelLines[c];
                for (int i = 0; i < shape.channels[c].width * shape.channels[c].words; ++i)
                    perChannel[c].push_back(index[values[from++]]);
            }
    for (size_t c = 0; c < shape.channels.size(); ++c)
    {
        const size_t start = parts.indices.size();
        parts.indices.insert(parts.indices.end(), perChannel[c].begin(), perChannel[c].end());
        const int run = shape.channels[c].width * shape.channels[c].words;
        for (int part = 0; part < shape.channels[c].words && run > 0 && channelLines[c] > 0; ++part)
            Imf::wav2Encode(parts.indices.data() + start + part, shape.channels[c].width, shape.channels[c].words,
                            channelLines[c], run, largest);
    }
    return parts;
}

std::vector<std::uint8_t> Decoded(const std::vector<std::uint8_t>& chunk, const ChunkShape& shape, bool& good)
{
    std::vector<std::uint8_t> out(2 * shape.Words());
    PizDecoder decoder;
    good = decoder.Decode(chunk.data(), chunk.size(), shape.channels.data(), static_cast<int>(shape.channels.size()),
                          shape.firstLine, shape.lines, out.data(), out.size());
    return out;
}

// Uncompressed chunk bytes whose 16-bit words come from `word`, given each word's place.
std::vector<std::uint8_t> RawChunk(const ChunkShape& shape, const std::function<std::uint16_t(size_t)>& word)
{
    std::vector<std::uint8_t> raw(2 * shape.Words());
    for (size_t i = 0; i < raw.size() / 2; ++i)
    {
        const std::uint16_t w = word(i);
        raw[2 * i] = static_cast<std::uint8_t>(w);
        raw[2 * i + 1] = static_cast<std::uint8_t>(w >> 8);
    }
    return raw;
}

struct SoundCase
{
    std::string name;
    ChunkShape shape;
    std::function<std::uint16_t(size_t)> word;
};

std::vector<SoundCase> SoundCases()
{
    auto noise = [](std::uint32_t seed) {
        auto engine = std::make_shared<std::mt19937>(seed);
        return [engine](size_t) { return static_cast<std::uint16_t>((*engine)()); };
    };
    const ChunkShape rgbFloat{{{37, 2}, {37, 2}, {37, 2}}, 16};
    const ChunkShape mixed{{{45, 1}, {45, 2}, {45, 2}, {45, 1}}, 32};
    return {
        // Every value used: the 16-bit wavelet, codes of nearly every length.
        {"noise over the whole range, floats", rgbFloat, noise(1)},
        // A few values: the 14-bit wavelet and a small table.
        {"few values, mixed types", mixed, [](size_t i) { return static_cast<std::uint16_t>((i * 7) % 5 * 1000); }},
        {"one value everywhere", mixed, [](size_t) { return std::uint16_t{0x3c00}; }},
        {"nothing but zeros", mixed, [](size_t) { return std::uint16_t{0}; }},
        // Long runs of one index: run marks, many in a row past 255 copies.
        {"runs of 1000 words", ChunkShape{{{1000, 1}}, 8},
         [](size_t i) { return static_cast<std::uint16_t>(i / 1000 % 3 * 0x1234); }},
        // Chroma on every other line, from a chunk that starts on an odd line above the origin.
        {"channels on every other line", ChunkShape{{{40, 1}, {20, 1, 2}, {20, 1, 2}}, 16, -7}, noise(2)},
        {"one sample, one line", ChunkShape{{{1, 2}}, 1}, [](size_t i) { return static_cast<std::uint16_t>(i + 9); }},
        // One line leaves the wavelet out, so the indices keep their frequencies: one value in two, one in four,
        // and so on, which takes codes longer than a single look-up holds.
        {"codes longer than the look-up", ChunkShape{{{1 << 20, 1}}, 1},
         [](size_t i) {
             int value = 1;
             while (value < 30 && (i >> (value - 1) & 1) == 0)
                 ++value;
             return static_cast<std::uint16_t>(value * 11);
         }},
    };
}

// A chunk made by hand: the bitmap of the values used (values 1 to 63, or every value), then a Huffman stream
// whose symbols from 0 have the given code lengths (the last one the run mark), and `dataBits` bits of codes.
std::vector<std::uint8_t> HandCodedChunk(bool everyValue, const std::vector<int>& lengths,
                                         const std::vector<std::uint8_t>& codes, std::uint32_t dataBits)
{
    std::vector<std::uint8_t> chunk;
    if (everyValue)
    {
        chunk = {0, 0, 0xff, 0x1f};
        chunk.insert(chunk.end(), 8192, 0xff);
    }
    else
        chunk = {0, 0, 7, 0, 0xfe, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01};
    std::vector<std::uint8_t> table;
    std::uint32_t bits = 0;
    int held = 0;
    for (const int length : lengths)
    {
        bits = bits << 6 | static_cast<std::uint32_t>(length);
        for (held += 6; held >= 8; held -= 8)
            table.push_back(static_cast<std::uint8_t>(bits >> (held - 8)));
    }
    if (held > 0)
        table.push_back(static_cast<std::uint8_t>(bits << (8 - held)));
    PutLittle32(chunk, static_cast<std::uint32_t>(20 + table.size() + codes.size()));
    const auto lastSymbol = static_cast<std::uint32_t>(lengths.size() - 1);
    for (const std::uint32_t field : {0u, lastSymbol, static_cast<std::uint32_t>(table.size()), dataBits, 0u})
        PutLittle32(chunk, field);
    chunk.insert(chunk.end(), table.begin(), table.end());
    chunk.insert(chunk.end(), codes.begin(), codes.end());
    return chunk;
}

}  // namespace

TEST(PizChunk, GivesBackTheWordsTheWriterCoded)
{
    for (const SoundCase& c : SoundCases())
    {
        const std::vector<std::uint8_t> raw = RawChunk(c.shape, c.word);
        const std::vector<std::uint8_t> chunk = Encode(raw, c.shape).Chunk(c.shape.Words());
        bool good = false;
        const std::vector<std::uint8_t> out = Decoded(chunk, c.shape, good);
        EXPECT_TRUE(good) << c.name;
        EXPECT_TRUE(out == raw) << c.name;
        // Unpacked over its own packed bytes, as the reader does.
        std::vector<std::uint8_t> inPlace(std::max(chunk.size(), raw.size()));
        std::copy(chunk.begin(), chunk.end(), inPlace.begin());
        PizDecoder decoder;
        EXPECT_TRUE(decoder.Decode(inPlace.data(), chunk.size(), c.shape.channels.data(),
                                   static_cast<int>(c.shape.channels.size()), c.shape.firstLine, c.shape.lines,
                                   inPlace.data(), raw.size()))
            << c.name;
        inPlace.resize(raw.size());
        EXPECT_TRUE(inPlace == raw) << c.name;
    }
}

// Each of these the C++ library's own decoder reads (filling what is missing from nothing the chunk holds), and
// each must be refused.
TEST(PizChunk, RefusesAChunkThatIsNotExactlyItsWords)
{
    const ChunkShape shape{{{37, 2}, {37, 1}}, 16};
    const std::vector<std::uint8_t> raw = RawChunk(shape, [](size_t i) { return static_cast<std::uint16_t>(i % 600); });
    const PizParts parts = Encode(raw, shape);
    const size_t words = shape.Words();
    std::vector<std::uint8_t> sound = parts.Chunk(words);
    bool good = false;
    Decoded(sound, shape, good);
    ASSERT_TRUE(good);

    struct Damage
    {
        const char* name;
        std::vector<std::uint8_t> chunk;
        ChunkShape shape;
    };
    std::vector<Damage> damages;
    damages.push_back({"a stream one word short", parts.Chunk(words - 1), shape});
    {
        PizParts longer = parts;
        longer.indices.push_back(longer.indices.back());
        damages.push_back({"a stream one word long", longer.Chunk(words + 1), shape});
    }
    damages.push_back({"the chunk read as a column wider", sound, ChunkShape{{{38, 2}, {38, 1}}, 16}});
    damages.push_back({"the chunk read as a line shorter", sound, ChunkShape{{{37, 2}, {37, 1}}, 15}});
    {
        std::vector<std::uint8_t> cut(sound.begin(), sound.end() - 1);
        damages.push_back({"the last byte cut off", cut, shape});
    }
    {
        std::vector<std::uint8_t> extra = sound;
        extra.push_back(0);
        damages.push_back({"a byte past the stream", extra, shape});
    }
    {
        // The bitmap is the chunk's first bytes after the two that say where it starts and ends; clearing its
        // highest value leaves an index with no value behind it.
        std::vector<std::uint8_t> fewer = sound;
        const int first = fewer[0] | fewer[1] << 8, last = fewer[2] | fewer[3] << 8;
        fewer[static_cast<size_t>(4 + last - first)] = 0;
        damages.push_back({"an index past the values used", fewer, shape});
    }
    {
        // The code table's first length byte: a code table that is no longer a prefix code of its symbols.
        std::vector<std::uint8_t> table = sound;
        const int first = table[0] | table[1] << 8, last = table[2] | table[3] << 8;
        const size_t stream = static_cast<size_t>(4 + (last - first + 1) + 4);
        table[stream + 20] ^= 0x04;
        damages.push_back({"a code length changed", table, shape});
    }
    {
        // A whole prefix code with codes of 57 bits (lengths 1 to 56 and two of 57), and the chunk's two words
        // coded with it, the second in 57 bits: no Huffman coder of a chunk's words makes a code that long.
        std::vector<int> lengths;
        for (int length = 1; length <= 56; ++length)
            lengths.push_back(length);
        lengths.push_back(57);
        lengths.push_back(57);
        // Word 0's code is the one bit 1; the first code of 57 bits, word 56's, is all zeros.
        damages.push_back({"a code of 57 bits", HandCodedChunk(false, lengths, {0x80, 0, 0, 0, 0, 0, 0, 0}, 58),
                           ChunkShape{{{2, 1}}, 1}});
    }
    {
        // Runs of the last word past the chunk's words: a stream of 30 words read as 20.
        const ChunkShape flat{{{20, 1}}, 1};
        PizParts runs = Encode(RawChunk(flat, [](size_t) { return std::uint16_t{7}; }), flat);
        runs.indices.resize(30, runs.indices.back());
        damages.push_back({"a run past the chunk's words", runs.Chunk(30), flat});
    }
    {
        // The run mark first (symbol 1, code 1) asking for 3 copies (8 bits) of a word before the first, then word
        // 0 (code 0): bits 1 00000011 0. Every value used, so that any word read from before the words has one.
        damages.push_back({"a run as the first word", HandCodedChunk(true, {1, 1}, {0x81, 0x80}, 10),
                           ChunkShape{{{4, 1}}, 1}});
    }
    for (const Damage& damage : damages)
    {
        bool accepted = true;
        Decoded(damage.chunk, damage.shape, accepted);
        EXPECT_FALSE(accepted) << damage.name;
    }
}

// Chunks with bytes changed at random, some of them cut short as well: refused or decoded, never read or written
// past their buffers (which the sanitizer build checks); one cut short is always refused.
TEST(PizChunk, ChangedBytesNeverTakeItPastItsBuffers)
{
    const ChunkShape shape{{{29, 2}, {29, 1}}, 12};
    const std::vector<std::uint8_t> raw =
        RawChunk(shape, [](size_t i) { return static_cast<std::uint16_t>((i * 2654435761u) >> 20); });
    const std::vector<std::uint8_t> sound = Encode(raw, shape).Chunk(shape.Words());
    std::mt19937 engine(11);
    for (int round = 0; round < 2000; ++round)
    {
        std::vector<std::uint8_t> chunk = sound;
        const int changes = 1 + static_cast<int>(engine() % 4);
        for (int i = 0; i < changes; ++i)
            chunk[engine() % chunk.size()] ^= static_cast<std::uint8_t>(1 + engine() % 255);
        const bool cut = round % 10 == 0;
        if (cut)
            chunk.resize(engine() % chunk.size());
        bool good = false;
        Decoded(chunk, shape, good);
        if (cut)
        {
            EXPECT_FALSE(good) << "round " << round;
        }
    }
}
