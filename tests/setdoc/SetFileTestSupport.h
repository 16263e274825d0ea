// Helpers shared by the tests of the program's text files (settings and set descriptions).
#pragma once

#include <sys/resource.h>

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <string>

#include <wx/string.h>

#include "platform/Paths.h"
#include "support/TestSupport.h"

// A file kept under tests/ in the source tree.
inline wxString SourceTestFile(const wxString& relative)
{
    const char* root = std::getenv("TESSARO_TEST_SOURCE_DIR");
    return JoinPath(JoinPath(wxString::FromUTF8(root ? root : "."), "tests"), relative);
}

// Switches the C library to a locale whose decimal separator is a comma for the lifetime of the object, built
// at run time into a temporary folder because the machine may have no such locale installed. Ready() says
// whether it took effect; Why() says why not.
class CommaDecimalLocale
{
public:
    CommaDecimalLocale()
    {
        const char* oldPath = std::getenv("LOCPATH");
        m_hadLocPath = oldPath != nullptr;
        if (oldPath)
            m_oldLocPath = oldPath;
        const std::string folder(m_folder.Path().utf8_str());
        const std::string command =
            "localedef -i de_DE -f UTF-8 '" + folder + "/de_DE.UTF-8' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
        {
            m_why = "localedef could not build de_DE.UTF-8 (is the locales package installed?)";
            return;
        }
        if (const char* current = std::setlocale(LC_ALL, nullptr))
            m_oldLocale = current;
        ::setenv("LOCPATH", folder.c_str(), 1);
        if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        {
            m_why = "the C library did not accept the built de_DE.UTF-8 locale";
            return;
        }
        m_switched = true;
        if (std::strtod("12.5", nullptr) != 12.0)
            m_why = "the built locale does not use a decimal comma";
    }
    ~CommaDecimalLocale()
    {
        std::setlocale(LC_ALL, m_oldLocale.c_str());
        if (m_hadLocPath)
            ::setenv("LOCPATH", m_oldLocPath.c_str(), 1);
        else
            ::unsetenv("LOCPATH");
    }
    CommaDecimalLocale(const CommaDecimalLocale&) = delete;
    CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

    bool Ready() const { return m_switched && m_why.empty(); }
    const std::string& Why() const { return m_why; }

private:
    TempFolder m_folder;
    std::string m_why;
    std::string m_oldLocale = "C";
    std::string m_oldLocPath;
    bool m_hadLocPath = false;
    bool m_switched = false;
};

// Makes every file write of the process fail once it passes a few bytes, as a full disk would, while it lives.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = m_saved;
        small.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_saved{};
    void (*m_previousHandler)(int) = nullptr;
};
