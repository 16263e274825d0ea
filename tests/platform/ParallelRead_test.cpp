// A file read in slices by all threads at once comes back byte for byte, whatever the thread count, and a file
// shorter than asked is a failure rather than a buffer left partly unread.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/ParallelRows.h"
#include "platform/Paths.h"
#include "platform/SafeFile.h"
#include "support/TestSupport.h"

TEST(ReadInParallel, ReadsEverySliceOfTheFile)
{
    TempFolder folder;
    const wxString path = JoinPath(folder.Path(), "big.bin");
    // Over two 4 MiB slices and a ragged end, every byte telling its position apart from its neighbours'.
    std::string bytes((size_t{9} << 20) + 12345, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
    WriteFileBytes(path, bytes);
    const int descriptor = ::open(path.utf8_str(), O_RDONLY);
    ASSERT_GE(descriptor, 0);
    for (const int threads : {1, 8})
    {
        SetParallelThreadCount(threads);
        std::vector<char> read(bytes.size());
        EXPECT_TRUE(ReadInParallel(descriptor, read.data(), read.size()));
        EXPECT_TRUE(std::string(read.data(), read.size()) == bytes) << threads << " threads";
        EXPECT_EQ(::lseek(descriptor, 0, SEEK_CUR), 0) << "the file position stays";
        std::vector<char> tooMuch(bytes.size() + 1);
        EXPECT_FALSE(ReadInParallel(descriptor, tooMuch.data(), tooMuch.size())) << "the file ends first";
    }
    SetParallelThreadCount(0);
    ::close(descriptor);
}
