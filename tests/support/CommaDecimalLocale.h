// A comma-decimal locale for tests that prove the program's files ignore the user's locale.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "support/TestSupport.h"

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
        if (!BuildLocale(folder + "/de_DE.UTF-8"))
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
    // localedef run with an argument vector, its output silenced.
    static bool BuildLocale(const std::string& target)
    {
        const pid_t child = ::fork();
        if (child == 0)
        {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::execlp("localedef", "localedef", "-i", "de_DE", "-f", "UTF-8", target.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    TempFolder m_folder;
    std::string m_why;
    std::string m_oldLocale = "C";
    std::string m_oldLocPath;
    bool m_hadLocPath = false;
    bool m_switched = false;
};

