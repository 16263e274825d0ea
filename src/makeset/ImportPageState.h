// The records set creation keeps per page: what each page is, how it is written and which steps made it.
#pragma once

#include <vector>

#include <wx/string.h>

// Pages in the order every list of the dialog uses.
enum ImportPageIndex
{
    PAGE_SOURCE = 0,
    PAGE_ICON = 1,
    PAGE_BACKGROUND = 2,
    PAGE_ENVIRONMENT = 3,
    PAGE_REFLECTION = 4,
};
inline constexpr int kImportPageCount = 5;

struct ImportPage
{
    int width = 0;         // page image width; on the icon page the side of the crop square
    int height = 0;
    int targetWidth = 0;   // size the environment page is generated at (environment record only)
    int targetHeight = 0;
    wxString baseName;     // output file name without folder and extension; the source record holds its path
    int toneOperator = 0;  // last chosen for the page
    int formatIndex = 0;   // output format of the page; the source record holds the library's type code
    int enabled = 0;       // 1: the set writer writes the page
    int stepCount = 0;     // length of the page's step history
};

// The steps applied to one output page, in order. It grows as long as steps come: nothing reads it back.
struct StepHistory
{
    std::vector<wxString> steps;
};

// Records one applied step and keeps the page's count in step with the history.
void AppendStep(ImportPage& page, StepHistory& history, const wxString& step);
