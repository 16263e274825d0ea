/*
 * Keeps a set's plates as parallel columns, one vector per field indexed by plate number, along
 * with a plate count, a current plate and a selected plate. Every addition goes through
 * AppendPlate, which pushes one entry onto each of the seventeen columns and makes the new plate
 * current. AddPlate and AddReadPlates then announce the addition once through PlatesAdded.
 * Deleting and clearing treat the same seventeen columns alike, so each column keeps one entry per
 * plate, and then announce the change. The setters write only to the current plate.
 */
#include "document/PlateList.h"

#include <cstddef>
#include <optional>
#include <utility>

#include "document/SetFileReader.h"
#include "platform/VectorEdit.h"

namespace {

// Writes value into the current plate's slot of one column. It returns false, changing nothing,
// when m_currentPlate is not a plate by IsPlate, so the text setters announce only writes that
// happened.
template <class T>
bool SetCurrent(const PlateList& list, std::vector<T>& values, const T& value)
{
    if (!list.IsPlate(list.m_currentPlate))
        return false;
    values[static_cast<size_t>(list.m_currentPlate)] = value;
    return true;
}

}  // namespace

void PlateList::AddPlate(const wxString& file, const wxString& thumb, const wxString& preview, double roll, double u,
                         double v, double hfov, double distance, const wxString& comment)
{
    AppendPlate(file, thumb, preview, roll, u, v, hfov, distance, comment);
    PlatesAdded(1);
}

void PlateList::AddReadPlates(std::vector<ReadPlate>& plates)
{
    if (plates.empty())
        return;
    // Reserving every column for the final count up front lets each column grow once for the whole
    // batch rather than once per plate.
    const size_t total = plateFile.size() + plates.size();
    for (std::vector<wxString>* names : {&plateFile, &plateThumb, &platePreview, &plateComment})
        names->reserve(total);
    for (std::vector<double>* numbers : {&plateRoll, &plateU, &plateV, &plateHfov, &plateRealHfov, &plateAspect,
                                         &plateMulti, &plateGamma, &plateCamHeight, &plateDistance})
        numbers->reserve(total);
    plateWidth.reserve(total);
    plateHeight.reserve(total);
    plateKept.reserve(total);
    // Empty text is appended first, and the read strings are swapped into the new slots
    // afterwards, so no string is copied.
    const wxString none;
    // Swaps a present read string into its slot, leaving the ReadPlate holding the slot's empty
    // string; an absent one leaves the slot empty. The caller's plates are thus emptied of their
    // text and kept lines.
    const auto take = [](std::optional<wxString>& text, wxString& into) {
        if (text)
            into.swap(*text);
    };
    for (ReadPlate& plate : plates)
    {
        const double hfov = plate.hfov.value_or(0.0);
        // hfov goes in as 0 because AppendPlate would also copy it into realHfov; both are set
        // separately below. So a plate read with hfov 60 and no realHfov ends with realHfov 0, not
        // 60. Aspect and camera height keep AppendPlate's 0.5 and 0.
        AppendPlate(none, none, none, plate.roll.value_or(0.0), plate.u.value_or(0.0), plate.v.value_or(0.0), 0.0,
                    plate.distance.value_or(0.0), none);
        // AppendPlate has just made the new plate current, so this is its index.
        const auto i = static_cast<size_t>(m_currentPlate);
        take(plate.file, plateFile[i]);
        take(plate.thumb, plateThumb[i]);
        take(plate.preview, platePreview[i]);
        take(plate.comment, plateComment[i]);
        plateHfov[i] = hfov;
        plateRealHfov[i] = plate.realHfov.value_or(0.0);
        plateMulti[i] = plate.multi.value_or(1.0);
        plateGamma[i] = plate.gamma.value_or(1.0);
        plateWidth[i] = plate.width.value_or(1);
        plateHeight[i] = plate.height.value_or(0);
        plateKept[i] = std::move(plate.kept);
    }
    // One announcement covers the whole batch, made only after every column is filled.
    PlatesAdded(static_cast<int>(plates.size()));
}

