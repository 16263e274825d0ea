// Fuzz targets: every reader of files a user receives, fed any bytes at all. A target must not crash, hang, leak
// or grow on any input, and touches no file outside the private folder of FuzzSupport.h. Each is built into a
// libFuzzer program of its own (tools/fuzz.sh), and its saved inputs in corpus/<Name>/ are replayed by the
// headless tests.
#pragma once

#include <cstddef>
#include <cstdint>

// One line a target: its function fuzz::<Name> lives in <Name>Target.cpp, its saved inputs in corpus/<Name>/.
#define TESSARO_FUZZ_TARGETS(X) \
    X(ExrWhole)                 \
    X(ExrStreamed)              \
    X(PizChunk)                 \
    X(HdrFile)                  \
    X(PfmFile)                  \
    X(TiffFile)                 \
    X(ImageHeaderSize)          \
    X(SetFile)                  \
    X(SettingsFile)             \
    X(KmlFile)                  \
    X(KmlAsUtf8)                \
    X(ChangeRecord)

namespace fuzz {

#define TESSARO_DECLARE_FUZZ_TARGET(Name) int Name(const std::uint8_t* data, std::size_t size);
TESSARO_FUZZ_TARGETS(TESSARO_DECLARE_FUZZ_TARGET)
#undef TESSARO_DECLARE_FUZZ_TARGET

}  // namespace fuzz
