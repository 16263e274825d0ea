// The settings file read at start-up, and written back as lines as the program would save it.
#include <optional>

#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTargets.h"
#include "settings/SettingsFile.h"

namespace fuzz {

int SettingsFile(const std::uint8_t* data, std::size_t size)
{
    const std::string path = InputFile(data, size, "tS.ini");
    if (path.empty())
        return 0;
    SettingsValues values;
    SetSkinColourDefaults(values.colours);
    std::optional<double> sunMax;
    wxString refusal;
    if (LoadSettingsFile(wxString::FromUTF8(path), values, &sunMax, &refusal))
        WriteSettingsLines(values);
    return 0;
}

}  // namespace fuzz
