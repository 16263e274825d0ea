#include <gtest/gtest.h>

#include <algorithm>

#include "imaging/ImageFile.h"
#include "support/TestSupport.h"

namespace {

bool AnyContains(const std::vector<std::string>& messages, const std::string& part)
{
    return std::any_of(messages.begin(), messages.end(),
                       [&](const std::string& message) { return message.find(part) != std::string::npos; });
}

// A TIFF whose first directory lies past the end of the file: libtiff complains in its own words while the
// image library tries to read it.
std::string TruncatedTiff()
{
    return std::string("II*\0\x00\x10\x00\x00", 8) + std::string(8, '\0');
}

TEST(LibraryMessages, ADamagedTiffIsToldThroughTheLogNotTheTerminal)
{
    TempFolder folder;
    const wxString path = folder.File("broken.tif");
    WriteFileBytes(path, TruncatedTiff());

    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(LoadImageFile(path));
    const std::string terminal = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(terminal, "") << "the libraries printed on their own";
    EXPECT_TRUE(AnyContains(HeldLogMessages(), "TIFF")) << "the library's reason is kept in the log";
}

}  // namespace
