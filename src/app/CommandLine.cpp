#include "app/CommandLine.h"

#include <wx/filename.h>

std::vector<wxString> ArgumentsAfterProgram(const wxArrayString& argv)
{
    if (argv.empty())
        return {};
    return std::vector<wxString>(argv.begin() + 1, argv.end());
}

CommandLinePlan PlanCommandLine(const std::vector<wxString>& arguments, bool bstart,
                                const std::function<bool(const wxString&)>& exists)
{
    CommandLinePlan plan;
    plan.bstart = bstart;
    for (const wxString& argument : arguments)
    {
        if (argument.Contains("-b"))
        {
            plan.bstart = true;
            plan.opened = false;
            continue;
        }
        if (!exists(argument))
            continue;
        const wxFileName file(argument);
        const wxString extension = file.GetExt();
        if (extension.Contains("vxl") || extension.Contains("VXL"))
        {
            plan.actions.push_back({CommandLineStep::ReadSet, argument, file.GetPath(wxPATH_GET_VOLUME)});
            plan.opened = true;
        }
        if (extension.Contains("exr") || extension.Contains("hdr") || extension.Contains("pfm"))
        {
            plan.actions.push_back({CommandLineStep::CreateSet, argument, wxString()});
            plan.opened = true;
        }
    }
    return plan;
}
