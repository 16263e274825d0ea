// The plug-in folder as the set-creation dialog lists it on opening, when it holds 10,000 files (a folder of
// downloads chosen by mistake, say).
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <vector>

#include <wx/filefn.h>

#include "BenchSupport.h"
#include "makeset/PluginRules.h"
#include "platform/Paths.h"

namespace {

TESSARO_BENCH("plug-in folder of 10,000 files listed (set-creation dialog)", [](BenchRun& run) {
    if (FreeImage_GetWidth(run.Input()) != 8192)
    {
        run.Skip("does not depend on the panorama: timed once, with the synthetic input");
        return;
    }
    const wxString folder = JoinPath(run.Folder(), "plugins");
    wxMkdir(folder);
    for (int i = 0; i < 10000; ++i)
    {
        const wxString path = JoinPath(folder, wxString::Format("file%05d", i));
        std::ofstream(path.fn_str()) << "#!/bin/sh\n";
        if (i % 100 == 0)
            chmod(path.fn_str(), 0755);
    }
    run.Time([&] {
        const std::vector<wxString> plugins = ListPlugins(folder);
        if (plugins.size() != static_cast<size_t>(kMaxPlugins))
            std::fprintf(stderr, "listed %zu plug-ins\n", plugins.size());
    });
});

}  // namespace
