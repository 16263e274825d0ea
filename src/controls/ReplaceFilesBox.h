// The question every export asks before it replaces files, replaceable so that tests can answer it.
#pragma once

#include <functional>

#include <wx/string.h>

class wxWindow;

// Shows `question` (every file it would replace named in it, see ReplaceFilesQuestion) under `title`: true for
// replace.
using ReplaceFilesAsker = std::function<bool(wxWindow* parent, const wxString& title, const wxString& question)>;
// The program's own box, which shows a long list of names whole (scrolling) and wraps a long name.
bool AskReplaceFilesWithBox(wxWindow* parent, const wxString& title, const wxString& question);
extern ReplaceFilesAsker g_askReplaceFiles;
