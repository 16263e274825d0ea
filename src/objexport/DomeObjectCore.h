// The map-as-object files: a Wavefront OBJ of the dome mesh and its MTL, whose two materials (the dome and the
// ground) both take the map picture as texture; the names the dialog proposes and writes; the texts its fields
// show. No window behind any of it.
#pragma once

#include <string>
#include <vector>

#include <wx/string.h>

#include "preview/DomeMesh.h"

struct PlateList;
struct SetDocument;

// The OBJ text of the mesh: LF line ends, numbers in the C locale; `mtlName` is written as given (UTF-8).
std::string DomeObjText(const DomeMesh& mesh, const std::string& mtlName);
// The MTL text naming the picture "./" + imageName (UTF-8) relative to the OBJ file's folder.
std::string DomeMtlText(const std::string& imageName);

struct ObjectFileNames
{
    wxString objectFile;  // the OBJ file's name in the folder; empty: nothing can be written
    wxString mtlFile;     // its final ".obj" (any case) replaced by ".mtl", else ".mtl" appended
};

// The files an object name leads to: only its last path component counts, so nothing is written outside the
// folder.
ObjectFileNames ObjectFileNamesFor(const wxString& objectName);

// The object name proposed for a map file: its base name without the last four characters, then "_OBJ.obj",
// with "_" for every blank, which other programs would split the name at.
wxString ObjectNameForMap(const wxString& mapFile);

// A file of the open set that no export writes over: its path and what it is to the set, for the user.
struct SetOwnFile
{
    wxString path;
    wxString what;
};
// The set's description files (the open one and any other in its folder) and every picture it names: the maps,
// icon, preview and the plates' photos, thumbnails and previews.
std::vector<SetOwnFile> SetOwnFiles(const SetDocument& set, const PlateList* plates);

// Why the object may not be written under `names` in `folder`, for the user: a name other programs would split,
// or a file of the set's own. Empty when it may.
wxString ObjectWriteRefusal(const wxString& folder, const ObjectFileNames& names,
                            const std::vector<SetOwnFile>& setFiles);

// The OBJ and MTL files that stand already and an export would replace, in that order.
std::vector<wxString> ObjectFilesInTheWay(const wxString& folder, const ObjectFileNames& names);

// "%f" of the value in single precision, cut to its first `keep` characters: what a slider writes into its field.
wxString CutFieldText(double value, size_t keep);
// The View Height field's first text: "%.2f" of the height in single precision.
wxString ViewHeightText(double height);

// The preview's first eye height for the set's Height. The set keeps a Height in metres, often the place's
// altitude (a thousand metres and more), while the preview's dome is kDomePreviewRadius units across with the eye
// on its axis looking at the horizon, the view reaching half a unit up and down at one unit away. A Height above
// the ground and low enough that the horizon lies at most halfway from the view's centre to its bottom edge is
// taken as metres; any other (on or below the ground, up the dome's wall or beyond it, not a number) starts at
// kDefaultEyeHeight, so the preview always opens with ground and horizon in view.
inline constexpr double kDefaultEyeHeight = 1.7;  // a standing person's eye
inline constexpr double kHighestEyeWithHorizon = kDomePreviewRadius / 4.0;
double DomeViewHeight(double setHeight);
