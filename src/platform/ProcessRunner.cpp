#include "platform/ProcessRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

ProcessOutcome Decoded(int status)
{
    ProcessOutcome outcome;
    if (WIFSIGNALED(status))
    {
        outcome.end = ProcessEnd::Signalled;
        outcome.code = WTERMSIG(status);
    }
    else
    {
        outcome.end = ProcessEnd::Exited;
        outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return outcome;
}

// True once the child has ended and was reaped; `status` then holds how.
bool Reaped(pid_t child, int& status, bool block)
{
    for (;;)
    {
        const pid_t got = ::waitpid(child, &status, block ? 0 : WNOHANG);
        if (got == child)
            return true;
        if (got == 0)
            return false;
        if (errno != EINTR)
        {
            status = 0;
            return true;  // nothing left to wait for
        }
    }
}

void EndGroup(pid_t child)
{
    ::kill(-child, SIGTERM);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    bool gone = false;
    while (!(gone = Reaped(child, status, false)) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Whatever of the group outlived the request (a child that ignores SIGTERM, a grandchild) is killed.
    ::kill(-child, SIGKILL);
    if (!gone)
        Reaped(child, status, true);
}

// The read end of a pipe on the child's standard error: what arrives is passed on to this program's own standard
// error, and the end of it kept for the outcome.
class ErrorCollector
{
public:
    ErrorCollector()
    {
        if (::pipe2(m_fds, O_CLOEXEC) != 0)
        {
            m_fds[0] = m_fds[1] = -1;
            return;
        }
        ::fcntl(m_fds[0], F_SETFL, ::fcntl(m_fds[0], F_GETFL) | O_NONBLOCK);
    }
    ~ErrorCollector()
    {
        CloseWriteEnd();
        if (m_fds[0] >= 0)
            ::close(m_fds[0]);
    }
    ErrorCollector(const ErrorCollector&) = delete;
    ErrorCollector& operator=(const ErrorCollector&) = delete;

    // The child's end; -1 when no pipe could be made (the child then shares this program's standard error).
    int WriteEnd() const { return m_fds[1]; }
    void CloseWriteEnd()
    {
        if (m_fds[1] >= 0)
            ::close(m_fds[1]);
        m_fds[1] = -1;
    }
    // False once nothing more can come: no pipe, or every writer closed it.
    bool Open() const { return m_fds[0] >= 0; }

    // Waits up to `milliseconds` for output, then takes whatever is there without waiting.
    void Take(int milliseconds)
    {
        if (!Open())
            return;
        if (milliseconds > 0)
        {
            pollfd ready{m_fds[0], POLLIN, 0};
            ::poll(&ready, 1, milliseconds);
        }
        char buffer[4096];
        for (;;)
        {
            const ssize_t got = ::read(m_fds[0], buffer, sizeof buffer);
            if (got > 0)
            {
                [[maybe_unused]] const ssize_t passed = ::write(STDERR_FILENO, buffer, static_cast<size_t>(got));
                m_kept.append(buffer, static_cast<size_t>(got));
                if (m_kept.size() > 2 * kKeptBytes)
                {
                    // Cut at a line's start, so no half line is taken for a whole one.
                    const size_t cut = m_kept.find('\n', m_kept.size() - kKeptBytes);
                    m_kept.erase(0, cut == std::string::npos ? m_kept.size() - kKeptBytes : cut + 1);
                }
                continue;
            }
            if (got < 0 && errno == EINTR)
                continue;
            if (got == 0)
            {
                ::close(m_fds[0]);
                m_fds[0] = -1;
            }
            return;
        }
    }

    const std::string& Kept() const { return m_kept; }

private:
    static constexpr size_t kKeptBytes = 16384;
    int m_fds[2] = {-1, -1};
    std::string m_kept;
};

// A run without a blank longer than kErrorTailLineChars (a dump, a bar of progress) keeps only its start; the words
// of a sentence and an address stay whole, however long their line: the message box wraps and bounds it.
wxString CutLongRuns(const wxString& line)
{
    wxString kept;
    size_t run = 0;
    for (const wxUniChar c : line)
    {
        run = c == ' ' ? 0 : run + 1;
        if (run <= static_cast<size_t>(kErrorTailLineChars))
            kept += c;
    }
    return kept;
}

// Why the system would not start `program`, in its words. "No such file or directory" for a program that is there
// means what it needs to run is not: the interpreter its first line names, or the system's loader.
wxString NotStartedReason(const wxString& program, int error)
{
    const wxString said = wxString::FromUTF8(std::strerror(error));
    struct stat info;
    if (error != ENOENT || ::stat(program.fn_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return said;
    std::string first;
    if (std::ifstream file(std::string(program.fn_str()), std::ios::binary); file)
        std::getline(file, first);
    if (first.rfind("#!", 0) == 0)
    {
        const size_t start = first.find_first_not_of(" \t", 2);
        const size_t end = first.find_first_of(" \t\r", start);
        const std::string interpreter = start == std::string::npos ? std::string() : first.substr(start, end - start);
        if (!interpreter.empty() && ::stat(interpreter.c_str(), &info) != 0)
            return said + ": it is there, but the interpreter its first line names, " +
                   wxString::FromUTF8(interpreter) + ", is not";
    }
    return said + ": it is there, but a program it needs to start is not";
}

}  // namespace

wxString ErrorTail(const std::string& bytes)
{
    wxString text = wxString::FromUTF8(bytes.data(), bytes.size());
    if (text.empty() && !bytes.empty())
        text = wxString::From8BitData(bytes.data(), bytes.size());
    std::vector<wxString> lines;
    wxString line;
    const auto endLine = [&] {
        if (!line.Strip(wxString::both).empty())
            lines.push_back(CutLongRuns(line.Strip(wxString::both)));
        line.clear();
    };
    const size_t length = text.length();
    for (size_t i = 0; i < length; ++i)
    {
        const wxUniChar c = text[i];
        const auto code = c.GetValue();
        if (code == 0x1b)
        {
            // A terminal's colour or cursor code, ESC [ parameters and a final letter, goes whole.
            if (i + 1 < length && text[i + 1] == '[')
                for (i += 2; i < length && !(text[i].GetValue() >= 0x40 && text[i].GetValue() <= 0x7e); ++i)
                {
                }
        }
        else if (c == '\n' || c == '\r')
            endLine();
        else if (c == '\t')
            line += ' ';
        else if (code >= 0x20 && code != 0x7f && !(code >= 0x80 && code < 0xa0))
            line += c;
    }
    endLine();
    wxString tail;
    const size_t first = lines.size() > static_cast<size_t>(kErrorTailLines) ? lines.size() - kErrorTailLines : 0;
    for (size_t i = first; i < lines.size(); ++i)
        tail += (i > first ? "\n" : "") + lines[i];
    return tail;
}

wxString DescribeProcessEnd(const ProcessOutcome& outcome)
{
    switch (outcome.end)
    {
    case ProcessEnd::NotStarted:
        return "could not be started" + (outcome.detail.empty() ? wxString() : " (" + outcome.detail + ")");
    case ProcessEnd::Exited:
        return outcome.code == 0 ? wxString() : wxString::Format("ended with exit status %d", outcome.code);
    case ProcessEnd::Signalled:
    {
        const char* name = ::strsignal(outcome.code);
        return wxString::Format("stopped with signal %d", outcome.code) +
               (name ? " (" + wxString::FromUTF8(name) + ")" : wxString());
    }
    case ProcessEnd::Cancelled:
        return "was cancelled";
    }
    return wxString();
}

ProcessOutcome RunProcess(const std::vector<wxString>& argv, const ProcessWaiter& keepWaiting)
{
    ProcessOutcome outcome;
    if (argv.empty() || argv[0].empty())
    {
        outcome.detail = "no program named";
        return outcome;
    }
    // The file name conversion gives the bytes the file system holds (UTF-8 here); the locale's conversion would
    // give nothing for a path with a non-ASCII letter in the C locale.
    std::vector<wxCharBuffer> bytes;
    for (const wxString& argument : argv)
        bytes.push_back(argument.fn_str());
    std::vector<char*> pointers;
    for (wxCharBuffer& buffer : bytes)
        pointers.push_back(buffer.data());
    pointers.push_back(nullptr);

    posix_spawnattr_t attributes;
    ::posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int number : {SIGXFSZ, SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD, SIGALRM, SIGUSR1, SIGUSR2})
        sigaddset(&defaults, number);
    sigset_t noneBlocked;
    sigemptyset(&noneBlocked);
    ::posix_spawnattr_setsigdefault(&attributes, &defaults);
    ::posix_spawnattr_setsigmask(&attributes, &noneBlocked);
    // A group of its own, so that a cancel reaches what the program started in turn.
    ::posix_spawnattr_setpgroup(&attributes, 0);
    ::posix_spawnattr_setflags(&attributes,
                               POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
    ErrorCollector errors;
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    if (errors.WriteEnd() >= 0)
        ::posix_spawn_file_actions_adddup2(&actions, errors.WriteEnd(), STDERR_FILENO);
    pid_t child = 0;
    const int started = ::posix_spawn(&child, pointers[0], &actions, &attributes, pointers.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attributes);
    errors.CloseWriteEnd();
    if (started != 0)
    {
        outcome.startError = started;
        outcome.detail = NotStartedReason(argv[0], started);
        return outcome;
    }

    int status = 0;
    // Output is taken while the child runs: a full pipe would stop a talkative program.
    for (;;)
    {
        if (!keepWaiting && !errors.Open())
        {
            Reaped(child, status, true);
            break;
        }
        if (Reaped(child, status, false))
            break;
        if (keepWaiting && !keepWaiting())
        {
            EndGroup(child);
            outcome.end = ProcessEnd::Cancelled;
            return outcome;
        }
        if (errors.Open())
            errors.Take(20);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // What it wrote before it ended; whatever it started may keep the pipe open, so nothing is waited for.
    errors.Take(0);
    ProcessOutcome ended = Decoded(status);
    ended.errorTail = ErrorTail(errors.Kept());
    return ended;
}

std::function<ProcessOutcome(const std::vector<wxString>& argv, const ProcessWaiter& keepWaiting)>
    g_processRunner = RunProcess;
