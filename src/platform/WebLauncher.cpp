#include "platform/WebLauncher.h"

#include <sys/stat.h>

#include <cerrno>
#include <thread>

#include <wx/filename.h>

#include "platform/ProcessRunner.h"

std::vector<wxString> g_desktopOpener = {"/usr/bin/xdg-open"};

wxString DescribeOpenFailure(const OpenFailure& failure)
{
    const wxString target = "\"" + failure.target + "\" could not be opened: ";
    if (failure.opener.empty())
        return target + "this desktop has no program to open it.";
    wxString message = target + failure.opener + " " + failure.how + ".";
    if (failure.missing)
        message += " Install the desktop's opener (the package xdg-utils) to open pages and folders from here.";
    else if (!failure.said.empty())
        message += "\n\n" + failure.said;
    return message;
}

std::optional<OpenFailure> RunDesktopOpener(const wxString& target, const std::function<void()>& started)
{
    OpenFailure failure;
    failure.target = target;
    if (g_desktopOpener.empty())
        return failure;
    std::vector<wxString> argv = g_desktopOpener;
    argv.push_back(target);
    // The waiter is first asked once the process runs: that is when it has started.
    bool told = !started;
    const ProcessOutcome outcome = RunProcess(argv, [&started, &told] {
        if (!told)
        {
            told = true;
            started();
        }
        return true;
    });
    if (outcome.Succeeded())
        return std::nullopt;
    failure.opener = wxFileName(argv[0]).GetFullName();
    failure.how = DescribeProcessEnd(outcome);
    failure.notStarted = outcome.end == ProcessEnd::NotStarted;
    failure.said = outcome.errorTail;
    // Only a program that is not there calls for installing it; one that is there but would not start (not
    // executable, its interpreter gone) is told by the system's reason alone.
    struct stat info;
    failure.missing = failure.notStarted && outcome.startError == ENOENT && ::stat(argv[0].fn_str(), &info) != 0;
    return failure;
}

wxString OpenWithDesktopAndWait(const wxString& target)
{
    const std::optional<OpenFailure> failure = RunDesktopOpener(target);
    return failure ? DescribeOpenFailure(*failure) : wxString();
}

void StartDesktopOpener(const wxString& target, OpenerWatch watch)
{
    // The thread owns copies of what it uses: the caller's window may be gone by the time the opener ends.
    std::thread([target, watch = std::move(watch)] {
        const std::optional<OpenFailure> failure = RunDesktopOpener(target, watch.started);
        if (watch.ended)
            watch.ended(failure);
    }).detach();
}

BrowserLauncher g_launchBrowser = StartDesktopOpener;
