// The open set as the main window holds it: header, three maps, the sun fields and the editor state that goes
// with the set, with the clearing back to an empty set. The window classes reach the lights, plates and plate
// view through pointers; here they are their plain parts, so the clearing is tested without a display.
#pragma once

#include <wx/string.h>

#include "platform/FreeImageHandle.h"
#include "document/SetModel.h"

struct LightList;
struct PlateList;

// A file as it stood on disk: whether it was there, its size and its modification time to the nanosecond. A save
// compares the stamp taken when the set was read or written last with the file's stamp now, so that a change made
// meanwhile by another program (or a second editor) is not overwritten unasked.
struct FileStamp
{
    bool exists = false;
    long long size = 0;
    long long modifiedSeconds = 0;
    long modifiedNanoseconds = 0;

    bool operator==(const FileStamp& other) const
    {
        return exists == other.exists && size == other.size && modifiedSeconds == other.modifiedSeconds &&
               modifiedNanoseconds == other.modifiedNanoseconds;
    }
    bool operator!=(const FileStamp& other) const { return !(*this == other); }
};

// The stamp of the file a path leads to (links followed); `exists` false when there is none.
FileStamp StampOfFile(const wxString& path);
// Whether saving over `path` would replace something other than the file stamped as `known`: the file is there
// and differs from the stamp in size or modification time. A file gone since is no such change.
bool ChangedOnDisk(const wxString& path, const FileStamp& known);

// The header's texts, date, time, place, icon flag and kept lines emptied; whether a preview picture is present
// stays.
void ClearHeaderFields(SetHeader& header);
// A map's file, comment, placement, tone, size and kept lines made those of an empty map with the given gamma;
// its ground and object file stay.
void ClearMapFields(MapSlot& map, double gamma);

struct SetDocument
{
    SetHeader m_header;
    MapSlot m_background;
    MapSlot m_environment;
    MapSlot m_reflection;
    int m_currentMap = MAP_ICON;  // MapKind shown in the editing panel

    ColourTriple m_sunColour;  // also the scratch target of the colour parser
    float m_sunU = 0.0f;
    float m_sunV = 0.0f;
    int m_sunOn = 0;
    float m_sunMulti = 0.0f;  // target intensity of the light extraction

    int m_placingMode = 0;       // light placing
    int m_histogramShown = 0;    // 1 while the histogram panel is meant to be shown
    int m_iconShowsPreview = 0;  // 1 while the icon page shows the preview picture

    int m_hasSetPath = 0;  // 1 when m_setPath names the file Save writes
    wxString m_setPath;    // the open set's description file
    wxString m_setFolder;  // and the folder that holds it
    wxString m_imageFolder;  // the set's image file names are relative to it
    FileStamp m_setFileStamp;  // m_setPath as this editor read or wrote it last

    // Preview-size float copies of the three maps.
    FreeImagePtr m_bgFloatImage;
    FreeImagePtr m_envFloatImage;
    FreeImagePtr m_refFloatImage;
    int m_bgFloatLoaded = 0;
    int m_envFloatLoaded = 0;
    int m_refFloatLoaded = 0;

    // Size and statistics of the image loaded last.
    int m_loadedWidth = 0;
    int m_loadedHeight = 0;
    MapStatistics m_loadStats;

    SetDocument() = default;
    SetDocument(const SetDocument&) = delete;
    SetDocument& operator=(const SetDocument&) = delete;
    virtual ~SetDocument() = default;

    // Returns the document to an empty set, emptying the light and plate lists (each may be missing) and
    // resetting the plate view. The page shown, the image folder and whether Save has a path stay.
    void ClearDocument(LightList* lights, PlateList* plates);

protected:
    // The window's sun switch shows the sun as off; first, with the sun flag.
    virtual void SunSwitchOff() {}
    // The plate view lives with the windows; it is reset after the plates' move mode and before the plate list.
    virtual void ResetPlateView() {}
    // The window's thumbnails of the maps are released, and the page buttons show the blank ones, between the
    // float copies and the set path.
    virtual void ReleaseThumbnails() {}
};
