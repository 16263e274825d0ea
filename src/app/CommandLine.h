// What the command line asks of start-up: which files to read as sets or hand to set creation, in argument order,
// whether one of them opened something, and whether the browser was asked for.
#pragma once

#include <functional>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "document/SetFileLines.h"

enum class CommandLineStep
{
    ReadSet,    // read the file as the current set
    CreateSet,  // show the window and start set creation on the file
    Refuse,     // tell the user why the argument cannot be opened
};

struct CommandLineAction
{
    CommandLineStep step;
    wxString path;    // the argument as given
    wxString folder;  // the file's folder (read steps): its image names are relative to it
    SetFileProblem problem = SetFileProblem::None;  // why a refused argument cannot be opened
};

struct CommandLinePlan
{
    std::vector<CommandLineAction> actions;  // to be done in this order
    bool opened = false;  // the last deciding argument opened a set or started set creation
    bool bstart = false;  // the stored Bstart, turned on by "-b"
};

// The program's own arguments, without the program's path: a path such as ".../my-build/tessaro" must not count
// as "-b".
std::vector<wxString> ArgumentsAfterProgram(const wxArrayString& argv);

// Goes through the arguments in order. Only an argument that is exactly "-b" turns the browser on and cancels
// what earlier arguments opened (their reads still happen); a path that merely contains "-b" is a path. Any other
// argument naming a regular file is looked at by its extension only, as substrings: "vxl" or "VXL" reads it as a
// set, lower-case "exr", "hdr" or "pfm" starts set creation, and an extension holding both does both. Every other
// argument (missing, a folder, a pipe, a file of another kind) is refused with its reason, which the user is
// told. `pathProblem` is asked for every argument that is not the switch.
CommandLinePlan PlanCommandLine(const std::vector<wxString>& arguments, bool bstart,
                                const std::function<SetFileProblem(const wxString&)>& pathProblem);

// The start-up browser runs when asked for and nothing was opened.
inline bool BrowserAtStart(const CommandLinePlan& plan)
{
    return plan.bstart && !plan.opened;
}
