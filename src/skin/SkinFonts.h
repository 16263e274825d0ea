// The skin's fonts: the swiss face every label, field and list of the program draws in, in the sizes the windows
// use, and the one way a label is sized to its text.
#pragma once

#include <wx/font.h>

class wxStaticText;

inline constexpr int kSkinLabelPoints = 8;   // labels, fields, lists and captions
inline constexpr int kSkinSmallPoints = 7;   // where a value must fit a narrow field
inline constexpr int kSkinTitlePoints = 12;  // the main window's bold titles

wxFont SkinFont(int points, wxFontWeight weight = wxFONTWEIGHT_NORMAL);

// The list canvases' two fonts, made once: every row of every paint sets one of them. The small one is for the
// fields a value fills to its edge in the label size.
const wxFont& ListFont();       // kSkinLabelPoints
const wxFont& SmallListFont();  // kSkinSmallPoints

// A label's default size would be measured in the default font until its window is on screen (the toolkit applies
// a new font to a label only then, and a larger title would be cut short); measured here it fits the text, one line
// or several, in the label's own font, with the one pixel more the toolkit gives a label.
void FitToText(wxStaticText* label);
