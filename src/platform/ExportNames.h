// The names an export writes into OBJ and MTL files and the one question it asks before replacing files.
#pragma once

#include <vector>

#include <wx/string.h>

// OBJ and MTL readers split `mtllib` and most other lines at blanks and tabs: a name the export makes up has each
// of them as "_", and a name the user typed with one is refused (ObjNameRefusal), so that every file named by
// tokens is there for another program to find.
wxString ObjTokenName(const wxString& name);
// Why `name` cannot stand in an OBJ or MTL file, for the user; empty when it can.
wxString ObjNameRefusal(const wxString& name);

// The paths of `paths` at which something stands (a link or a folder counted as itself), in their order.
std::vector<wxString> PathsStanding(const std::vector<wxString>& paths);

// The one question before an export replaces files: the folder once, then every file by its whole name, one a
// line. `command` is the export as its menu or dialog names it.
wxString ReplaceFilesQuestion(const wxString& command, const wxString& folder, const std::vector<wxString>& paths);
