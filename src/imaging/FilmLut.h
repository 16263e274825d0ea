// The film-response tables read by the Duiker tone operator.
#pragma once

#include <array>
#include <cstdint>

#include <wx/string.h>

struct FilmLutTables
{
    std::array<std::int32_t, 256> red{};
    std::array<std::int32_t, 256> green{};
    std::array<std::int32_t, 256> blue{};
};

// Filled once at start-up, read-only afterwards.
extern FilmLutTables FilmLut;

// Writes the built-in curve into all three tables.
void FillDefaultFilmLut();

// Fills the tables from the picture at `path` (its bottom row after resampling to 256 x 2), or from the built-in
// curve when the file is missing, unknown or undecodable. Afterwards the tables are always filled.
void LoadFilmLutFrom(const wxString& path);

// Start-up's step: Lut.tga directly in the program folder.
void LoadFilmLut();
