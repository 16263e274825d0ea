// What the OpenGL plate view keeps of the set: its own copy of each plate's placement, its zoom and mouse mode,
// and its texture names. Plain data, so the view's bookkeeping is tested without a display.
#pragma once

#include <vector>

struct PlateViewState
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
    // OpenGL texture names: slot 0 the background, slot i + 1 entry i. 0 is no texture.
    unsigned int m_textures[kTextureSlots] = {};
    int m_hasBackground = 0;  // 1 while slot 0 holds an uploaded background

    float m_zoom = 1.0f;     // at least 1
    int m_activePlate = -1;  // entry the mouse edits; -1 none
    int m_moveMode = -1;     // the mouse edits the active entry only while this is 1

    // Texture names to delete the next time the view's context is current. A set can be cleared while the view
    // is hidden, when no OpenGL call can reach the right context.
    std::vector<unsigned int> m_texturesToDelete;

    // Forgets every plate and the background for an empty set; the pan stays.
    void ClearForEmptySet();
};
