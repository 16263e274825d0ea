// Helpers shared by the tests of the program's text files (settings and set descriptions).
#pragma once

#include <sys/resource.h>

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <string>

#include <wx/string.h>

#include "document/LightList.h"
#include "platform/Paths.h"
#include "document/PlateList.h"
#include "document/SetDocument.h"
#include "support/CommaDecimalLocale.h"
#include "support/TestSupport.h"

// A file kept under tests/ in the source tree.
inline wxString SourceTestFile(const wxString& relative)
{
    const char* root = std::getenv("TESSARO_TEST_SOURCE_DIR");
    return JoinPath(JoinPath(wxString::FromUTF8(root ? root : "."), "tests"), relative);
}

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
    set.ClearDocument(&lights, &plates);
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
    bg.u = 0.25;
    bg.v = -0.125;
    bg.height = 1024;
    bg.ground = 0.5;
    bg.objectFile = "Alpine_BG.obj";

    MapSlot& ev = set.m_environment;
    ev.present = 1;
    ev.file = "Alpine_EV.hdr";
    ev.projection = 3;
    ev.u = 0.1;
    ev.height = 180;
    ev.multiply = 1.5;
    ev.gamma = 2.2;

    MapSlot& ref = set.m_reflection;
    ref.present = 1;
    ref.comment = "Mirror ball";
    ref.file = "Alpine_REF.hdr";
    ref.projection = 2;
    ref.v = 0.5;
    ref.height = 512;
    ref.multiply = 0.75;
    ref.gamma = 1.0;
    ref.ground = -0.25;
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
