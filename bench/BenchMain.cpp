/*
 * Initializes wxWidgets, logs to standard error and sets up the image library before running the
 * benchmarks.
 */
#include <wx/init.h>
#include <wx/log.h>

#include "BenchSupport.h"
#include "imaging/ImageFile.h"

int main(int argc, char** argv)
{
    wxInitializer wx;
    delete wxLog::SetActiveTarget(new wxLogStderr);
    InitImageLibrary();
    return RunBenchmarks(argc, argv);
}
