/*
 * Runs the settings dialog modally. Only when it is accepted does it copy the first collection
 * folder and the dialog's plug-in folder into the settings, write the settings file, reset the sun
 * multiplier and reapply the skin colours. The menu command rereads the program folder first.
 */
#include "app/MyFrameSettingsCommands.h"

#include <wx/msgdlg.h>

#include "controls/MessageBox.h"
#include "app/MyConfigDialog.h"
#include "settings/Settings.h"
#include "settings/SettingsFile.h"
#include "skin/Skin.h"
#include "platform/Paths.h"
#include "platform/Saturate.h"
#include "skin/MainWindowIds.h"
#include "setdoc/MyFrame.h"

SettingsFailureMessage g_showSettingsFailure = [](wxWindow* parent, const wxString& message) {
    ShowMessageBox(parent, message);
};

bool RunSettingsDialog(MyFrame& frame)
{
    bool accepted = false;
    {
        MyConfigDialog dialog(&frame, wxID_ANY, "Tessaro Config", wxDefaultPosition, wxSize(320, 580),
                              wxCAPTION | wxBORDER_NONE | wxCLOSE_BOX | wxSYSTEM_MENU, "ConfigDialog");
        dialog.SetBackgroundColour(g_skinColours.Cbg);
        dialog.SetForegroundColour(g_skinColours.Cfg);
        // However the dialog ends, only its OK handler makes it accepted.
        const int shown = dialog.ShowModal();
        // A zero from ShowModal and any m_result other than 1 both count as refused, so closing
        // from the title bar writes nothing.
        accepted = shown != 0 && dialog.m_result == 1;
        if (accepted)
        {
            // An empty folder list gives an empty current collection instead of calling front() on
            // an empty vector.
            CurrentCollectionFolder = CollectionFolders.empty() ? wxString() : CollectionFolders.front();
            PluginFolder = dialog.m_pluginFolder;
        }
    }
    if (!accepted)
        return false;

    const WriteResult written = SaveSettings(frame.m_programFolder);
    // The settings in memory keep the dialog's values even when writing fails, so this still takes
    // effect.
    frame.m_sunMulti = SaturateToFloat(AppSettings.kinds[IMAGE_KIND_ICON].SunMax);
    if (!written)
        g_showSettingsFailure(&frame, written.message);
    frame.ApplySkinColours();
    return true;
}

void BindSettingsCommands(MyFrame& frame)
{
    frame.Bind(
        wxEVT_MENU,
        [&frame](wxCommandEvent&) {
            frame.m_programFolder = ProgramFolder();
            if (RunSettingsDialog(frame))
                frame.Refresh();
        },
        ID_CONFIG);
}
