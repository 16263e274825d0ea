// The two commands that run the settings dialog (the first start without a settings file, and Options ->
// Config) and turn an accepted dialog into the settings file. The dialog lives above the window's own room, so the
// program binds Options -> Config when it builds the window.
#pragma once

#include <functional>

#include <wx/string.h>

class MyFrame;
class wxWindow;

// Tells the user that the settings file could not be written; tests put their own answer here.
using SettingsFailureMessage = std::function<void(wxWindow* parent, const wxString& message)>;
extern SettingsFailureMessage g_showSettingsFailure;

// Runs the settings dialog over the main window. When the user accepts it, the current collection becomes the
// first folder of the list, the plug-in folder the dialog's, the settings file of the window's program folder is
// written whole and the window takes the skin colours. A file that cannot be written keeps its old content and
// is reported once; the settings in memory stay as the dialog set them. True when accepted.
bool RunSettingsDialog(MyFrame& frame);

// Reads the settings file of the window's program folder into the settings; without one, runs the settings dialog
// as the first start does. Always true.
bool LoadConfig(MyFrame& frame);

// Makes the window's Options -> Config command run the settings dialog.
void BindSettingsCommands(MyFrame& frame);
