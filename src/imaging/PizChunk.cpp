#include "imaging/PizChunk.h"

#include <algorithm>
#include <array>
#include <cstring>

#include <OpenEXR/ImfWav.h>

namespace {

// A chunk's words are mapped through a table of the values it uses, kept as a bitmap of the 65536 values.
constexpr int kBitmapBytes = 65536 / 8;

// The Huffman stream's code table: a 6-bit length for each symbol from the first to the last, where the lengths
// from 59 up stand for runs of unused symbols (59 to 62: 2 to 5 of them; 63 and 8 more bits: 6 to 261).
constexpr std::uint32_t kSymbolLimit = 65537;  // the 65536 word values and the run mark past them
constexpr int kLongestCode = 58;
// The longest code read: the bits a refill always leaves in the window. A Huffman code of a chunk's words is far
// shorter: a code n bits long needs more words than the n-th Fibonacci number, and a chunk holds fewer than 2^31,
// so no sound chunk has a code longer than 46 bits.
constexpr int kLongestCodeRead = 56;
constexpr int kShortZeroRun = 59;
constexpr int kLongZeroRun = 63;
constexpr int kShortestLongRun = 2 + kLongZeroRun - kShortZeroRun;
constexpr size_t kStreamHeaderBytes = 20;  // first and last symbol, table bytes, data bits, four unused

// Codes up to this long are found in one look-up; longer ones, rare in any real chunk, a length at a time.
constexpr int kTableBits = 14;

std::uint32_t Little32(const std::uint8_t* bytes)
{
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

std::uint16_t Little16(const std::uint8_t* bytes)
{
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

// The code table's bits, each byte's highest bit first.
class TableBits
{
public:
    TableBits(const std::uint8_t* bytes, const std::uint8_t* end) : m_next(bytes), m_end(end) {}

    bool Take(int count, int& value)
    {
        while (m_count < count)
        {
            if (m_next == m_end)
                return false;
            m_bits = (m_bits << 8) | *m_next++;
            m_count += 8;
        }
        m_count -= count;
        value = static_cast<int>((m_bits >> m_count) & ((1u << count) - 1));
        return true;
    }

    const std::uint8_t* End() const { return m_next; }

private:
    const std::uint8_t* m_next;
    const std::uint8_t* m_end;
    std::uint32_t m_bits = 0;
    int m_count = 0;
};

// The lengths of codes longer than the look-up table's, and where their symbols lie: the codes of one length are
// consecutive numbers, given to the symbols in increasing order. Read from the highest bit, a longer code is a
// smaller number than a shorter one, so the length of the code at the start of the window is the shortest whose
// first code, shifted up to the window's top, is not above the window.
struct LongCodes
{
    std::array<std::uint64_t, kLongestCode + 1> lowest{};  // the first code at the window's top
    std::array<std::uint64_t, kLongestCode + 1> first{};
    std::array<std::uint64_t, kLongestCode + 1> count{};
    std::array<std::uint32_t, kLongestCode + 1> at{};
    std::uint32_t total = 0;
    const std::uint32_t* symbols = nullptr;

    // The long code at the top of the window, of which `held` bits are the stream's: its length and symbol. False
    // when the stream ends before the code does, or no code of that length is that number.
    bool Find(std::uint64_t window, int held, int& length, std::uint32_t& symbol) const
    {
        length = kTableBits + 1;
        while (length <= kLongestCodeRead && window < lowest[static_cast<size_t>(length)])
            ++length;
        if (length > held)
            return false;
        const auto l = static_cast<size_t>(length);
        const std::uint64_t offset = (window >> (64 - length)) - first[l];
        if (offset >= count[l])
            return false;
        symbol = symbols[at[l] + static_cast<std::uint32_t>(offset)];
        return true;
    }
};

// Whether the channel has samples on line `line` of the data window, which may be negative.
bool HasLine(const PizChannel& channel, int line)
{
    return line % channel.ySampling == 0;
}

// The Huffman stream: a header, the code table, then `dataBits` bits of codes, each byte's highest bit first. A code
// of the last symbol of the table is followed by 8 bits, a count of further copies of the previous word.
struct HuffmanStream
{
    std::uint32_t firstSymbol = 0;
    std::uint32_t lastSymbol = 0;  // the run mark
    std::uint32_t dataBits = 0;
    const std::uint8_t* table = nullptr;
    const std::uint8_t* data = nullptr;
    const std::uint8_t* end = nullptr;
};

// False unless the `size` bytes are exactly a stream's header, table and codes: bytes past them belong to no sample.
bool ReadStreamHeader(const std::uint8_t* bytes, size_t size, HuffmanStream& stream)
{
    if (size < kStreamHeaderBytes)
        return false;
    stream.firstSymbol = Little32(bytes);
    stream.lastSymbol = Little32(bytes + 4);
    const std::uint32_t tableBytes = Little32(bytes + 8);
    stream.dataBits = Little32(bytes + 12);
    if (stream.firstSymbol > stream.lastSymbol || stream.lastSymbol >= kSymbolLimit ||
        tableBytes > size - kStreamHeaderBytes)
        return false;
    stream.table = bytes + kStreamHeaderBytes;
    stream.data = stream.table + tableBytes;
    stream.end = bytes + size;
    return (static_cast<std::uint64_t>(stream.dataBits) + 7) / 8 ==
           static_cast<std::uint64_t>(stream.end - stream.data);
}

// Code lengths, symbol by symbol; false unless the table holds exactly one for each symbol.
bool ReadCodeLengths(const HuffmanStream& stream, std::vector<std::uint8_t>& lengths)
{
    const std::uint32_t symbols = stream.lastSymbol - stream.firstSymbol + 1;
    lengths.assign(symbols, 0);
    TableBits tableBits(stream.table, stream.data);
    for (std::uint32_t s = 0; s < symbols;)
    {
        int length = 0;
        if (!tableBits.Take(6, length))
            return false;
        int unused = 0;
        if (length == kLongZeroRun)
        {
            if (!tableBits.Take(8, unused))
                return false;
            unused += kShortestLongRun;
        }
        else if (length >= kShortZeroRun)
            unused = length - kShortZeroRun + 2;
        else
        {
            lengths[s++] = static_cast<std::uint8_t>(length);
            continue;
        }
        if (static_cast<std::uint32_t>(unused) > symbols - s)
            return false;
        s += static_cast<std::uint32_t>(unused);  // already 0
    }
    return tableBits.End() == stream.data;
}

using LengthCounts = std::array<std::uint64_t, kLongestCode + 1>;

// The codes: of each length, consecutive numbers in symbol order, the longest codes numbered from 0 and each
// shorter length starting where the longer ones' prefixes end; `next` is the first code of each length. Only a whole
// prefix code is accepted (as a Huffman code of two symbols or more always is): then no code is the start of
// another.
bool NumberCodes(const std::vector<std::uint8_t>& lengths, LengthCounts& perLength, LengthCounts& next)
{
    for (const std::uint8_t length : lengths)
        ++perLength[length];
    std::uint64_t code = 0;
    for (int length = kLongestCode; length >= 1; --length)
    {
        next[static_cast<size_t>(length)] = code;
        const std::uint64_t past = code + perLength[static_cast<size_t>(length)];
        if (past & 1)
            return false;
        code = past >> 1;
    }
    if (code != 1)
        return false;
    for (int length = kLongestCodeRead + 1; length <= kLongestCode; ++length)
        if (perLength[static_cast<size_t>(length)] != 0)
            return false;
    return true;
}

LongCodes NumberLongCodes(const LengthCounts& perLength, const LengthCounts& next)
{
    LongCodes longCodes;
    for (int length = kTableBits + 1; length <= kLongestCode; ++length)
    {
        const auto l = static_cast<size_t>(length);
        longCodes.first[l] = next[l];
        longCodes.lowest[l] = next[l] << (64 - length);
        longCodes.count[l] = perLength[l];
        longCodes.at[l] = longCodes.total;
        longCodes.total += static_cast<std::uint32_t>(perLength[l]);
    }
    return longCodes;
}

// Gives each symbol its code: a short one in every entry of the look-up `table` that starts with it, a long one its
// place among `longSymbols`.
void GiveCodes(const std::vector<std::uint8_t>& lengths, std::uint32_t firstSymbol, LengthCounts& next,
               const LongCodes& longCodes, std::uint32_t* table, std::uint32_t* longSymbols)
{
    for (std::uint32_t s = 0; s < lengths.size(); ++s)
    {
        const int length = lengths[s];
        if (length == 0)
            continue;
        const std::uint32_t symbol = firstSymbol + s;
        const std::uint64_t value = next[static_cast<size_t>(length)]++;
        if (length <= kTableBits)
        {
            // Every look-up that starts with the code finds it.
            const int spare = kTableBits - length;
            const std::uint32_t entry = symbol << 6 | static_cast<std::uint32_t>(length);
            std::fill(table + static_cast<std::ptrdiff_t>(value << spare),
                      table + static_cast<std::ptrdiff_t>((value + 1) << spare), entry);
        }
        else
        {
            const auto l = static_cast<size_t>(length);
            longSymbols[longCodes.at[l] + static_cast<std::uint32_t>(value - longCodes.first[l])] = symbol;
        }
    }
}

// The codes, read through a 64-bit window whose highest bit is the next one; bits past the stream's bytes are 0, and
// a code that needs them makes the chunk damaged. False unless they make exactly `count` words.
bool DecodeCodes(const HuffmanStream& stream, const std::uint32_t* lookUp, const LongCodes& longCodes,
                 std::uint16_t* out, size_t count)
{
    const std::uint32_t runMark = stream.lastSymbol;
    const std::uint8_t* next8 = stream.data;
    const std::uint8_t* const end = stream.end;
    std::uint64_t window = 0;
    int held = 0;
    auto refill = [&] {
        if (end - next8 >= 8)
        {
            // Eight bytes at once; the bits beyond those counted are the stream's own next bits, so taking them
            // again later changes nothing.
            std::uint64_t word;
            std::memcpy(&word, next8, 8);
            window |= __builtin_bswap64(word) >> held;
            next8 += (63 - held) >> 3;
            held |= 56;
        }
        else
            while (held <= 56 && next8 < end)
            {
                window |= static_cast<std::uint64_t>(*next8++) << (56 - held);
                held += 8;
            }
    };
    std::uint16_t* o = out;
    std::uint16_t* const outEnd = out + count;
    while (o < outEnd)
    {
        refill();
        const std::uint32_t entry = lookUp[window >> (64 - kTableBits)];
        int length = static_cast<int>(entry & 63);
        std::uint32_t symbol = entry >> 6;
        // A longer code, which the window holds whole after a refill unless the stream ends first.
        if (length == 0 && !longCodes.Find(window, held, length, symbol))
            return false;
        if (length > held)
            return false;
        window <<= length;
        held -= length;
        if (symbol != runMark)
        {
            *o++ = static_cast<std::uint16_t>(symbol);
            continue;
        }
        refill();
        if (held < 8 || o == out)
            return false;
        const auto copies = static_cast<size_t>(window >> 56);
        window <<= 8;
        held -= 8;
        if (copies > static_cast<size_t>(outEnd - o))
            return false;
        std::fill(o, o + copies, o[-1]);
        o += copies;
    }
    // Every code the stream holds made a word: no more, no fewer.
    const auto taken = static_cast<std::uint64_t>(next8 - stream.data) * 8 - static_cast<std::uint64_t>(held);
    return taken == stream.dataBits;
}

}  // namespace

bool PizDecoder::DecodeHuffman(const std::uint8_t* bytes, size_t size, std::uint16_t* out, size_t count)
{
    HuffmanStream stream;
    LengthCounts perLength{};
    LengthCounts next{};
    if (!ReadStreamHeader(bytes, size, stream) || !ReadCodeLengths(stream, m_lengths) ||
        !NumberCodes(m_lengths, perLength, next))
        return false;
    LongCodes longCodes = NumberLongCodes(perLength, next);
    m_longSymbols.resize(longCodes.total);
    m_table.assign(size_t{1} << kTableBits, 0);
    GiveCodes(m_lengths, stream.firstSymbol, next, longCodes, m_table.data(), m_longSymbols.data());
    longCodes.symbols = m_longSymbols.data();
    return DecodeCodes(stream, m_table.data(), longCodes, out, count);
}

// The chunk: the bitmap of the values it uses, then the Huffman stream of its words, which are the channels' words
// one channel after another (each a wavelet transform of the channel's lines, for a float one of its low words and
// of its high words apart), each word an index into the values used.
bool PizDecoder::Decode(const std::uint8_t* packed, size_t packedSize, const PizChannel* channels, int count,
                        int firstLine, int lines, std::uint8_t* out, size_t size)
{
    if (lines < 1 || count < 1)
        return false;
    size_t words = 0;
    if (!CountWords(channels, count, firstLine, lines, words) || words == 0 || words * 2 != size ||
        words > static_cast<size_t>(0x7fffffff) || packedSize < 8)
        return false;

    const std::uint8_t* at = packed;
    const std::uint8_t* const end = packed + packedSize;
    std::uint16_t largest = 0;
    if (!ReadValuesUsed(at, end, largest))
        return false;
    const std::uint32_t streamBytes = Little32(at);
    at += 4;
    if (streamBytes != static_cast<size_t>(end - at))
        return false;

    m_words.resize(words);
    if (!DecodeHuffman(at, streamBytes, m_words.data(), words))
        return false;
    UndoWavelets(channels, count, largest);
    return PlaceWords(channels, count, firstLine, lines, largest, out);
}

bool PizDecoder::CountWords(const PizChannel* channels, int count, int firstLine, int lines, size_t& words)
{
    m_channelLines.assign(static_cast<size_t>(count), 0);
    for (int c = 0; c < count; ++c)
    {
        const PizChannel& channel = channels[c];
        if (channel.width < 0 || channel.words < 1 || channel.words > 2 || channel.ySampling < 1)
            return false;
        int& channelLines = m_channelLines[static_cast<size_t>(c)];
        for (int line = 0; line < lines; ++line)
            channelLines += HasLine(channel, firstLine + line);
        words += static_cast<size_t>(channel.width) * static_cast<size_t>(channel.words) *
                 static_cast<size_t>(channelLines);
    }
    return true;
}

bool PizDecoder::ReadValuesUsed(const std::uint8_t*& at, const std::uint8_t* end, std::uint16_t& largest)
{
    const unsigned firstByte = Little16(at);
    const unsigned lastByte = Little16(at + 2);
    at += 4;
    std::array<std::uint8_t, kBitmapBytes> used{};
    if (firstByte <= lastByte)
    {
        if (lastByte >= kBitmapBytes || static_cast<size_t>(end - at) < lastByte - firstByte + 1 + 4)
            return false;
        std::memcpy(used.data() + firstByte, at, lastByte - firstByte + 1);
        at += lastByte - firstByte + 1;
    }
    // Word 0 always stands for value 0; the others for the values marked, in order.
    m_lut.resize(65536);
    unsigned values = 0;
    for (unsigned v = 0; v < 65536; ++v)
        if (v == 0 || (used[v >> 3] >> (v & 7) & 1))
            m_lut[values++] = static_cast<std::uint16_t>(v);
    largest = static_cast<std::uint16_t>(values - 1);
    return true;
}

void PizDecoder::UndoWavelets(const PizChannel* channels, int count, std::uint16_t largest)
{
    m_channelStarts.assign(static_cast<size_t>(count), 0);
    size_t start = 0;
    for (int c = 0; c < count; ++c)
    {
        const PizChannel& channel = channels[c];
        const int channelLines = m_channelLines[static_cast<size_t>(c)];
        m_channelStarts[static_cast<size_t>(c)] = start;
        for (int part = 0; part < channel.words && channel.width > 0 && channelLines > 0; ++part)
            Imf::wav2Decode(m_words.data() + start + part, channel.width, channel.words, channelLines,
                            channel.width * channel.words, largest);
        start += static_cast<size_t>(channel.width) * static_cast<size_t>(channel.words) *
                 static_cast<size_t>(channelLines);
    }
}

// Back to values and into the chunk's order. An index past the values used cannot come of a sound chunk.
bool PizDecoder::PlaceWords(const PizChannel* channels, int count, int firstLine, int lines, std::uint16_t largest,
                            std::uint8_t* out)
{
    const std::uint16_t* lut = m_lut.data();
    unsigned beyond = 0;
    std::uint8_t* to = out;
    for (int line = 0; line < lines; ++line)
        for (int c = 0; c < count; ++c)
        {
            const PizChannel& channel = channels[c];
            if (!HasLine(channel, firstLine + line))
                continue;
            const size_t run = static_cast<size_t>(channel.width) * static_cast<size_t>(channel.words);
            size_t& from = m_channelStarts[static_cast<size_t>(c)];
            const std::uint16_t* words16 = m_words.data() + from;
            from += run;
            for (size_t i = 0; i < run; ++i)
            {
                const std::uint16_t index = words16[i];
                beyond |= index > largest;
                const std::uint16_t value = lut[index];
                to[2 * i] = static_cast<std::uint8_t>(value);
                to[2 * i + 1] = static_cast<std::uint8_t>(value >> 8);
            }
            to += 2 * run;
        }
    return beyond == 0;
}
