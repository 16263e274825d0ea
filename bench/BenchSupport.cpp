/*
 * Runs registered benchmark operations, each in a forked child process, and prints one row of wall
 * time, processor time and peak memory per operation and input. Static registrars fill Registry();
 * RunBenchmarks parses the options, builds the synthetic and/or real panorama, then for each input
 * and selected case calls MeasureInChild, or MeasurePaired when the case names a known reference.
 * In the child, MeasureHere gives the body a BenchRun and a fresh temporary folder, and
 * BenchRun::Time resets the resident high-water mark before each timed run. The child sends back
 * one text line ("ok", "skip" or "error") through a pipe, which the parent parses into an Outcome.
 */
#include "BenchSupport.h"

#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "imaging/ExrCodec.h"
#include "imaging/ImageFile.h"
#include "platform/ParallelRows.h"
#include "platform/SafeFile.h"

namespace {

struct BenchCase
{
    std::string name;
    // Name of the case to time against; empty for none. A name that matches no registered case is
    // treated as none by RunBenchmarks.
    std::string reference;
    BenchBody body;
    double maxRatio = 0.0;  // 0: no target
};

std::vector<BenchCase>& Registry()
{
    // A function-local static, so registrars that run during static initialization in other files
    // always find the vector constructed, whatever order the files are initialized in.
    static std::vector<BenchCase> cases;
    return cases;
}

const char* const kRealPanorama = "/usr/share/blender/datafiles/studiolights/world/city.exr";

struct Options
{
    int threads = 0;
    int runs = 5;
    std::vector<std::string> filters;
    std::string input = "all";
    bool list = false;
};

void PrintUsage()
{
    std::printf(
        "usage: tessaro_bench [--threads N] [--runs N] [--filter TEXT[,TEXT...]] [--input all|synthetic|real] "
        "[--list]\n"
        "  --threads N   worker threads of the row-parallel loops (default: one per core)\n"
        "  --runs N      timed runs per operation, or rounds for one timed against a reference; the median is\n"
        "                printed (default 5)\n"
        "  --filter T    only operations whose name contains one of the texts\n"
        "  --input I     the synthetic 8192x4096 panorama, the real 1024x512 one, or both\n"
        "  --list        print the operations and stop\n"
        "Fresh large images cost page faults; GLIBC_TUNABLES=glibc.malloc.hugetlb=1 in the environment lets the\n"
        "allocator ask for huge pages, which shows how much of a time is the allocation.\n");
}

// Returns false on any unknown argument, on an option given last without its value, and on an
// --input other than the three names; the caller then prints the usage. --runs below 1, or a
// non-number (which atoi reads as 0), becomes 1; --threads is passed on as read.
bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--threads" && hasValue)
            options.threads = std::atoi(argv[++i]);
        else if (arg == "--runs" && hasValue)
            options.runs = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--filter" && hasValue)
        {
            // Splits on commas and drops empty pieces, so "blur,,exr" gives the two filters "blur"
            // and "exr".
            std::stringstream list(argv[++i]);
            for (std::string part; std::getline(list, part, ',');)
                if (!part.empty())
                    options.filters.push_back(part);
        }
        else if (arg == "--input" && hasValue)
            options.input = argv[++i];
        else if (arg == "--list")
            options.list = true;
        else
            return false;
    }
    return options.input == "all" || options.input == "synthetic" || options.input == "real";
}

// With no filter every case is selected; otherwise a case runs when its name contains any filter
// as a substring, e.g. "blur" selects "box blur 8".
bool Selected(const Options& options, const std::string& name)
{
    if (options.filters.empty())
        return true;
    for (const std::string& filter : options.filters)
        if (name.find(filter) != std::string::npos)
            return true;
    return false;
}

// Processor time of the whole process, summed over all threads, so a body busy on 8 threads for
// 0.5 s of wall time reports about 4 s.
double ProcessCpuSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Takes a copy to sort; callers pass at least one value. {3,1,2} gives 2, and {4,1,3,2} gives
// (2+3)/2 = 2.5.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

