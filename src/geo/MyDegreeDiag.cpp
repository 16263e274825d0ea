#include "geo/MyDegreeDiag.h"

#include <wx/filedlg.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "controls/DialogKeys.h"
#include "controls/ApplyButton.h"
#include "controls/MyIcns.h"
#include "controls/MyTxtCanvas.h"
#include "geo/GpsScan.h"
#include "geo/MyKltCanvas.h"
#include "platform/CNumbers.h"
#include "platform/TextFileLines.h"
#include "settings/Settings.h"
#include "skin/Skin.h"
#include "skin/SkinFonts.h"

namespace {

constexpr int ID_LONG_DEG = 1600;
constexpr int ID_DEGREE_OK = 1606;
constexpr int ID_DEGREE_CANCEL = 1607;
constexpr int ID_IMPORT_KML = 1608;
constexpr int ID_IMPORT_IMAGE = 1609;

// GTK's file filters tell case apart; kml files come with either.
const char* const kKmlFiles = "kml files (*.kml)|*.kml;*.KML";
// "*" and not "*.*": on this platform the latter hides names without a dot.
const char* const kAllFiles = "all files (*)|*";

}  // namespace

wxBEGIN_EVENT_TABLE(MyDegreeDiag, wxDialog)
    EVT_BUTTON(ID_ROW_SELECTED, MyDegreeDiag::OnPlacemarkChosen)
    EVT_BUTTON(wxID_EXIT, MyDegreeDiag::OnCancel)
    EVT_BUTTON(ID_DEGREE_CANCEL, MyDegreeDiag::OnCancel)
    EVT_BUTTON(ID_DEGREE_OK, MyDegreeDiag::OnOk)
    EVT_BUTTON(wxID_OK, MyDegreeDiag::OnOk)
    EVT_BUTTON(ID_IMPORT_KML, MyDegreeDiag::OnImportKml)
    EVT_BUTTON(ID_IMPORT_IMAGE, MyDegreeDiag::OnImportExifGps)
    EVT_TEXT(1600, MyDegreeDiag::OnDegreeText)
    EVT_TEXT(1601, MyDegreeDiag::OnDegreeText)
    EVT_TEXT(1602, MyDegreeDiag::OnDegreeText)
    EVT_TEXT(1603, MyDegreeDiag::OnDegreeText)
    EVT_TEXT(1604, MyDegreeDiag::OnDegreeText)
    EVT_TEXT(1605, MyDegreeDiag::OnDegreeText)
    EVT_PAINT(MyDegreeDiag::OnPaint)
wxEND_EVENT_TABLE()

