// External plug-ins of the set creation dialog: which files of the plug-in folder are offered, and one run of a
// plug-in over a page image through two exchange files.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include <wx/string.h>

#include "platform/FreeImageHandle.h"
#include "platform/ProcessRunner.h"

inline constexpr int kMaxPlugins = 100;

// One entry of a folder as the listing sees it.
struct PluginFolderEntry
{
    wxString name;
    bool regularFile = false;  // links followed
    bool executable = false;   // any execute bit
};

// The names offered as plug-ins: executable regular files whose names do not start with ".", sorted by name,
// at most kMaxPlugins.
std::vector<wxString> PluginNamesFrom(std::vector<PluginFolderEntry> entries);

// The plug-ins of a folder; none (and no message) for a folder that is missing or cannot be read.
std::vector<wxString> ListPlugins(const wxString& folder);

// Starts a process from an argument vector and waits for it (or ends it): how it ended.
using PluginProcessRunner = std::function<ProcessOutcome(const std::vector<wxString>& argv)>;

// Where test.pfm and out.pfm go: the plug-in folder when it is writable, else a private folder (0700) made once
// per program run under the user's temporary folder. Empty when neither is available.
wxString PluginExchangeFolder(const wxString& pluginFolder,
                              const std::function<bool(const wxString& folder)>& isWritable);

// The step text of a run: the plug-in's path and the two exchange files' paths, separated by blanks.
wxString PluginCommandText(const wxString& pluginPath, const wxString& exchangeFolder);

// The largest out.pfm taken: a 16384 x 8192 float RGB image (1.5 GiB), twice the sides of a full-size panorama,
// fits; a larger file is refused before it is read, and removed.
inline constexpr long long kMaxPluginResultBytes = 1792LL * 1024 * 1024;

struct PluginRun
{
    FreeImagePtr image;         // the result, in the type the library loads it; null on failure
    wxString failure;           // why there is no result
    wxString errorTail;         // the plug-in's last lines on its standard error, when it ran
    bool cancelled = false;     // the user ended the run
    size_t nonFinitePixels = 0;  // pixels of the result that were not finite, set to 0
    std::vector<wxString> argv;  // what was (or would have been) run
    wxString commandText;       // the argument vector joined by blanks, the page's step text
};

// Saves `image` as test.pfm in the exchange folder, runs [plugin, test.pfm, out.pfm] and loads out.pfm. Both
// exchange files are removed first, so a stale result is never taken; a failed removal or save runs nothing.
// A process that cannot start, a non-zero exit status, a signal that stopped it, a cancelled run and a missing,
// unrecognised or oversized (kMaxPluginResultBytes) out.pfm are failures; an oversized one is removed.
// Non-finite channels of the result are set to 0, as in the panorama.
PluginRun RunPlugin(FIBITMAP* image, const wxString& pluginPath, const wxString& exchangeFolder,
                    const PluginProcessRunner& runner);

// The message for a run that gave no result: what went wrong, then what the plug-in itself said last on its
// standard error, when it said anything.
wxString PluginFailureMessage(const wxString& pluginName, const PluginRun& run);