struct Outcome
{
    bool ok = false;
    std::string note;  // why it was skipped or failed
    double median = 0.0;
    double fastest = 0.0;
    double cpu = 0.0;
    // -1 means the peak could not be measured.
    double peakMiB = -1.0;
};

// The operation's body in the child: prints one line for the parent.
std::string MeasureHere(const BenchCase& bench, FIBITMAP* input, int runs)
{
    std::error_code ignored;
    // mkdtemp replaces the trailing XXXXXX in place, so the pattern must be writable and end with
    // exactly those six letters.
    std::string pattern = (std::filesystem::temp_directory_path() / "tessaro-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        return "error cannot create a temporary folder";
    BenchRun run(input, wxString::FromUTF8(pattern), runs);
    std::string result;
    try
    {
        bench.body(run);
        const double peak = run.PeakMiB();
        if (!run.Skipped().empty())
            result = "skip " + run.Skipped();
        else if (run.Seconds().empty())
            result = "error the operation timed nothing";
        else
        {
            char line[128];
            // The line reads "ok median fastest cpu peak", with the median of the processor times
            // and the peak left at -1 when it is unknown.
            std::snprintf(line, sizeof line, "ok %.6f %.6f %.6f %.1f", Median(run.Seconds()),
                          *std::min_element(run.Seconds().begin(), run.Seconds().end()), Median(run.CpuSeconds()),
                          peak);
            result = line;
        }
    }
    catch (const std::exception& error)
    {
        result = std::string("error ") + error.what();
    }
    // Reached after both a normal return and a caught exception, so the folder is removed either
    // way; removal errors are ignored.
    std::filesystem::remove_all(pattern, ignored);
    return result;
}

// The fork gives each case a copy of the parent's memory, so its peak is not raised by what
// earlier cases allocated, and a crash in the body ends only the child.
Outcome MeasureInChild(const BenchCase& bench, FIBITMAP* input, int runs)
{
    Outcome outcome;
    int channel[2];
    if (::pipe(channel) != 0)
    {
        outcome.note = "cannot create a pipe";
        return outcome;
    }
    // Without this, output the parent has not yet written would be copied into the child, where
    // the body could flush it a second time.
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child < 0)
    {
        ::close(channel[0]);
        ::close(channel[1]);
        outcome.note = "cannot fork";
        return outcome;
    }
    if (child == 0)
    {
        ::close(channel[0]);
        const std::string line = MeasureHere(bench, input, runs);
        // The whole line goes out in one write; _exit then skips the static destructors and stdio
        // buffers copied from the parent. The parent looks only at signals, not at this exit
        // status.
        const ssize_t written = ::write(channel[1], line.data(), line.size());
        ::close(channel[1]);
        ::_exit(written == static_cast<ssize_t>(line.size()) ? 0 : 1);
    }
    ::close(channel[1]);
    std::string reply;
    char buffer[256];
    // Reads until end of file, which comes once the child closes its write end or exits. The
    // parent closed its own copy just before; otherwise this loop would never end.
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        reply.append(buffer, static_cast<size_t>(got));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A killed child leaves an empty or partial reply, so the signal is reported instead of
    // parsing it.
    if (WIFSIGNALED(status))
    {
        outcome.note = "crashed with signal " + std::to_string(WTERMSIG(status));
        return outcome;
    }
    // "ok 0.412000 0.398000 2.950000 812.3" fills the four numbers. "skip why" becomes "skipped:
    // why", because getline keeps the space after the word. An empty reply becomes just "failed:".
    std::istringstream words(reply);
    std::string kind;
    words >> kind;
    if (kind == "ok")
    {
        words >> outcome.median >> outcome.fastest >> outcome.cpu >> outcome.peakMiB;
        // True only if all four numbers parsed.
        outcome.ok = static_cast<bool>(words);
        if (!outcome.ok)
            outcome.note = "unreadable result";
    }
    else
    {
        std::getline(words, outcome.note);
        outcome.note = (kind == "skip" ? "skipped:" : "failed:") + outcome.note;
    }
    return outcome;
}

// Returns the first case with that name when names repeat.
const BenchCase* FindBench(const std::string& name)
{
    for (const BenchCase& bench : Registry())
        if (bench.name == name)
            return &bench;
    return nullptr;
}

