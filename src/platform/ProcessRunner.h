// Starting another program and waiting for it, from an argument vector (no shell, no quoting). The caller may
// look after its own windows while it waits and may end the run.
#pragma once

#include <functional>
#include <vector>

#include <wx/string.h>

enum class ProcessEnd
{
    NotStarted,  // `detail` holds the system's reason
    Exited,      // `code` is the exit status
    Signalled,   // `code` is the signal that stopped it
    Cancelled,   // the caller ended it
};

struct ProcessOutcome
{
    ProcessEnd end = ProcessEnd::NotStarted;
    int code = 0;
    wxString detail;
    // The last lines the program wrote to its standard error (see ErrorTail), for a message about its failure.
    wxString errorTail;
    int startError = 0;  // for NotStarted: the system's error number, 0 when it did not get as far as asking

    bool Succeeded() const { return end == ProcessEnd::Exited && code == 0; }
};

// How a run ended, in words that follow "it": "could not be started (No such file or directory)", "ended with
// exit status 3", "stopped with signal 11 (Segmentation fault)", "was cancelled". Empty for a success.
wxString DescribeProcessEnd(const ProcessOutcome& outcome);

// What a program said last on its standard error, fit for a message box: the last kErrorTailLines lines that hold
// anything but blanks, joined by newlines. A line stays whole (its sentence may end in an address); only a run of
// more than kErrorTailLineChars characters without a blank is cut to that many. Control characters (colour codes of
// a terminal) are dropped; bytes that are no UTF-8 are read as Latin-1.
inline constexpr int kErrorTailLines = 6;
inline constexpr int kErrorTailLineChars = 160;
wxString ErrorTail(const std::string& bytes);

// Called about every 20 ms while the process runs; false ends the run.
using ProcessWaiter = std::function<bool()>;

// Runs argv[0] with the arguments in a process group of its own, with the signal handling a fresh program has
// (what this program ignores, such as the file-size signal, is not passed on). Its standard error still reaches
// this program's, and its last lines are kept in the outcome's errorTail. Without a waiter it blocks until
// the process ends. When the waiter says stop, the whole group is asked to end (SIGTERM) and, if anything of it
// is still there after a moment, killed; the call returns once the process is gone.
ProcessOutcome RunProcess(const std::vector<wxString>& argv, const ProcessWaiter& keepWaiting = {});

// What the program uses to run processes; tests replace it.
extern std::function<ProcessOutcome(const std::vector<wxString>& argv, const ProcessWaiter& keepWaiting)>
    g_processRunner;
