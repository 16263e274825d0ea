// Helpers shared by the tests of the program's text files (settings and set descriptions).
#pragma once

#include <sys/resource.h>

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <string>

#include <wx/string.h>

#include "lights/LightList.h"
#include "platform/Paths.h"
#include "plates/PlateList.h"
#include "setdoc/SetDocument.h"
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

// A set with its light and plate lists, as the main window holds them.
struct SetFixture
{
    SetDocument set;
    LightList lights;
    PlateList plates;
};

inline std::string Utf8(const wxString& text)
{
    return std::string(text.utf8_str());
}

// An empty set as the editor clears it.
inline void MakeClearedSet(SetDocument& set, LightList& lights, PlateList& plates)
{
    set.ClearDocument(&lights, &plates, nullptr);
}

// The set of golden/full.vxl: every conditional key, map comments and object files, a sun and two lights (one
// named outside Latin-1, one unnamed) and two plates.
inline void MakeFullSet(SetDocument& set, LightList& lights, PlateList& plates)
{
    MakeClearedSet(set, lights, plates);
    SetHeader& h = set.m_header;
    h.iconPresent = 1;
    h.icoFile = "Alpine_Ico.jpg";
    h.name = "Alpine Meadow";
    h.author = "Jane Roe";
    h.location = "Tyrol";
    h.comment = "Morning light";
    h.previewFile = "Alpine_Prev.jpg";
    h.geoLat = 47.2692;
    h.geoLong = -11.4041;
    h.link = "https://example.org/alpine";
    h.year = 2014;
    h.month = 5;
    h.day = 3;
    h.hour = 17;
    h.minute = 5;
    h.second = 0;
    h.north = 12.5;
    h.height = 1.75;

    MapSlot& bg = set.m_background;
    bg.present = 1;
    bg.comment = "Shot at noon";
    bg.file = "Alpine_BG.jpg";
    bg.projection = 0;  // written as 1
    bg.u = 0.25f;
    bg.v = -0.125f;
    bg.height = 1024;
    bg.ground = 0.5f;
    bg.objectFile = "Alpine_BG.obj";

    MapSlot& ev = set.m_environment;
    ev.present = 1;
    ev.file = "Alpine_EV.hdr";
    ev.projection = 3;
    ev.u = 0.1f;
    ev.height = 180;
    ev.multiply = 1.5f;
    ev.gamma = 2.2f;

    MapSlot& ref = set.m_reflection;
    ref.present = 1;
    ref.comment = "Mirror ball";
    ref.file = "Alpine_REF.hdr";
    ref.projection = 2;
    ref.v = 0.5f;
    ref.height = 512;
    ref.multiply = 0.75f;
    ref.gamma = 1.0f;
    ref.ground = -0.25f;
    ref.objectFile = "Alpine_REF.obj";

    lights.AddLight("Sun", 255, 240, 200, 3.5, 0.3, 0.2, "Afternoon sun");
    lights.AddLight(wxString::FromUTF8("Lampe \xe2\x98\x80 \xe5\x85\x89"), 10, 20, 30, 0.5, 0.75, 0.4, "");
    lights.AddLight("", 300, -2, 0, 1.0, 0.9, 0.1, "rim");

    plates.AddPlate("plate1.jpg", "plate1_thumb.jpg", "plate1_prev.jpg", -2.5, 0.5, 0.55, 60.0, 3.0, "Bench");
    plates.plateRealHfov.back() = 58.5;
    plates.plateMulti.back() = 1.2;
    plates.plateGamma.back() = 2.2;
    plates.plateWidth.back() = 4000;
    plates.plateHeight.back() = 3000;
    plates.AddPlate("plate2.jpg", "", "", 0.0, 0.1, 0.2, 45.0, 0.0, "");
}
