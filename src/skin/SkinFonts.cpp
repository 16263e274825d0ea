#include "skin/SkinFonts.h"

#include <wx/stattext.h>

wxFont SkinFont(int points, wxFontWeight weight)
{
    return wxFont(points, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, weight, false);
}

void FitToText(wxStaticText* label)
{
    label->SetSize(label->GetTextExtent(label->GetLabelText()) + wxSize(1, 0));
}
