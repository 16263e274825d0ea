// What the fuzz targets share: a private folder for readers that take a path, and a bound on the pictures they
// decode, so that one input cannot take the fuzzer's memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/FreeImageHandle.h"

namespace fuzz {

// The path of a file holding exactly `data`, named `name` in a folder of this process's own (made at the first
// call, removed with what was written into it when the process ends). A later call with the same name overwrites
// it; a file that cannot be written gives an empty path.
std::string InputFile(const std::uint8_t* data, std::size_t size, const std::string& name);

// While alive, pictures whose decoded bitmap passes 64 MiB are refused as too large for the machine; the limit
// before is put back after.
class SmallPictures
{
public:
    SmallPictures();
    ~SmallPictures();
    SmallPictures(const SmallPictures&) = delete;
    SmallPictures& operator=(const SmallPictures&) = delete;

private:
    unsigned long long m_before;
};

// Every row of a picture read a row at a time (HdrRows, PfmRows), from the top.
template <class Rows>
void ReadEveryRow(const Rows& rows)
{
    std::vector<FIRGBF> row(static_cast<std::size_t>(rows.Width()));
    for (int y = 0; y < rows.Height(); ++y)
        rows.ReadRow(y, row.data());
}

}  // namespace fuzz
