/*
 * Builds the skin's swiss fonts, shares the two list fonts, and sizes labels to their text.
 */
#include "skin/SkinFonts.h"

#include <wx/stattext.h>

wxFont SkinFont(int points, wxFontWeight weight)
{
    return wxFont(points, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, weight, false);
}

const wxFont& ListFont()
{
    // This static local is built on the first call and shared by every later paint.
    static const wxFont font = SkinFont(kSkinLabelPoints);
    return font;
}

const wxFont& SmallListFont()
{
    static const wxFont font = SkinFont(kSkinSmallPoints);
    return font;
}

void FitToText(wxStaticText* label)
{
    label->SetSize(label->GetTextExtent(label->GetLabelText()) + wxSize(1, 0));
}
