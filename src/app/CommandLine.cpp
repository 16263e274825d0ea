/*
 * Turns the program's arguments into an ordered start-up plan. ArgumentsAfterProgram drops the
 * program path. PlanCommandLine then walks the rest once, asking the caller's pathProblem callback
 * about each argument that is not the switch before judging its extension. The plan's flags change
 * as the walk goes, so the last deciding argument sets opened.
 */
#include "app/CommandLine.h"

#include <wx/filename.h>

std::vector<wxString> ArgumentsAfterProgram(const wxArrayString& argv)
{
    if (argv.empty())
        return {};
    return std::vector<wxString>(argv.begin() + 1, argv.end());
}

CommandLinePlan PlanCommandLine(const std::vector<wxString>& arguments, bool bstart,
                                const std::function<SetFileProblem(const wxString&)>& pathProblem)
{
    CommandLinePlan plan;
    plan.bstart = bstart;
    for (const wxString& argument : arguments)
    {
        if (argument == "-b")
        {
            plan.bstart = true;
            plan.opened = false;
            continue;
        }
        const SetFileProblem problem = pathProblem(argument);
        if (problem != SetFileProblem::None)
        {
            plan.actions.push_back({CommandLineStep::Refuse, argument, wxString(), problem});
            continue;
        }
        const wxFileName file(argument);
        const wxString extension = file.GetExt();
        // GetExt gives the text after the last dot: "scene.vxl.exr" yields "exr" and only starts
        // set creation, while "a.VxL" matches neither test and is refused.
        const bool set = extension.Contains("vxl") || extension.Contains("VXL");
        const bool image = extension.Contains("exr") || extension.Contains("hdr") || extension.Contains("pfm");
        if (set)
        {
            plan.actions.push_back({CommandLineStep::ReadSet, argument, file.GetPath(wxPATH_GET_VOLUME)});
            plan.opened = true;
        }
        if (image)
        {
            plan.actions.push_back({CommandLineStep::CreateSet, argument, wxString()});
            plan.opened = true;
        }
        if (!set && !image)
            plan.actions.push_back({CommandLineStep::Refuse, argument, wxString(), SetFileProblem::NotSetName});
    }
    return plan;
}
