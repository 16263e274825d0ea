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
    wxString refusal;
    if (!LoadSettingsFile(SettingsFilePath(frame.m_programFolder), values, &sunMax, &refusal))
    {
        // A file too large to be settings is left as it is: no first-run dialog, which would write over it.
        if (!refusal.empty())
        {
            frame.TellUser(refusal);
            return true;
        }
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
