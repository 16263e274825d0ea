// The libFuzzer entry of one target, chosen when it is compiled (TESSARO_FUZZ_TARGET, a name of FuzzTargets.h).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <wx/debug.h>
#include <wx/init.h>
#include <wx/log.h>

#include "fuzz/FuzzTargets.h"
#include "imaging/ImageFile.h"
#include "platform/ParallelRows.h"

namespace {

// A failed assertion is a fault the headless tests would fail on: here it ends the run, keeping its input.
void AbortOnAssert(const wxString& file, int line, const wxString& function, const wxString& condition,
                   const wxString& message)
{
    std::fprintf(stderr, "assertion failed: %s:%d in %s: %s %s\n", static_cast<const char*>(file.utf8_str()), line,
                 static_cast<const char*>(function.utf8_str()), static_cast<const char*>(condition.utf8_str()),
                 static_cast<const char*>(message.utf8_str()));
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static wxInitializer wx;
    wxSetAssertHandler(AbortOnAssert);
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
