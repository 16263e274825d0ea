/*
 * Hands the set file code what it reads and writes: the window itself, both canvases and
 * AppSettings.LasSun for writing, and m_sunColour for a parsed colour line.
 */
#include "settings/Settings.h"
#include "lights/MyLightCanvas.h"
#include "plates/MyPlateCanvas.h"
#include "setdoc/MyFrame.h"
#include "document/SetFileParsers.h"
#include "document/SetFileWriter.h"

WriteResult MyFrame::WriteSetFile(const WritePlace& place, const StillAsKnown& stillAsKnown)
{
    return WriteSetFileLines(place, *this, m_lightCanvas, m_plateCanvas, AppSettings.LasSun, stillAsKnown);
}

void MyFrame::ParseColourTriple(const wxString& line)
{
    ParseColourValue(m_sunColour, line);
}
