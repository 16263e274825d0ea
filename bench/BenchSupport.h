// The benchmark's harness: inputs, registration, timing and memory.
//
// Adding an operation: put it in a file of your own, bench/<Topic>Bench.cpp (the build picks up every
// bench/*.cpp), and register it at namespace scope:
//
//     #include "BenchSupport.h"
//
//     TESSARO_BENCH("box blur 8", [](BenchRun& run) {
//         // untimed preparation: files in run.Folder(), parameters, ...
//         run.Time([&] { FreeImagePtr blurred = BoxBlur(run.Input(), 8); });
//     });
//
// The body runs once per input image: the synthetic 8192 x 4096 panorama (MakeSyntheticPanorama) and the real
// 1024 x 512 one. run.Time() runs its function --runs times and keeps every time; the report gives the median.
// Each operation on each input runs in a child process of its own, so the peak memory printed beside it is what
// its timed runs needed above what they started with (the input and the untimed preparation), untouched by what
// ran before. Results made inside the timed function should be released there, as a caller would, or they stay
// in the peak of the next run.
// TESSARO_BENCH_VS(name, reference, body) also prints the operation's time as a multiple of the time of the
// operation named `reference` on the same input. The two are timed in alternating rounds, a child process each
// (reference first in one round, the operation first in the next), so a drift of the machine's load moves both
// alike; the operation's own row gives its figures from those rounds. TESSARO_BENCH_VS_AT_MOST(name, reference,
// ratio, body) also says whether the multiple stays within `ratio`.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <wx/string.h>

#include "platform/FreeImageHandle.h"

class BenchRun
{
public:
    BenchRun(FIBITMAP* input, wxString folder, int runs) : m_input(input), m_folder(std::move(folder)), m_runs(runs)
    {
    }

    // The panorama to work on (float RGB, bottom row first); the operation must not change it.
    FIBITMAP* Input() const { return m_input; }
    // An empty folder for the operation's files, removed afterwards.
    const wxString& Folder() const { return m_folder; }

    // Runs `work` once per configured run and records each time.
    void Time(const std::function<void()>& work);

    // Marks the operation as not applicable (with the reason printed in place of the times).
    void Skip(const std::string& reason) { m_skipped = reason; }

    const std::vector<double>& Seconds() const { return m_seconds; }
    const std::vector<double>& CpuSeconds() const { return m_cpuSeconds; }
    // The most memory one timed run needed above what the process held when it began, in MiB (untimed
    // preparation is not counted); -1 when the system keeps no resettable high-water mark.
    double PeakMiB() const { return m_peakMiB; }
    const std::string& Skipped() const { return m_skipped; }

private:
    FIBITMAP* m_input;
    wxString m_folder;
    int m_runs;
    std::vector<double> m_seconds;
    std::vector<double> m_cpuSeconds;  // processor time of all threads, which a busy machine inflates less
    double m_peakMiB = -1.0;
    std::string m_skipped;
};

using BenchBody = std::function<void(BenchRun&)>;

struct BenchRegistrar
{
    BenchRegistrar(const char* name, const char* reference, BenchBody body);
    // maxRatio: the most the operation may take as a multiple of the reference's time.
    BenchRegistrar(const char* name, const char* reference, double maxRatio, BenchBody body);
};

#define TESSARO_BENCH_JOIN2(a, b) a##b
#define TESSARO_BENCH_JOIN(a, b) TESSARO_BENCH_JOIN2(a, b)
#define TESSARO_BENCH(name, ...) \
    static const BenchRegistrar TESSARO_BENCH_JOIN(benchRegistrar, __LINE__)(name, nullptr, __VA_ARGS__)
#define TESSARO_BENCH_VS(name, reference, ...) \
    static const BenchRegistrar TESSARO_BENCH_JOIN(benchRegistrar, __LINE__)(name, reference, __VA_ARGS__)
#define TESSARO_BENCH_VS_AT_MOST(name, reference, maxRatio, ...) \
    static const BenchRegistrar TESSARO_BENCH_JOIN(benchRegistrar, __LINE__)(name, reference, maxRatio, __VA_ARGS__)

// A deterministic float RGB panorama: a sky gradient over a darker ground, a tiny very bright sun and a little
// noise, the same bytes on every run and for any thread count.
FreeImagePtr MakeSyntheticPanorama(int width, int height);

// Writes the image as an EXR of 32-bit floats with ZIP compression, the usual layout of rendered panoramas,
// through a temporary file; false (with the reason in *failure) when it cannot.
bool WriteFloatZipExr(FIBITMAP* image, const wxString& path, wxString* failure = nullptr);

// A line "Vm...:  N kB" of /proc/self/status (VmRSS, VmHWM), in MiB; -1 when it cannot be read.
double StatusMiB(const char* key);
// Sets the process's resident high-water mark back to what it holds now; false when the system refuses.
bool ResetPeakMemory();

// Parses the command line, makes the inputs and runs the selected operations; returns the exit status.
int RunBenchmarks(int argc, char** argv);
