#include <optional>

#include "app/MyFrameSettingsCommands.h"
#include "settings/SettingsFile.h"
#include "platform/Paths.h"
#include "platform/Saturate.h"
#include "setdoc/MyFrame.h"

bool LoadConfig(MyFrame& frame)
{
    frame.m_programFolder = ProgramFolder();
    SettingsValues values = CurrentSettingsValues();
    std::optional<double> sunMax;
    if (!LoadSettingsFile(SettingsFilePath(frame.m_programFolder), values, &sunMax))
    {
        // First run: the accepted settings dialog makes the first file. A cancelled one writes nothing, so the
        // program runs on the defaults and asks again at the next start.
        RunSettingsDialog(frame);
        return true;
    }
    StoreSettingsValues(values);
    if (sunMax)
        frame.m_sunMulti = SaturateToFloat(*sunMax);
    return true;
}
