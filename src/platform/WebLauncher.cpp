#include "platform/WebLauncher.h"

#include <thread>

#include <wx/filename.h>

#include "platform/ProcessRunner.h"

std::vector<wxString> g_desktopOpener = {"/usr/bin/xdg-open"};

wxString OpenWithDesktopAndWait(const wxString& target)
{
    if (g_desktopOpener.empty())
        return "\"" + target + "\" could not be opened: this desktop has no program to open it.";
    std::vector<wxString> argv = g_desktopOpener;
    argv.push_back(target);
    const ProcessOutcome outcome = RunProcess(argv);
    if (outcome.Succeeded())
        return wxString();
    const wxString opener = wxFileName(argv[0]).GetFullName();
    wxString message = "\"" + target + "\" could not be opened: " + opener + " " + DescribeProcessEnd(outcome) + ".";
    if (outcome.end == ProcessEnd::NotStarted)
        message += " Install the desktop's opener (the package xdg-utils) to open pages and folders from here.";
    else if (!outcome.errorTail.empty())
        message += "\n\n" + outcome.errorTail;
    return message;
}

void OpenWithDesktop(const wxString& target, OpenFailureSink failed)
{
    // The thread owns copies of what it uses: the caller's window may be gone by the time the opener ends.
    std::thread([target, failed = std::move(failed)] {
        const wxString message = OpenWithDesktopAndWait(target);
        if (!message.empty() && failed)
            failed(message);
    }).detach();
}

OpenFailureSink g_openFailureSink;

BrowserLauncher g_launchBrowser = [](const wxString& address) { OpenWithDesktop(address, g_openFailureSink); };