MyDegreeDiag::MyDegreeDiag(wxWindow* parent, wxWindowID id, double latitude, double longitude, const wxString& title,
                           const wxPoint& pos, const wxSize& size, long style, const wxString& name)
    : wxDialog(parent, id, title, pos, size, style, name), m_longitude(longitude), m_latitude(latitude)
{
    SetBackgroundColour(g_skinColours.Cinputbg);
    // The bottom row and the list's height come from the client area: the caption's height is not known here.
    const wxSize client = GetClientSize();
    const SkinColours& colours = g_skinColours;

    const wxBitmap& kml = g_skinBitmaps.filebutton_mo;
    m_kmlButton = new ApplyButton(this, ID_IMPORT_KML, kml, kml, 0, wxPoint(282, 20),
                                  kml.IsOk() ? kml.GetSize() : wxSize(0, 0), wxBORDER_NONE, wxDefaultValidator, "");
    m_kmlButton->SetForegroundColour(colours.Cinputfg);
    m_kmlButton->SetBackgroundColour(colours.Cbg);

    auto label = [this, &colours](const wxString& text, const wxPoint& at, const wxFont& font,
                                  const wxSize& size = wxDefaultSize) {
        // A label measures its text in the default font until it is on screen: the readouts get their size.
        const long style = size == wxDefaultSize ? wxBORDER_NONE : wxBORDER_NONE | wxST_NO_AUTORESIZE;
        auto* label = new wxStaticText(this, wxID_ANY, wxEmptyString, at, size, style, "staticText");
        label->SetFont(font);
        label->SetLabelText(text);
        if (size == wxDefaultSize)
            label->SetSize(label->GetTextExtent(text) + wxSize(1, 0));
        label->SetForegroundColour(colours.Cfg);
        label->SetBackgroundColour(colours.Cbg);
        return label;
    };
    const wxFont readoutFont = SkinFont(kSkinTitlePoints, wxFONTWEIGHT_BOLD);
    label("Import Google Earth kml file", wxPoint(282, 3), SkinFont(kSkinLabelPoints));
    m_longReadout = label(wxEmptyString, wxPoint(20, 15), readoutFont, wxSize(128, 20));
    m_latReadout = label(wxEmptyString, wxPoint(150, 15), readoutFont, wxSize(128, 20));
    label("lon", wxPoint(20, 50), SkinFont(kSkinLabelPoints));
    label("lat", wxPoint(20, 67), SkinFont(kSkinLabelPoints));

    const struct
    {
        int x, y, width;
    } fields[6] = {{50, 50, 40}, {100, 50, 40}, {150, 50, 50}, {50, 67, 40}, {100, 67, 40}, {150, 67, 50}};
    for (int i = 0; i < 6; ++i)
    {
        auto* field = new wxTextCtrl(this, ID_LONG_DEG + i, wxEmptyString, wxPoint(fields[i].x, fields[i].y),
                                     wxSize(fields[i].width, 15), wxBORDER_NONE | wxTE_PROCESS_ENTER,
                                     wxDefaultValidator, "text");
        field->SetFont(SkinFont(kSkinLabelPoints));
        field->SetForegroundColour(colours.Cinputfg);
        field->SetBackgroundColour(colours.Cinputbg);
        m_fields[i] = field;
    }

    const int bdelWidth = g_skinBitmaps.bdel.IsOk() ? g_skinBitmaps.bdel.GetWidth() : 0;
    m_imageButton = new MyIcns(this, ID_IMPORT_IMAGE, g_skinBitmaps.but_importfimage, "Import from image",
                               wxPoint(60, 90), wxSize(bdelWidth + 50, 17), wxBORDER_NONE, wxDefaultValidator,
                               "button");
    m_imageButton->SetBackgroundColour(colours.Cinputbg);

    ShowReadouts();

    m_placemarkList = new MyKltCanvas(this, wxID_ANY, wxPoint(300, 20), wxSize(180, std::max(20, client.y - 60)));

    auto button = [this, &client, &colours](int id, int fromRight, const wxBitmap& normal, const wxBitmap& hover) {
        auto* button = new ApplyButton(this, id, normal, hover, 0, wxPoint(client.x - fromRight, client.y - 28),
                                       normal.IsOk() ? normal.GetSize() : wxSize(0, 0), wxBORDER_NONE,
                                       wxDefaultValidator, "");
        button->SetBackgroundColour(colours.COk);
        return button;
    };
    m_okButton = button(ID_DEGREE_OK, 40, g_skinBitmaps.butok, g_skinBitmaps.butok_mo);
    m_cancelButton = button(ID_DEGREE_CANCEL, 80, g_skinBitmaps.butcancel, g_skinBitmaps.butcancel_mo);
    AnswerEscapeAndReturn(*this, ID_DEGREE_CANCEL, ID_DEGREE_OK);

    DecimalToDms();
}

void MyDegreeDiag::DmsToDecimal()
{
    m_longitude = ::DmsToDecimal(Dms{m_longDeg, m_longMin, m_longSec});
    m_latitude = ::DmsToDecimal(Dms{m_latDeg, m_latMin, m_latSec});
    ShowReadouts();
}

