#include "platform/ProcessRunner.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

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

}  // namespace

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
    pid_t child = 0;
    const int started = ::posix_spawn(&child, pointers[0], nullptr, &attributes, pointers.data(), environ);
    ::posix_spawnattr_destroy(&attributes);
    if (started != 0)
    {
        outcome.detail = wxString::FromUTF8(std::strerror(started));
        return outcome;
    }

    int status = 0;
    if (!keepWaiting)
    {
        Reaped(child, status, true);
        return Decoded(status);
    }
    while (!Reaped(child, status, false))
    {
        if (!keepWaiting())
        {
            EndGroup(child);
            outcome.end = ProcessEnd::Cancelled;
            return outcome;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return Decoded(status);
}

std::function<ProcessOutcome(const std::vector<wxString>& argv, const ProcessWaiter& keepWaiting)>
    g_processRunner = RunProcess;
