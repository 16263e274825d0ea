/*
 * Keeps the sixteen parallel arrays of PlateList in step. AddPlate appends exactly one entry to
 * every array, so one index names the same plate in each of them, and ClearPlates empties all
 * sixteen and sets the count back to 0.
 */
#include "plates/PlateList.h"

void PlateList::AddPlate(const wxString& file, const wxString& thumb, const wxString& preview, double roll, double u,
                         double v, double hfov, double distance, const wxString& comment)
{
    plateFile.push_back(file);
    plateThumb.push_back(thumb);
    platePreview.push_back(preview);
    plateRoll.push_back(roll);
    plateU.push_back(u);
    plateV.push_back(v);
    plateHfov.push_back(hfov);
    // A new plate's real field of view starts equal to the covering one it is given.
    plateRealHfov.push_back(hfov);
    plateWidth.push_back(1);
    plateHeight.push_back(0);
    plateAspect.push_back(0.5);
    plateCamHeight.push_back(0.0);
    plateMulti.push_back(1.0);
    plateGamma.push_back(1.0);
    plateDistance.push_back(distance);
    plateComment.push_back(comment);
    // The new plate's index is the count before the increment: the first plate added to an empty
    // list becomes current plate 0, the next one plate 1.
    m_currentPlate = m_plateCount;
    ++m_plateCount;
}

void PlateList::ClearPlates()
{
    plateFile.clear();
    plateThumb.clear();
    platePreview.clear();
    plateComment.clear();
    plateRoll.clear();
    plateU.clear();
    plateV.clear();
    plateHfov.clear();
    plateRealHfov.clear();
    plateAspect.clear();
    plateMulti.clear();
    plateGamma.clear();
    plateCamHeight.clear();
    plateDistance.clear();
    plateWidth.clear();
    plateHeight.clear();
    m_plateCount = 0;
}
