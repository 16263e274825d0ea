#include "imaging/FilmLut.h"

FilmLutTables FilmLut;

void LoadFilmLut() {}
