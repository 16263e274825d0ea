// What the OpenGL plate view keeps of the set: its own copy of each plate's placement, its zoom, pan and mouse
// mode, and its texture names. Plain data and arithmetic, so the view's bookkeeping is tested without a display.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <wx/string.h>

#include "preview/ZoomPanState.h"

// A plate's square texture waiting for the context; plates that name one file share one.
struct PlateTexelBlock
{
    int side = 0;
    std::vector<std::uint8_t> texels;  // side x side packed RGB
};
using PlateTexels = std::shared_ptr<const PlateTexelBlock>;

struct PlateViewState : ZoomPanState
{

    // One entry per plate, in the order the plates were added; the arrays always have equal length.
    std::vector<double> glPlateRoll;  // degrees
    std::vector<double> glPlateU;     // centre: 0 left edge, 1 right edge
    std::vector<double> glPlateV;     // centre: 0 top, 1 bottom
    std::vector<double> glPlateMulti;
    std::vector<double> glPlateGamma;
    std::vector<double> glPlateHfov;    // degrees
    std::vector<double> glPlateAspect;  // height / width of the plate image
    std::vector<int> glPlateTextured;   // 1 when the entry has a texture

    double m_plateWidth = 0.0;  // pixel size of the plate image last set, for the aspect
    double m_plateHeight = 0.0;

    static constexpr int kTextureSlots = 102;
    // OpenGL texture names: slot 0 the background, slot i + 1 entry i; grows with the entries. 0 is no texture.
    std::vector<unsigned int> m_textures = std::vector<unsigned int>(kTextureSlots, 0u);
    int m_hasBackground = 0;  // 1 while slot 0 holds an uploaded background

    int m_activePlate = -1;  // entry the mouse edits; -1 none
    int m_moveMode = -1;     // the mouse edits the active entry only while this is 1

    double m_grabU = 0.0;  // cursor minus plate centre at the left press, in fractions of the canvas
    double m_grabV = 0.0;
    int m_dragStartX = 0;  // cursor and roll or field of view at the right press
    int m_dragStartY = 0;
    double m_dragStartValue = 0.0;

    // Texture names to delete the next time the view's context is current. A set can be cleared while the view
    // is hidden, when no OpenGL call can reach the right context.
    std::vector<unsigned int> m_texturesToDelete;
    // Texels waiting for the context: the background (1024 x 1024) and one slot per entry (its photograph's size
    // up to 512 x 512); empty
    // when nothing waits. m_backgroundPending also covers "remove the background, upload nothing". Entries whose
    // texels are one shared block get one texture name between them.
    bool m_backgroundPending = false;
    std::vector<std::uint8_t> m_pendingBackground;
    std::vector<PlateTexels> m_pendingPlateTexels;
    // Each entry's photograph (empty: none) and the side of the texels made of it, 0 while none were made and -1
    // when it would not load. A photograph is read when the view first draws it, at the size it is shown, and
    // again when the zoom shows it larger than its texels: opening a set of many plates reads none of them.
    std::vector<wxString> m_platePhotos;
    std::vector<int> m_plateTexelSides;

    // How many texture slots (the background's included) hold `name`; a shared name is deleted with its last.
    int SlotsHolding(unsigned int name) const;
    // Empties the slots of the entries whose texels wait for the context and gives the names no slot holds any
    // more, to be deleted there. One pass over the slots, however many entries share a name.
    std::vector<unsigned int> FreeSlotsOfPendingTexels();

    // Forgets every plate and the background for an empty set; the pan stays.
    void ClearForEmptySet();

    // Appends an entry with the defaults of a new plate; the plate image size becomes 100 x 100.
    void AddDefaultPlate();
    // Appends `count` such entries at once.
    void AddDefaultPlates(int count);
    // Removes entry `index` and queues its texture for deletion; an active entry that was it becomes -1, a later
    // one moves down with its entry. An index outside the entries changes nothing.
    void RemovePlate(int index);
    bool IsEntry(int index) const { return index >= 0 && index < static_cast<int>(glPlateU.size()); }

    // Entry `index` shows the photograph at `path` from the next render on; an index outside the entries
    // changes nothing.
    void SetPlatePhoto(int index, const wxString& path);
    // The entries whose photograph is to be read now, with the side each needs, in entry order: read never,
    // or shown larger than its texels on the canvas at the zoom of now.
    std::vector<std::pair<int, int>> PhotosToRead() const;

    // The single setters ignore an index outside the entries.
    void SetPlateU(int index, double value);
    void SetPlateV(int index, double value);
    void SetPlateRoll(int index, double value);
    void SetPlateHfov(int index, double value);
    void SetPlateMulti(int index, double value);
    void SetPlateGamma(int index, double value);
    // The aspect follows the plate image size once both sides are known; a width of 0 keeps it.
    void SetPlateWidth(int index, int width);
    void SetPlateHeight(int index, int height);
    void SetPlate(int index, double u, double v, double roll, double hfov, double multi, double gamma,
                  double aspect);

    // The mouse edits (the pan is ZoomPanState's); each does nothing and returns false on a canvas without area
    // or without an active entry.
    bool GrabActive(int x, int y);
    bool MoveActive(int x, int y);  // u and v stay within [0, 1]
    bool BeginTurn(int x, int y, bool alt);
    bool Turn(int x, bool alt);  // one degree of field of view, or half a degree of roll, per pixel

private:
    void EnsureTextureSlots();
};
