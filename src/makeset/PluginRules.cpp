/*
 * Chooses which files of a folder are offered as plug-ins, finds a folder for the two exchange
 * files, and runs one plug-in over a page. The page is saved as test.pfm, the process gets
 * [plugin, test.pfm, out.pfm] through the caller's runner, and out.pfm is loaded back. Failures
 * come back as text in a PluginRun, which PluginFailureMessage joins with the process's last error
 * lines. A private exchange folder, once made, is kept in a function-local static for later calls.
 */
#include "makeset/PluginRules.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include <wx/filefn.h>
#include <wx/filename.h>

#include "imaging/FinitePixels.h"
#include "imaging/ImageFile.h"
#include "platform/FolderListing.h"

std::vector<wxString> PluginNamesFrom(std::vector<PluginFolderEntry> entries)
{
    std::vector<wxString> names;
    for (const PluginFolderEntry& entry : entries)
        if (entry.regularFile && entry.executable && !entry.name.empty() && !entry.name.StartsWith("."))
            names.push_back(entry.name);
    // Sorting comes before the cut, so the kept entries are the first 100 by name rather than by
    // listing order.
    std::sort(names.begin(), names.end());
    if (names.size() > static_cast<size_t>(kMaxPlugins))
        names.resize(kMaxPlugins);
    return names;
}

std::vector<wxString> ListPlugins(const wxString& folder)
{
    if (folder.empty())
        return {};
    std::vector<PluginFolderEntry> entries;
    // The listing gives regular files only (links followed) and leaves hidden names out already.
    for (const wxString& name : ListFolder(folder, FolderEntryKind::Files))
        entries.push_back(PluginFolderEntry{name, true, IsExecutableFile(folder + "/" + name)});
    // Every entry is marked a regular file because the listing yields files only. PluginNamesFrom
    // is then left to apply the execute test.
    return PluginNamesFrom(std::move(entries));
}

wxString PluginExchangeFolder(const wxString& pluginFolder,
                              const std::function<bool(const wxString& folder)>& isWritable)
{
    // An empty checker skips the plug-in folder and falls through to the private one.
    if (!pluginFolder.empty() && isWritable && isWritable(pluginFolder))
        return pluginFolder;
    static wxString privateFolder;
    // The folder made earlier is reused while it exists. Once it is gone, a new one is made and
    // takes its place.
    if (!privateFolder.empty() && wxDirExists(privateFolder))
        return privateFolder;
    wxString base = wxFileName::GetTempDir();
    if (base.empty())
        base = "/tmp";
    const wxString pattern = base + "/tessaro-plugin-XXXXXX";
    const wxCharBuffer bytes = pattern.fn_str();
    // mkdtemp rewrites the XXXXXX in place, so it needs a writable copy of the pattern,
    // terminating NUL included.
    std::vector<char> buffer(bytes.data(), bytes.data() + bytes.length() + 1);
    if (!mkdtemp(buffer.data()))
        return wxString();
    chmod(buffer.data(), 0700);
    privateFolder = wxString(buffer.data(), wxConvFile);
    return privateFolder;
}

namespace {

// True when nothing is left at the path afterwards.
bool RemoveIfPresent(const wxString& path)
{
    const wxCharBuffer bytes = path.fn_str();
    if (unlink(bytes.data()) == 0)
        return true;
    struct stat info;
    // lstat looks at a link itself, so a link left at the path counts as present. False means
    // something, such as a folder, is still there.
    return lstat(bytes.data(), &info) != 0;
}

}  // namespace

wxString PluginCommandText(const wxString& pluginPath, const wxString& exchangeFolder)
{
    return pluginPath + " " + exchangeFolder + "/test.pfm " + exchangeFolder + "/out.pfm";
}

PluginRun RunPlugin(FIBITMAP* image, const wxString& pluginPath, const wxString& exchangeFolder,
                    const PluginProcessRunner& runner)
{
    PluginRun run;
    const wxString input = exchangeFolder + "/test.pfm";
    const wxString output = exchangeFolder + "/out.pfm";
    // argv and the command text are filled before any check, so even a failed run reports what
    // would have been run.
    run.argv = {pluginPath, input, output};
    run.commandText = PluginCommandText(pluginPath, exchangeFolder);
    if (!image)
    {
        run.failure = "there is no page image";
        return run;
    }
    if (exchangeFolder.empty())
    {
        run.failure = "there is no folder for its exchange files";
        return run;
    }
    // Both old files are removed first, so a result left by an earlier run is not loaded as this
    // one's.
    if (!RemoveIfPresent(input) || !RemoveIfPresent(output))
    {
        run.failure = "an old exchange file in " + exchangeFolder + " could not be removed";
        return run;
    }
    wxString error;
    if (!SaveImage(image, input, FIF_PFM, &error))
    {
        run.failure = "the page could not be saved as " + input + (error.empty() ? wxString() : ": " + error);
        return run;
    }
    const ProcessOutcome ended = runner ? runner(run.argv) : ProcessOutcome{};
    run.errorTail = ended.errorTail;
    if (!ended.Succeeded())
    {
        run.failure = "it " + DescribeProcessEnd(ended);
        run.cancelled = ended.end == ProcessEnd::Cancelled;
        return run;
    }
    if (!wxFileExists(output))
    {
        run.failure = "it wrote no " + output;
        return run;
    }
    const wxULongLong size = wxFileName::GetSize(output);
    // When the size cannot be read, this limit is skipped and the file is still loaded.
    if (size != wxInvalidSize && size.GetValue() > static_cast<wxULongLong_t>(kMaxPluginResultBytes))
    {
        const bool removed = RemoveIfPresent(output);
        run.failure = "its result " + output + " holds " + wxFileName::GetHumanReadableSize(size) +
                      ", more than the " + wxFileName::GetHumanReadableSize(wxULongLong(kMaxPluginResultBytes)) +
                      " a page may take" + (removed ? ", and was removed" : ", and could not be removed");
        return run;
    }
    wxString loadFailure;
    run.image = LoadImageFile(output, &loadFailure);
    // Non-finite channels are counted and zeroed before the null check. A failed load leaves
    // `image` null and sets the failure text.
    run.nonFinitePixels = ZeroNonFinite(run.image.get());
    if (!run.image)
        run.failure = "its result " + output + " is not a readable image" +
                      (loadFailure.empty() ? wxString() : ". " + loadFailure);
    return run;
}

wxString PluginFailureMessage(const wxString& pluginName, const PluginRun& run)
{
    // A failure such as "it wrote no /x/out.pfm" gains a final ".", while a loader reason that
    // already ends in "." is not doubled.
    wxString message = "The plug-in " + pluginName + " gave no result: " + run.failure;
    // The loader's reasons are whole sentences already.
    if (!message.EndsWith("."))
        message += ".";
    if (!run.errorTail.empty())
        message += "\n\nIt said last:\n" + run.errorTail;
    return message;
}
