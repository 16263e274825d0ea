// A stand-in for a program that runs on until the test lets it go, to show that a call returned before the
// program ended without timing anything: while the test holds it, it cannot have ended.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <wx/string.h>

#include "support/TestSupport.h"

class HeldChild
{
public:
    // A shell command line that waits until Release, then leaves the mark Ended looks for. It gives up after ten
    // seconds, so that code that wrongly waits for it still ends (and then finds it ended).
    wxString Script() const
    {
        return "i=0; while [ ! -e '" + m_folder.File("release") + "' ] && [ $i -lt 200 ]; do sleep 0.05; "
               "i=$((i+1)); done; : > '" + m_folder.File("ended") + "'";
    }
    bool Ended() const { return std::filesystem::exists(Path("ended")); }
    // Lets the program end and waits until it has (a few seconds at most), so that it does not outlive the test.
    void Release() const
    {
        WriteFileBytes(m_folder.File("release"), "");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!Ended() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

private:
    std::string Path(const char* name) const { return std::string(m_folder.File(name).utf8_str()); }
    TempFolder m_folder;
};