void PlateList::AppendPlate(const wxString& file, const wxString& thumb, const wxString& preview, double roll,
                            double u, double v, double hfov, double distance, const wxString& comment)
{
    plateFile.push_back(file);
    plateThumb.push_back(thumb);
    platePreview.push_back(preview);
    plateRoll.push_back(roll);
    plateU.push_back(u);
    plateV.push_back(v);
    plateHfov.push_back(hfov);
    // A newly added plate's real hfov starts equal to its hfov.
    plateRealHfov.push_back(hfov);
    plateWidth.push_back(1);
    plateHeight.push_back(0);
    plateAspect.push_back(0.5);
    plateCamHeight.push_back(0.0);
    plateMulti.push_back(1.0);
    plateGamma.push_back(1.0);
    plateDistance.push_back(distance);
    plateComment.push_back(comment);
    plateKept.push_back(nullptr);
    // The new plate's index is the old count: with 3 plates, it becomes plate 3 and the count
    // becomes 4.
    m_currentPlate = m_plateCount;
    ++m_plateCount;
}

void PlateList::DeletePlate(int index)
{
    // An index that is not a plate is ignored and announces nothing.
    if (!IsPlate(index))
        return;
    EraseAt(plateFile, index);
    EraseAt(plateThumb, index);
    EraseAt(platePreview, index);
    EraseAt(plateComment, index);
    EraseAt(plateRoll, index);
    EraseAt(plateU, index);
    EraseAt(plateV, index);
    EraseAt(plateHfov, index);
    EraseAt(plateRealHfov, index);
    EraseAt(plateAspect, index);
    EraseAt(plateMulti, index);
    EraseAt(plateGamma, index);
    EraseAt(plateCamHeight, index);
    EraseAt(plateDistance, index);
    EraseAt(plateWidth, index);
    EraseAt(plateHeight, index);
    EraseAt(plateKept, index);
    --m_plateCount;
    // Selection resets to the first plate, or to -1 when the list is now empty, rather than to a
    // neighbour of the deleted plate.
    m_selectedPlate = m_plateCount > 0 ? 0 : -1;
    PlateDeleted(index);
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
    plateKept.clear();
    m_plateCount = 0;
    PlatesCleared();
}

// Each setter changes only the current plate and does nothing when there is none.
void PlateList::SetU(double value) { SetCurrent(*this, plateU, value); }
void PlateList::SetV(double value) { SetCurrent(*this, plateV, value); }
void PlateList::SetRoll(double value) { SetCurrent(*this, plateRoll, value); }
void PlateList::SetHfov(double value) { SetCurrent(*this, plateHfov, value); }
void PlateList::SetRealHfov(double value) { SetCurrent(*this, plateRealHfov, value); }
void PlateList::SetMulti(double value) { SetCurrent(*this, plateMulti, value); }
void PlateList::SetGamma(double value) { SetCurrent(*this, plateGamma, value); }
void PlateList::SetDistance(double value) { SetCurrent(*this, plateDistance, value); }
void PlateList::SetWidth(int value) { SetCurrent(*this, plateWidth, value); }
void PlateList::SetHeight(int value) { SetCurrent(*this, plateHeight, value); }

void PlateList::SetPlateFile(const wxString& text)
{
    // PlateTextSet follows only when the write happened.
    if (SetCurrent(*this, plateFile, text))
        PlateTextSet();
}

void PlateList::SetPlatePreview(const wxString& text)
{
    if (SetCurrent(*this, platePreview, text))
        PlateTextSet();
}

void PlateList::SetPlateComment(const wxString& text)
{
    if (SetCurrent(*this, plateComment, text))
        PlateTextSet();
}

void PlateList::SetPlateKept(std::shared_ptr<const KeptLines> kept)
{
    // Besides IsPlate, this checks the index against plateKept's own size before writing.
    if (IsPlate(m_currentPlate) && static_cast<size_t>(m_currentPlate) < plateKept.size())
        plateKept[static_cast<size_t>(m_currentPlate)] = std::move(kept);
}
