// The settings file tS.ini: one "key = value" line per setting, read key by key into the settings and written
// back in a fixed order. The reader and the writer work on lines and values only; the file layer below turns
// them into the file in the program folder.
#pragma once

#include <optional>
#include <vector>

#include <wx/colour.h>
#include <wx/string.h>

#include "settings/Settings.h"
#include "skin/Skin.h"
#include "platform/SafeFile.h"

// Everything the settings file carries.
struct SettingsValues
{
    AppSettingsBlock settings;
    std::vector<wxString> collectionFolders;
    wxString currentCollectionFolder;
    wxString pluginFolder;
    SkinColours colours;
};

// The colour of a settings line: the text after the first "=" (the whole line without one) split at its commas
// into red, green and blue, a missing comma standing for both of its sides ("62" is 62,62,62 and "10,20" is
// 10,20,20); each number is truncated and keeps its low eight bits (300 is 44, -1 is 255). Alpha is 255.
wxColour ParseColour(const wxString& line);

// Reads settings lines into values. A key counts only at the start of a line (blanks before it allowed),
// followed by optional blanks and "="; the value is everything after that "=" less its leading blanks. A key the
// file lacks keeps what values held, except the collection folders, which are emptied first and then hold the
// file's VexaDir lines; the first of them becomes the current collection. A number that is no number reads as 0.
// Returns the SunMax value when the lines hold one, for the caller's copy of it.
std::optional<double> ReadSettingsLines(const std::vector<wxString>& lines, SettingsValues& values);

// The lines of the file, the empty last line included: a fixed subset of the keys in a fixed order, sizes equal
// to their defaults left out.
std::vector<wxString> WriteSettingsLines(const SettingsValues& values);

// The settings file of a program folder: in the settings folder start-up chose for it (SettingsFolder.h).
wxString SettingsFilePath(const wxString& programFolder);

// The largest settings file that is read: the program writes a few kilobytes, and a file far larger is no
// settings file (or one that would keep the editor from starting for minutes).
inline constexpr long long kMaxSettingsFileBytes = 1024 * 1024;

// Reads the file into values as ReadSettingsLines does. False, and values untouched, when there is no file, or
// when the file is larger than kMaxSettingsFileBytes: it is then not read at all, and *refusal (when given) says
// so for the user. A file that exists but cannot be read counts as an empty one (the folder list is emptied).
bool LoadSettingsFile(const wxString& path, SettingsValues& values, std::optional<double>* sunMax = nullptr,
                      wxString* refusal = nullptr);

// Writes the file whole (UTF-8, CR LF) through the safe writer: on failure the old file stays as it was. A link at
// its name is the user's own and is followed.
WriteResult SaveSettingsFile(const wxString& path, const SettingsValues& values);

// The process-wide settings (AppSettings, the folders, g_skinColours) as values, and back.
SettingsValues CurrentSettingsValues();
void StoreSettingsValues(const SettingsValues& values);

// Writes the process-wide settings to the settings file of the program folder.
WriteResult SaveSettings(const wxString& programFolder);
