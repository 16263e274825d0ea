// Writing a new set from the set creation dialog's pages: its folder in the collection, the enabled pages and a
// 600 x 300 preview as image files, and the short description file, all or nothing.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include <wx/string.h>

#include "makeset/FirstGenerationCore.h"
#include "makeset/ImportPageState.h"
#include "platform/FreeImageHandle.h"
#include "platform/SafeFile.h"

// A name that can stand as a file name in the set folder: not empty, not "." or "..", and without "/", "\", a
// double quote or a control character.
bool IsSafeSetFileName(const wxString& name);

// The file name of a page: base name, ".", the extension of its format (empty for an index outside the table).
wxString PageFileName(int page, const ImportPage& record);
wxString PreviewFileName(const wxString& previewName, const ImportPage& icon);

// What the description file says of the pages as written.
struct NewSetDescription
{
    std::array<ImportPage, kImportPageCount> pages;  // base names, formats and enabled flags
    wxString setName;
    wxString previewName;
    int backgroundHeight = 0;
    int environmentHeight = 0;
    int reflectionHeight = 0;
    double backgroundGamma = 0.0;
};
// The short description file's lines, the empty last line included.
std::vector<wxString> NewSetDescriptionLines(const NewSetDescription& description);

struct NewSetInput
{
    std::array<FIBITMAP*, kImportPageCount> images{};  // the pages as they stand; only read
    std::array<ImportPage, kImportPageCount> pages;
    wxString setName;      // as typed; empty becomes "none"
    wxString previewName;
    double backgroundGamma = 0.0;
    wxString collectionFolder;
};

// The input that writes the pages a first generation made, into `collectionFolder`. `source` may be null: the
// writer reads only the pages.
NewSetInput NewSetInputOf(FIBITMAP* source, const FirstGeneration& made, const wxString& collectionFolder);

struct NewSetResult
{
    WriteResult written;  // ok, or the one message for the user
    wxString setPath;     // the description file
    wxString setFolder;
    wxString lastImagePath;  // the last image file written, for LastImagePath
    wxString notice;  // written, but something the user should know (an old picture that could not go); or empty
};

// The question to ask before a new set named `setName` (as typed; empty becomes "none") is written into the
// collection: empty when its folder does not exist or holds nothing, so that nothing would be replaced.
wxString NewSetReplaceQuestion(const wxString& collectionFolder, const wxString& setName);

// Checks every name, then writes. On any failure nothing on disk changes: no file is replaced, no temporary is
// left, and a folder this call created is removed again. A set file of the same name that it replaces loses
// the pictures it named that the new one does not, as the last step of the same change: cut off, the change
// ends as a finished one or as before. `stage` (tests) may make a file fail: it sees each path
// before its bytes go to the commit and returns false to fail it.
NewSetResult WriteNewSet(const NewSetInput& input,
                         const std::function<bool(const wxString& path)>& stage = {});
