#include "platform/WriterIdentity.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/FileFacts.h"

namespace {

constexpr char kPrefix[] = ".tessaro-";

bool EndsWith(const std::string& text, const char* suffix)
{
    const size_t length = std::strlen(suffix);
    return text.size() > length && text.compare(text.size() - length, length, suffix) == 0;
}

std::string FirstLineOf(const char* path)
{
    std::string text;
    if (!ReadSmallFileAt(AT_FDCWD, path, 4096, text))
        return {};
    text = text.substr(0, text.find('\n'));
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c <= ' ' || c == 0x7f; }), text.end());
    return text;
}

// The process's state letter and its start in clock ticks since boot, from the system; false when it does not
// say (the process is gone, or cannot be looked at).
bool ProcessStart(long pid, char& state, std::uint64_t& started)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
    std::string stat;
    if (!ReadSmallFileAt(AT_FDCWD, path, 8192, stat))
        return false;
    // The command name may hold spaces and parentheses: the fields after it start after the last ')'.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return false;
    // state (3), then fields 4 to 21 skipped, then starttime (22).
    unsigned long long ticks = 0;
    if (std::sscanf(stat.c_str() + close + 1,
                    " %c %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %llu", &state,
                    &ticks) != 2)
        return false;
    started = ticks;
    return true;
}

bool Gone(long pid)
{
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

}  // namespace

bool ParseWriterName(const std::string& name, WriterName& parsed)
{
    if (name.compare(0, sizeof kPrefix - 1, kPrefix) != 0)
        return false;
    static const struct
    {
        WriterName::Kind kind;
        const char* suffix;
    } kSuffixes[] = {{WriterName::Kind::Record, kRecordSuffix},
                     {WriterName::Kind::CopyRecord, kCopyRecordSuffix},
                     {WriterName::Kind::KeptAside, kKeptAsideSuffix}};
    WriterName found;
    std::string rest = name.substr(sizeof kPrefix - 1);
    const char* suffix = "";
    for (const auto& each : kSuffixes)
        if (EndsWith(rest, each.suffix))
        {
            found.kind = each.kind;
            suffix = each.suffix;
            break;
        }
    rest.resize(rest.size() - std::strlen(suffix));
    const size_t dash = rest.find('-');
    if (dash != std::string::npos)
    {
        if (dash == 0 || dash > 9 || rest.find_first_not_of("0123456789") != dash || rest[0] == '0')
            return false;
        found.writer = std::stol(rest.substr(0, dash));
        rest.erase(0, dash + 1);
    }
    const bool unique = rest.size() == 6 && std::all_of(rest.begin(), rest.end(), [](char c) {
                            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
                        });
    const bool record = found.kind == WriterName::Kind::Record || found.kind == WriterName::Kind::CopyRecord;
    if (!unique || (record && found.writer == 0))
        return false;
    found.temporary = name.substr(0, name.size() - std::strlen(suffix));
    parsed = std::move(found);
    return true;
}

std::string TemporaryNamePattern()
{
    return kPrefix + std::to_string(::getpid()) + "-XXXXXX";
}

const WriterRun& ThisRun()
{
    // Made again in a child the process forks: the child is another run.
    static thread_local WriterRun run;
    const long pid = static_cast<long>(::getpid());
    if (run.pid == pid)
        return run;
    run.machine = FirstLineOf("/etc/machine-id");
    if (run.machine.empty())
    {
        char host[256] = {};
        ::gethostname(host, sizeof host - 1);
        run.machine = std::string("host-") + host;
        run.machine.erase(std::remove_if(run.machine.begin(), run.machine.end(),
                                         [](char c) { return c <= ' ' || c == 0x7f; }),
                          run.machine.end());
    }
    run.boot = FirstLineOf("/proc/sys/kernel/random/boot_id");
    char state = 0;
    run.started = 0;
    ProcessStart(pid, state, run.started);
    run.pid = pid;
    return run;
}

RunState StateOf(const WriterRun& run)
{
    const WriterRun& here = ThisRun();
    if (run.machine != here.machine)
        return RunState::OtherMachine;
    if (run.boot != here.boot)
        return RunState::Ended;
    if (run.pid <= 0 || Gone(run.pid))
        return RunState::Ended;
    char state = 0;
    std::uint64_t ticks = 0;
    if (!ProcessStart(run.pid, state, ticks))
        return RunState::Running;  // alive, and nothing says it is another run
    return ticks == run.started && state != 'Z' && state != 'X' ? RunState::Running : RunState::Ended;
}

bool WriterMayLive(long pid, const struct stat& made)
{
    if (pid <= 0)
        return false;
    if (pid == static_cast<long>(::getpid()))
        return true;
    if (Gone(pid))
        return false;
    char state = 0;
    std::uint64_t ticks = 0;
    if (!ProcessStart(pid, state, ticks))
        return true;  // alive, and nothing says it is not the writer
    // The moment of boot, to the nanosecond: the two clocks read together.
    timespec now {}, sinceBoot {};
    const long perSecond = ::sysconf(_SC_CLK_TCK);
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0 || ::clock_gettime(CLOCK_BOOTTIME, &sinceBoot) != 0 ||
        perSecond <= 0)
        return true;
    const double boot = static_cast<double>(now.tv_sec - sinceBoot.tv_sec) +
                        static_cast<double>(now.tv_nsec - sinceBoot.tv_nsec) * 1e-9;
    const double started = boot + static_cast<double>(ticks) / static_cast<double>(perSecond);
    // The start is counted in whole clock ticks, rounded down, and a file's times come from a clock that may lag
    // the exact one by a tick: a margin of a few ticks lets the comparison err only towards keeping. The change
    // time is the latest moment the writer can have made the file (and, unlike the modification time, cannot be
    // set back).
    constexpr double kMargin = 0.05;
    const double changed =
        static_cast<double>(made.st_ctim.tv_sec) + static_cast<double>(made.st_ctim.tv_nsec) * 1e-9 + kMargin;
    return state != 'Z' && state != 'X' && started <= changed;
}
