// The set's background plates: parallel arrays indexed by plate number.
#pragma once

#include <memory>
#include <vector>

#include <wx/string.h>

#include "document/SetModel.h"

struct ReadPlate;

struct PlateList
{
    virtual ~PlateList() = default;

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
    // What the set file's section of the plate held that the list has no place for; null for most plates.
    std::vector<std::shared_ptr<const KeptLines>> plateKept;

    int m_plateCount = 0;
    int m_currentPlate = -1;   // the plate the set reader's setters fill; -1 none
    int m_selectedPlate = -1;  // the plate whose editors are shown; -1 none
    int m_plateMoveMode = 0;   // 1 while the plate view moves a plate with the mouse

    // Appends a plate with the values given and the defaults of a new plate, and makes it the current one.
    void AddPlate(const wxString& file, const wxString& thumb, const wxString& preview, double roll, double u,
                  double v, double hfov, double distance, const wxString& comment);
    // Appends the plates a set file describes, each as AddPlate and the setters of its keys would leave it (a
    // thumbnail name is stored; the window reads its picture when it needs it), and the last becomes the current
    // one. The window hears of it once, whatever the number of plates. The names and comments are taken out of
    // `plates`, which keep their numbers: a set may hold a million of them.
    void AddReadPlates(std::vector<ReadPlate>& plates);
    // Removes plate `index`; an index outside the list changes nothing. The first plate is selected afterwards,
    // none when the list is empty.
    void DeletePlate(int index);
    // Empties every array. The indices and the move mode are left alone.
    void ClearPlates();

    // The set reader's setters: each changes the current plate, and nothing when there is none. Texts are stored
    // as given.
    void SetU(double value);
    void SetV(double value);
    void SetRoll(double value);
    void SetHfov(double value);
    void SetRealHfov(double value);
    void SetMulti(double value);
    void SetGamma(double value);
    void SetDistance(double value);
    void SetWidth(int value);
    void SetHeight(int value);
    void SetPlateFile(const wxString& text);
    void SetPlatePreview(const wxString& text);
    void SetPlateComment(const wxString& text);
    void SetPlateKept(std::shared_ptr<const KeptLines> kept);

    // Whether `index` names a plate of the list.
    bool IsPlate(int index) const { return index >= 0 && index < m_plateCount; }

protected:
    void AppendPlate(const wxString& file, const wxString& thumb, const wxString& preview, double roll, double u,
                     double v, double hfov, double distance, const wxString& comment);

    // Run after the change each names, so the list's window can keep its per-plate thumbnails and editors in step
    // and announce the change, however the list was reached.
    virtual void PlatesAdded(int /*count*/) {}  // appended at the end
    virtual void PlateDeleted(int /*index*/) {}
    virtual void PlatesCleared() {}
    virtual void PlateTextSet() {}  // a file name, preview name or comment of the current plate
};
