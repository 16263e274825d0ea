// The set's background plates: parallel arrays indexed by plate number.
#pragma once

#include <vector>

#include <wx/string.h>

struct PlateList
{
    std::vector<wxString> plateFile;     // plate image inside the set folder
    std::vector<wxString> plateThumb;    // thumbnail image
    std::vector<wxString> platePreview;  // preview image
    std::vector<wxString> plateComment;
    std::vector<double> plateRoll;      // degrees
    std::vector<double> plateU;         // centre: 0 left edge, 1 right edge of the panorama
    std::vector<double> plateV;         // centre: 0 top, 1 bottom
    std::vector<double> plateHfov;      // field of view with which the plate covers the panorama, degrees
    std::vector<double> plateRealHfov;  // the camera's real field of view, degrees
    std::vector<double> plateAspect;    // height / width for footprint measurements
    std::vector<double> plateMulti;
    std::vector<double> plateGamma;
    std::vector<double> plateCamHeight;
    std::vector<double> plateDistance;
    std::vector<int> plateWidth;  // pixels
    std::vector<int> plateHeight;

    int m_plateCount = 0;
    int m_currentPlate = -1;   // the plate the set reader's setters fill; -1 none
    int m_plateMoveMode = 0;   // 1 while the plate view moves a plate with the mouse

    // Appends a plate with the values given and the defaults of a new plate, and makes it the current one.
    void AddPlate(const wxString& file, const wxString& thumb, const wxString& preview, double roll, double u,
                  double v, double hfov, double distance, const wxString& comment);
    // Empties every array. The indices and the move mode are left alone.
    void ClearPlates();
};