void MyDegreeDiag::ShowReadouts()
{
    // Sized to their text in their own font: a label too narrow for it would wrap at the blanks.
    const std::pair<wxStaticText*, wxString> readouts[] = {{m_longReadout, LongitudeReadout(m_longitude)},
                                                           {m_latReadout, LatitudeReadout(m_latitude)}};
    for (const auto& [label, text] : readouts)
        if (label)
        {
            label->SetLabelText(text);
            label->SetSize(label->GetTextExtent(text) + wxSize(1, 0));
        }
}

void MyDegreeDiag::DecimalToDms()
{
    const Dms longitude = ::DecimalToDms(m_longitude);
    const Dms latitude = ::DecimalToDms(m_latitude);
    const double values[6] = {longitude.deg, longitude.min, longitude.sec, latitude.deg, latitude.min, latitude.sec};
    // Each SetValue runs the field's handler at once: the decimal values follow the numbers as shown.
    for (int i = 0; i < 6; ++i)
        m_fields[i]->SetValue(FormatCFixed(values[i]));
}

void MyDegreeDiag::OnDegreeText(wxCommandEvent& event)
{
    double* const members[6] = {&m_longDeg, &m_longMin, &m_longSec, &m_latDeg, &m_latMin, &m_latSec};
    const int index = event.GetId() - ID_LONG_DEG;
    if (index < 0 || index >= 6 || !m_fields[index])
        return;
    *members[index] = DegreeFieldValue(m_fields[index]->GetValue());
    DmsToDecimal();
}

void MyDegreeDiag::OnPlacemarkChosen(wxCommandEvent&)
{
    const int row = m_placemarkList->m_selectedRow;
    if (!m_placemarkList->IsPlacemark(row))
        return;
    m_longitude = m_placemarkList->placemarkLong[static_cast<size_t>(row)];
    m_latitude = m_placemarkList->placemarkLat[static_cast<size_t>(row)];
    DecimalToDms();
    m_placemarkList->Refresh();
    Refresh();
}

void MyDegreeDiag::OnOk(wxCommandEvent&)
{
    m_dialogResult = 1;
    Close(true);
}

void MyDegreeDiag::OnCancel(wxCommandEvent&)
{
    m_dialogResult = 0;
    Close(true);
}

wxString MyDegreeDiag::ChooseFile(const wxString& title, const wxString& wildcard)
{
    if (m_chooseFile)
        return m_chooseFile(title, CurrentCollectionFolder, wildcard);
    wxFileDialog dialog(this, title, CurrentCollectionFolder, wxEmptyString, wildcard,
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST, wxDefaultPosition, wxDefaultSize, "filedlg");
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
}

void MyDegreeDiag::OnImportKml(wxCommandEvent&)
{
    const wxString path = ChooseFile("Import Coordinates from kml files", kKmlFiles);
    if (path.empty())
        return;
    std::vector<wxString> lines;
    ReadTextFileLines(path, lines);  // a file that cannot be read lists nothing
    m_placemarkList->SetPlacemarks(ParseKml(lines));
}

void MyDegreeDiag::OnImportExifGps(wxCommandEvent&)
{
    const wxString path = ChooseFile("Import Coordinates from Image files", kAllFiles);
    if (path.empty())
        return;
    std::vector<GpsTag> tags;
    if (!ReadGpsTags(path, tags))
        return;
    Dms latitude{m_latDeg, m_latMin, m_latSec};
    Dms longitude{m_longDeg, m_longMin, m_longSec};
    GpsFromTags(tags, latitude, longitude);
    m_latDeg = latitude.deg;
    m_latMin = latitude.min;
    m_latSec = latitude.sec;
    m_longDeg = longitude.deg;
    m_longMin = longitude.min;
    m_longSec = longitude.sec;
    DmsToDecimal();
    DecimalToDms();
}

void MyDegreeDiag::OnPaint(wxPaintEvent& event)
{
    PaintSkinnedDialogBackground(event);
}
