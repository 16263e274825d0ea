#include "app/MyApp.h"

#include "app/CommandLine.h"
#include "app/StartUp.h"

bool MyApp::OnInit()
{
    StartUpOptions options;
    options.arguments = ArgumentsAfterProgram(argv.GetArguments());
    options.diagnostics = DiagnosticsPolicy::Product;
    StartTessaro(options);
    return true;
}
