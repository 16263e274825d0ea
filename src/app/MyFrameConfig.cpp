#include <optional>

#include "app/MyFrameSettingsCommands.h"
#include "settings/SettingsFile.h"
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
        // First run: the accepted settings dialog makes the first file. A cancelled one writes nothing, so the
        // program runs on the defaults and asks again at the next start.
        RunSettingsDialog(*this);
        return true;
    }
    StoreSettingsValues(values);
    if (sunMax)
        m_sunMulti = SaturateToFloat(*sunMax);
    return true;
}
