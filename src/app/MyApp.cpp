#include "app/MyApp.h"

#include "app/CommandLine.h"
#include "app/StartUp.h"

#include <exception>
#include <new>

#include "controls/MessageBox.h"

bool MyApp::OnInit()
{
    StartUpOptions options;
    options.arguments = ArgumentsAfterProgram(argv.GetArguments());
    options.diagnostics = DiagnosticsPolicy::Product;
    StartTessaro(options);
    return true;
}

bool MyApp::OnExceptionInMainLoop()
{
    return TellStoppedCommand();
}

bool TellStoppedCommand()
{
    // Most are a thread the system would not start for a pixel loop, or memory it would not give: the open set is
    // as it was before the command, which had not yet replaced anything with its result.
    wxString reason;
    try
    {
        throw;
    }
    catch (const std::bad_alloc&)
    {
        reason = "there is not enough memory for it";  // the library's own words name a type, not the cause
    }
    catch (const std::exception& error)
    {
        reason = wxString::FromUTF8(error.what());
    }
    catch (...)
    {
        reason = "an error the program does not know";
    }
    ShowMessageBox(nullptr, "The last command stopped before it finished: " + reason + ".");
    return true;
}
