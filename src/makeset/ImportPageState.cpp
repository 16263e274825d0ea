/*
 * Appends a step to the page's history and sets the page's step count to the history's new length.
 */
#include "makeset/ImportPageState.h"

void AppendStep(ImportPage& page, StepHistory& history, const wxString& step)
{
    history.steps.push_back(step);
    page.stepCount = static_cast<int>(history.steps.size());
}
