// Sizes read from the headers of formats the image library cannot size without the pixels, and the kinds of a
// format the library never reads, said as such where the loader refuses them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "imaging/ImageFile.h"
#include "imaging/ImageHeaderSize.h"
#include "support/TestSupport.h"

namespace {

std::string BigWord(std::uint32_t value)
{
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

std::string LittleWord(std::uint32_t value)
{
    return {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
            static_cast<char>(value >> 24)};
}

// A JPEG 2000 file's head: the signature box, then a header box holding an image header box of `fields` bytes
// (its whole 14: height 32, width 64, three components of 8 bits), then `after`.
std::string Jp2Head(std::size_t fields, const std::string& after)
{
    const std::string all = BigWord(32) + BigWord(64) + std::string{0, 3, 7, 7, 0, 0};
    const std::string imageHeader = BigWord(static_cast<std::uint32_t>(8 + fields)) + "ihdr" + all.substr(0, fields);
    return BigWord(12) + "jP  " + "\r\n\x87\n" + BigWord(static_cast<std::uint32_t>(8 + imageHeader.size())) + "jp2h" +
           imageHeader + after;
}

TEST(DeclaredSize, AJpeg2000ImageHeaderIsReadOnlyWithinItsBox)
{
    const std::string colourBox = BigWord(15) + "colr" + std::string{1, 0, 0, 0, 0, 0, 16};
    const struct
    {
        const char* name;
        std::string head;
        bool read;
    } cases[] = {{"whole", Jp2Head(14, colourBox), true},
                 {"up to the bits, the last byte of the file", Jp2Head(11, ""), true},
                 {"without the bits, the colour box after it", Jp2Head(10, colourBox), false},
                 {"without the bits, the file ending with it", Jp2Head(10, ""), false},
                 {"ending in the width", Jp2Head(6, colourBox), false}};
    for (const auto& c : cases)
    {
        // Exactly the head, so that a read past it is seen by the sanitizers too.
        const std::vector<unsigned char> bytes(c.head.begin(), c.head.end());
        DeclaredImageSize declared;
        EXPECT_EQ(c.read, DeclaredSizeFromHeader(FIF_JP2, bytes.data(), bytes.size(), declared)) << c.name;
        if (c.read)
        {
            EXPECT_EQ(64, declared.width) << c.name;
            EXPECT_EQ(32, declared.height) << c.name;
            EXPECT_EQ(24u, declared.bitsPerPixel) << c.name;
        }
    }
}

// A 4 x 2 BMP of 24-bit pixels whose info header is `infoSize` bytes long, the colour masks and space of the later
// versions left as a writer of plain RGB leaves them.
std::string Bmp(std::uint32_t infoSize)
{
    const std::uint32_t pixels = 2 * 12;
    std::string info = LittleWord(infoSize) + LittleWord(4) + LittleWord(2) + std::string{1, 0, 24, 0} + LittleWord(0) +
                       LittleWord(pixels) + LittleWord(2835) + LittleWord(2835) + LittleWord(0) + LittleWord(0);
    info.resize(infoSize, '\0');
    if (infoSize >= 108)
        info.replace(56, 4, "BGRs");  // the colour space: sRGB
    return "BM" + LittleWord(14 + infoSize + pixels) + LittleWord(0) + LittleWord(14 + infoSize) + info +
           std::string(pixels, '\x40');
}

TEST(LoadRefusal, ABmpHeaderTheLibraryNeverReadsIsNamedNotCalledDamaged)
{
    TempFolder folder;
    const struct
    {
        std::uint32_t infoSize;
        const char* kind;
    } cases[] = {{52, "version 2"}, {56, "version 3"}, {108, "version 4"}, {124, "version 5"}};
    for (const auto& c : cases)
    {
        const wxString path = folder.File(wxString::Format("v%u.bmp", c.infoSize));
        WriteFileBytes(path, Bmp(c.infoSize));
        wxString failure;
        EXPECT_FALSE(LoadImageFile(path, &failure)) << c.kind;
        EXPECT_TRUE(failure.Contains(path) && failure.Contains(wxString("a BMP file with a ") + c.kind + " header") &&
                    failure.Contains("image library of this program does not read"))
            << failure;
        EXPECT_FALSE(failure.Contains("damaged")) << failure;
    }
    // The first Windows header is read; a file cut off before its header's size is still damaged.
    const wxString plain = folder.File("v40.bmp");
    WriteFileBytes(plain, Bmp(40));
    EXPECT_TRUE(LoadImageFile(plain));
    const wxString cut = folder.File("cut.bmp");
    WriteFileBytes(cut, Bmp(124).substr(0, 16));
    wxString failure;
    EXPECT_FALSE(LoadImageFile(cut, &failure));
    EXPECT_TRUE(failure.Contains("damaged")) << failure;
}

}  // namespace
