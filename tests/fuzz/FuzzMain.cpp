// The libFuzzer entry of one target, chosen when it is compiled (TESSARO_FUZZ_TARGET, a name of FuzzTargets.h).
#include <cstddef>
#include <cstdint>

#include <wx/init.h>
#include <wx/log.h>

#include "fuzz/FuzzTargets.h"
#include "imaging/ImageFile.h"
#include "platform/ParallelRows.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static wxInitializer wx;
    // The readers' messages are for the user; here they would only bury the fuzzer's own lines.
    wxLog::EnableLogging(false);
    InitImageLibrary();
    // Two threads a reader still runs the parallel paths, and leaves the machine's other cores to other work.
    SetParallelThreadCount(2);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return fuzz::TESSARO_FUZZ_TARGET(data, size);
}
