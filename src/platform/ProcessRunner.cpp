#include "platform/ProcessRunner.h"

#include <wx/utils.h>

long RunProcessAndWait(const std::vector<wxString>& argv)
{
    if (argv.empty())
        return -1;
    // The file name conversion gives the bytes the file system holds (UTF-8 here); the locale's conversion would
    // give nothing for a path with a non-ASCII letter in the C locale.
    std::vector<wxCharBuffer> bytes;
    for (const wxString& argument : argv)
        bytes.push_back(argument.fn_str());
    std::vector<const char*> pointers;
    for (const wxCharBuffer& buffer : bytes)
        pointers.push_back(buffer.data());
    pointers.push_back(nullptr);
    return wxExecute(pointers.data(), wxEXEC_SYNC);
}

std::function<long(const std::vector<wxString>& argv)> g_processRunner = RunProcessAndWait;