// An operation timed against its reference: one child process each per round, the order swapped every round, so
// that the machine's drift between rounds reaches both sides alike. Each round gives one time per side and their
// ratio; the verdict is the median of the ratios.
struct Paired
{
    Outcome own;  // the operation's row: medians over the rounds, its highest peak
    std::vector<double> ratios;  // the operation's time over the reference's, per round
};

// Each round times each side once (runs = 1 per child), so rounds equals --runs. Round 0 puts the
// reference first, round 1 the operation, and so on. If the operation fails, the pairing stops
// with its note. A failed reference only drops that round's ratio, e.g. 0.52 s over 0.40 s gives
// 1.30.
Paired MeasurePaired(const BenchCase& bench, const BenchCase& reference, FIBITMAP* input, int rounds)
{
    Paired paired;
    std::vector<double> seconds, cpu;
    double fastest = 0.0, peak = -1.0;
    for (int round = 0; round < rounds; ++round)
    {
        const bool referenceFirst = round % 2 == 0;
        const Outcome first = MeasureInChild(referenceFirst ? reference : bench, input, 1);
        const Outcome second = MeasureInChild(referenceFirst ? bench : reference, input, 1);
        const Outcome& own = referenceFirst ? second : first;
        const Outcome& theirs = referenceFirst ? first : second;
        if (!own.ok)
        {
            paired.own = own;
            return paired;
        }
        seconds.push_back(own.median);
        cpu.push_back(own.cpu);
        // The first round sets the fastest time; later rounds keep the minimum.
        fastest = seconds.size() == 1 ? own.fastest : std::min(fastest, own.fastest);
        peak = std::max(peak, own.peakMiB);
        if (theirs.ok && theirs.median > 0.0)
            paired.ratios.push_back(own.median / theirs.median);
    }
    paired.own.ok = true;
    paired.own.median = Median(seconds);
    paired.own.fastest = fastest;
    paired.own.cpu = Median(cpu);
    paired.own.peakMiB = peak;
    return paired;
}

// "1.72x the time of <reference> (rounds 1.65 to 1.93); target at most 1.30x: missed"
std::string RatioVerdict(const std::vector<double>& ratios, const std::string& reference, double maxRatio)
{
    // With maxRatio 0 the target clause is left out. A ratio exactly equal to the target counts as
    // met. snprintf cuts the text at 511 characters when the reference name is very long.
    const double ratio = Median(ratios);
    const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
    char text[512];
    std::snprintf(text, sizeof text, "%.2fx the time of \"%s\" (rounds %.2f to %.2f)", ratio, reference.c_str(),
                  *low, *high);
    std::string verdict = text;
    if (maxRatio > 0.0)
    {
        std::snprintf(text, sizeof text, "; target at most %.2fx: %s", maxRatio, ratio <= maxRatio ? "met" : "missed");
        verdict += text;
    }
    return verdict;
}

struct Input
{
    std::string label;
    // Null when the synthetic panorama could not be allocated; RunBenchmarks then prints "could
    // not be made" for it.
    FreeImagePtr image;
};

std::string SizeLabel(const char* what, FIBITMAP* image)
{
    return std::string(what) + " " + std::to_string(FreeImage_GetWidth(image)) + "x" +
           std::to_string(FreeImage_GetHeight(image));
}

// Mixes the two coordinates with wrapping 32-bit multiplies and shifts. Each pixel's value depends
// only on its own x and y, so the image is the same however ParallelRows splits the rows.
std::uint32_t Hash(std::uint32_t x, std::uint32_t y)
{
    std::uint32_t h = x * 0x9E3779B1u ^ (y + 0x7F4A7C15u) * 0x85EBCA77u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

}  // namespace

// A line "Vm...:  N kB" of /proc/self/status, in MiB; -1 when it cannot be read.
double StatusMiB(const char* key)
{
    // The values are in kB: "VmHWM:  2097152 kB" gives 2048 MiB. atof skips the blanks and stops
    // at " kB". The colon in the prefix keeps one key from matching another that begins with it.
    std::ifstream status("/proc/self/status");
    const std::string prefix = std::string(key) + ":";
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::atof(line.c_str() + prefix.size()) / 1024.0;
    return -1.0;
}

