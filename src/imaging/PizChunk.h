#pragma once

// PIZ, the wavelet and Huffman compression of EXR files, undone for one chunk or tile.
//
// Both OpenEXR libraries have a decoder of their own: the core library's is strict but slow on 32-bit samples,
// the C++ library's fast but content with a Huffman stream that makes fewer or more samples than the chunk
// holds. This one is both: fast, and a chunk is accepted only when its bytes make exactly its samples.

#include <cstddef>
#include <cstdint>
#include <vector>

// One channel of a chunk: samples on each line it has a sample on, 16-bit words a sample (1 for half, 2 for
// 32-bit float and unsigned int), and the lines it has samples on: those whose number is a multiple of this.
struct PizChannel
{
    int width = 0;
    int words = 1;
    int ySampling = 1;
};

class PizDecoder
{
public:
    // Unpacks the `packedSize` bytes of a PIZ chunk of these channels, `lines` lines from line `firstLine` of the
    // data window's coordinates, into the `size` bytes at `out`: line after line, in each line the samples of the
    // channels it has samples of, in order, little-endian, as an uncompressed chunk holds them. False, with `out`
    // undefined, when the bytes are not exactly such a chunk: too few or too many samples, a code table that is
    // not a whole prefix code, a value its own table cannot hold. `out` may be `packed` itself, with room for
    // `size` bytes: the packed bytes are read through before the first byte is written.
    bool Decode(const std::uint8_t* packed, size_t packedSize, const PizChannel* channels, int count, int firstLine,
                int lines, std::uint8_t* out, size_t size);

private:
    // The lines each channel has samples on (in m_channelLines) and the words of all of them; false for a channel no
    // chunk has.
    bool CountWords(const PizChannel* channels, int count, int firstLine, int lines, size_t& words);
    // The bitmap of the values the chunk uses, at `at` (moved past it): m_lut gives each word's value, and `largest`
    // is the last word that stands for one.
    bool ReadValuesUsed(const std::uint8_t*& at, const std::uint8_t* end, std::uint16_t& largest);
    bool DecodeHuffman(const std::uint8_t* bytes, size_t size, std::uint16_t* out, size_t count);
    // Each channel's wavelet transform undone in place, where its words start noted in m_channelStarts.
    void UndoWavelets(const PizChannel* channels, int count, std::uint16_t largest);
    bool PlaceWords(const PizChannel* channels, int count, int firstLine, int lines, std::uint16_t largest,
                    std::uint8_t* out);

    std::vector<std::uint16_t> m_words;
    std::vector<std::uint16_t> m_lut;
    std::vector<std::uint8_t> m_lengths;
    std::vector<std::uint32_t> m_table;
    std::vector<std::uint32_t> m_longSymbols;
    std::vector<int> m_channelLines;
    std::vector<size_t> m_channelStarts;
};
