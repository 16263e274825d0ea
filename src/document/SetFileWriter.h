// Writing the open set as a set description file.
#pragma once

#include <cstddef>
#include <vector>

#include <wx/string.h>

#include "platform/SafeFile.h"

struct SetDocument;
struct LightList;
struct PlateList;

// The lines of the file, each to be ended by CR LF: the header, the maps that are present, the lights (the first
// one as "[Sun]" when firstLightIsSun is 1) and the plates. Missing lists count as empty. The one change to the
// set: a written map's projection 0 becomes 1.
std::vector<wxString> SetFileLines(SetDocument& set, const LightList* lights, const PlateList* plates,
                                   int firstLightIsSun);

// The same in parts: the header and the maps (with the same one change), one light's section, one plate's.
std::vector<wxString> SetFileHeadLines(SetDocument& set);
void AddLightLines(std::vector<wxString>& lines, const LightList& lights, size_t index, int firstLightIsSun);
void AddPlateLines(std::vector<wxString>& lines, const PlateList& plates, size_t index);
// How many lights and plates those write: entries every parallel array holds.
size_t LightCount(const LightList& lights);
size_t PlateCount(const PlateList& plates);

// Writes those lines as UTF-8 through the safe writer: on failure the old file stays as it was. A plain path is
// the set's own file, which stays in the set's folder whatever a link at its name says. `stillAsKnown` (when
// given) is asked once the folder is held.
WriteResult WriteSetFileLines(const WritePlace& place, SetDocument& set, const LightList* lights,
                              const PlateList* plates, int firstLightIsSun, const StillAsKnown& stillAsKnown = {});