// Sets the process's resident high-water mark back to what it holds now.
bool ResetPeakMemory()
{
    // Fails when the file cannot be opened or written; Time then leaves the peak at -1.
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

// Each call appends one time per run to both lists, so a body that calls Time twice gets both sets
// counted in its medians. The peak of a run is the high-water mark minus the resident size just
// before it, e.g. 1200 − 400 = 800 MiB; the largest over all runs is kept.
void BenchRun::Time(const std::function<void()>& work)
{
    for (int run = 0; run < m_runs; ++run)
    {
        // The high-water mark starts again at what the preparation left resident, so the peak is the body's.
        const bool peakKnown = ResetPeakMemory();
        const double before = StatusMiB("VmRSS");
        const double cpuStart = ProcessCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        work();
        // steady_clock cannot jump when the system clock is changed, unlike the wall clock.
        m_seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        m_cpuSeconds.push_back(ProcessCpuSeconds() - cpuStart);
        const double peak = StatusMiB("VmHWM");
        if (peakKnown && before >= 0.0 && peak >= 0.0)
            m_peakMiB = std::max(m_peakMiB, peak - before);
    }
}

// Without maxRatio there is no target: 0 is stored.
BenchRegistrar::BenchRegistrar(const char* name, const char* reference, BenchBody body)
    : BenchRegistrar(name, reference, 0.0, std::move(body))
{
}

BenchRegistrar::BenchRegistrar(const char* name, const char* reference, double maxRatio, BenchBody body)
{
    // A null reference is stored as the empty string, because a std::string cannot be built from a
    // null pointer.
    Registry().push_back({name, reference ? reference : "", std::move(body), maxRatio});
}

// Returns null when the allocation fails. The sun sits at 30% of the width and 72% of the height
// from the bottom. Its radius is width/2730, never under 2 pixels: about 3 pixels at 8192 wide.
FreeImagePtr MakeSyntheticPanorama(int width, int height)
{
    FreeImagePtr image(FreeImage_AllocateT(FIT_RGBF, width, height));
    if (!image)
        return nullptr;
    FIBITMAP* target = image.get();
    const double sunX = 0.3 * width, sunY = 0.72 * height;
    const double sunRadius = std::max(2.0, width / 2730.0);
    ParallelRows(height, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y)
        {
            auto* row = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(target, y));
            const float v = (y + 0.5f) / height;  // 0 at the bottom, 1 at the zenith
            FIRGBF base;
            // The sky falls from (1.4,1.45,1.5) at the horizon to (0.4,0.65,1.4) at the zenith.
            // The ground scales (0.18,0.15,0.12) by 0.5 at the bottom up to 1 at the horizon.
            if (v >= 0.5f)
            {
                const float s = (v - 0.5f) * 2.0f;
                base = {1.4f - 1.0f * s, 1.45f - 0.8f * s, 1.5f - 0.1f * s};
            }
            else
            {
                const float s = 0.5f + v;
                base = {0.18f * s, 0.15f * s, 0.12f * s};
            }
            for (int x = 0; x < width; ++x)
            {
                // The hash's top 24 bits divided by 2^24 lie in [0,1), so the noise factor lies in
                // [0.97,1.03).
                const float noise = 1.0f + 0.06f * (static_cast<float>(Hash(x, y) >> 8) / 16777216.0f - 0.5f);
                const double dx = x + 0.5 - sunX, dy = y + 0.5 - sunY;
                // Pixels whose centre lies within the sun's radius take a fixed value with no
                // noise.
                if (dx * dx + dy * dy <= sunRadius * sunRadius)
                    row[x] = FIRGBF{60000.0f, 56000.0f, 50000.0f};
                else
                    row[x] = FIRGBF{base.red * noise, base.green * noise, base.blue * noise};
            }
        }
    });
    return image;
}

