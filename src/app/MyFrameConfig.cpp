#include <optional>

#include "app/SettingsFile.h"
#include "platform/Paths.h"
#include "platform/Saturate.h"
#include "setdoc/MyFrame.h"

bool MyFrame::LoadConfig()
{
    m_programFolder = ProgramFolder();
    SettingsValues values = CurrentSettingsValues();
    std::optional<double> sunMax;
    if (!LoadSettingsFile(SettingsFilePath(m_programFolder), values, &sunMax))
    {
        // First run: the settings dialog makes the first file here. Until the user accepts one, the defaults
        // stay in force, as after a cancelled first run.
        return true;
    }
    StoreSettingsValues(values);
    if (sunMax)
        m_sunMulti = SaturateToFloat(*sunMax);
    return true;
}
