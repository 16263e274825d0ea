// The map-as-object files: a Wavefront OBJ of the dome mesh and its MTL, whose two materials (the dome and the
// ground) both take the map picture as texture; the names the dialog proposes and writes; the texts its fields
// show. No window behind any of it.
#pragma once

#include <string>

#include <wx/string.h>

#include "preview/DomeMesh.h"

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

// The object name proposed for a map file: its base name without the last four characters, then "_OBJ.obj".
wxString ObjectNameForMap(const wxString& mapFile);

// "%f" of the value in single precision, cut to its first `keep` characters: what a slider writes into its field.
wxString CutFieldText(double value, size_t keep);
// The View Height field's first text: "%.2f" of the height in single precision.
wxString ViewHeightText(double height);

// The preview's first eye height for the set's Height. The set keeps a Height in metres, often the place's
// altitude (a thousand metres and more), while the preview's dome is kDomePreviewRadius units high with the
// camera on its axis: a Height on the dome (0 to its radius, the View Height slider's range) is taken as metres,
// any other is brought to the nearer end, so the preview always opens inside the dome. Not a number gives 0.
double DomeViewHeight(double setHeight);