bool WriteFloatZipExr(FIBITMAP* image, const wxString& path, wxString* failure)
{
    ExrWriteOptions options;
    options.halfFloats = false;
    options.compression = 3;  // ZIP
    StreamedFile file(path);
    WriteResult written;
    // The file is committed only after a successful encode. On failure, the stream's own error is
    // kept if it has one; otherwise a generic message is used.
    if (EncodeExr(image, options, file))
        written = file.Commit();
    else if (!file.Status())
        written = file.Status();
    else
        written = WriteResult{false, wxString::Format("\"%s\" could not be encoded.", path)};
    if (!written && failure)
        *failure = written.message;
    return static_cast<bool>(written);
}

// Returns 2 with the usage on bad options. --list prints the names in registration order and stops
// before any image is made.
int RunBenchmarks(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options))
    {
        PrintUsage();
        return 2;
    }
    if (options.list)
    {
        for (const BenchCase& bench : Registry())
            std::printf("%s\n", bench.name.c_str());
        return 0;
    }
    // Set before the synthetic panorama is made, because its ParallelRows loop uses the thread
    // count.
    SetParallelThreadCount(options.threads);

    std::vector<Input> inputs;
    if (options.input != "real")
        inputs.push_back({"synthetic 8192x4096", MakeSyntheticPanorama(8192, 4096)});
    if (options.input != "synthetic")
    {
        // When the real panorama cannot be loaded, a note is printed and only the synthetic input
        // is run.
        FreeImagePtr real = LoadFloatImage(kRealPanorama);
        if (real)
            inputs.push_back({SizeLabel("city.exr", real.get()), std::move(real)});
        else
            std::printf("note: %s is missing or unreadable; the real panorama is left out\n", kRealPanorama);
    }

    // If getloadavg fails, the printed load stays 0.0.
    double load[1] = {0.0};
    ::getloadavg(load, 1);
    std::printf("cores %d, threads %d, %d runs per operation, load average %.1f at the start\n"
                "median and fastest wall time and median processor time (all threads) in seconds; peak = the "
                "most memory one timed run needed above what it started with, MiB\n\n",
                UsableCoreCount(), ParallelThreadCount(), options.runs, load[0]);
    std::printf("%-50s %-20s %8s %8s %8s %8s\n", "operation", "input", "median", "fastest", "cpu", "peak");

    struct Verdict
    {
        std::string name, input, text;
    };
    std::vector<Verdict> verdicts;
    for (const Input& input : inputs)
    {
        if (!input.image)
        {
            std::printf("%-50s %-20s could not be made\n", "", input.label.c_str());
            continue;
        }
        for (const BenchCase& bench : Registry())
        {
            if (!Selected(options, bench.name))
                continue;
            // A reference name that matches no case leaves the operation timed alone, with no
            // verdict.
            const BenchCase* reference = bench.reference.empty() ? nullptr : FindBench(bench.reference);
            Outcome outcome;
            if (reference)
            {
                Paired paired = MeasurePaired(bench, *reference, input.image.get(), options.runs);
                outcome = paired.own;
                // A verdict needs at least one round in which the reference succeeded.
                if (!paired.ratios.empty())
                    verdicts.push_back({bench.name, input.label,
                                        RatioVerdict(paired.ratios, bench.reference, bench.maxRatio)});
            }
            else
                outcome = MeasureInChild(bench, input.image.get(), options.runs);
            if (outcome.ok)
                std::printf("%-50s %-20s %8.3f %8.3f %8.3f %8.1f\n", bench.name.c_str(), input.label.c_str(),
                            outcome.median, outcome.fastest, outcome.cpu, outcome.peakMiB);
            else
                std::printf("%-50s %-20s %s\n", bench.name.c_str(), input.label.c_str(), outcome.note.c_str());
            // Flushed after each case, so the row shows as soon as the case finishes and is not
            // copied into the next fork.
            std::fflush(stdout);
        }
    }

    // Verdicts are collected during the loop and printed together after all the rows.
    if (!verdicts.empty())
        std::printf("\nagainst the reference on the same input, timed in alternating rounds (median of the rounds' "
                    "ratios):\n");
    for (const Verdict& verdict : verdicts)
        std::printf("%-50s %-20s %s\n", verdict.name.c_str(), verdict.input.c_str(), verdict.text.c_str());
    return 0;
}
