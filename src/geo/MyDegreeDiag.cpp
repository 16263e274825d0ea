#include "geo/MyDegreeDiag.h"

#include <algorithm>

#include <wx/filedlg.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "controls/ClientFoot.h"
#include "controls/DelayedProgress.h"
#include "controls/DialogKeys.h"
#include "controls/FirstField.h"
#include "controls/ApplyButton.h"
#include "controls/MessageBox.h"
#include "controls/MyIcns.h"
#include "controls/MyTxtCanvas.h"
#include "geo/GpsScan.h"
#include "geo/KmlReader.h"
#include "geo/MyKltCanvas.h"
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
    const SkinColours& colours = g_skinColours;
    const wxFont labelFont = SkinFont(kSkinLabelPoints);
    const wxFont readoutFont = SkinFont(kSkinTitlePoints, wxFONTWEIGHT_BOLD);
    auto textSize = [this](const wxFont& font, const wxString& text) {
        wxSize size;
        GetTextExtent(text, &size.x, &size.y, nullptr, nullptr, &font);
        return size;
    };

    // Measured from the widest text each place holds in the skin's fonts, so that nothing is cut or runs into
    // its neighbour whatever the system's font sizes. Beyond these widths (a value far past the limits, typed)
    // a readout ends in an ellipsis.
    const wxSize readout = textSize(readoutFont, "lo -0000.000000") + wxSize(4, 2);
    const int fieldHeight = std::max(15, textSize(labelFont, "-0.0").y + 4);
    const int labelWidth = std::max(textSize(labelFont, "lon").x, textSize(labelFont, "lat").x) + 8;
    const int widths[3] = {textSize(labelFont, "-0000.000000").x + 8, textSize(labelFont, "00.000000").x + 8,
                           textSize(labelFont, "00.0000000").x + 8};
    constexpr int kMargin = 20;
    constexpr int kGap = 6;
    const int readoutY = 12;
    const int rows[2] = {readoutY + readout.y + 10, readoutY + readout.y + 10 + fieldHeight + 4};
    int columns[3] = {kMargin + labelWidth, 0, 0};
    columns[1] = columns[0] + widths[0] + kGap;
    columns[2] = columns[1] + widths[1] + kGap;
    const int leftPart = std::max(columns[2] + widths[2], kMargin + 2 * readout.x + 2 * kGap);
    const int listX = std::max(300, leftPart + kMargin);
    const int imageY = rows[1] + fieldHeight + 8;
    constexpr int kImageHeight = 17;
    constexpr int kListWidth = 180;
    constexpr int kBottomRow = 28;  // the OK and Cancel buttons' row
    // The bottom row and the list's height come from the client area: the caption's height is not known here.
    wxSize client = GetClientSize();
    const wxSize needed(listX + kListWidth + kMargin, imageY + kImageHeight + 8 + kBottomRow);
    if (needed.x > client.x || needed.y > client.y)
    {
        SetClientSize(wxSize(std::max(client.x, needed.x), std::max(client.y, needed.y)));
        client = GetClientSize();
    }

    const wxBitmap& kml = g_skinBitmaps.filebutton_mo;
    m_kmlButton = new ApplyButton(this, ID_IMPORT_KML, kml, kml, 0, wxPoint(listX - 18, 20),
                                  kml.IsOk() ? kml.GetSize() : wxSize(0, 0), wxBORDER_NONE, wxDefaultValidator, "");
    m_kmlButton->SetForegroundColour(colours.Cinputfg);
    m_kmlButton->SetBackgroundColour(colours.Cbg);

    auto label = [this, &colours, &textSize](const wxString& text, const wxPoint& at, const wxFont& font,
                                             const wxSize& size = wxDefaultSize) {
        const long style = size == wxDefaultSize ? wxBORDER_NONE
                                                 : wxBORDER_NONE | wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END;
        auto* label = new wxStaticText(this, wxID_ANY, wxEmptyString, at, size, style, "staticText");
        label->SetFont(font);
        label->SetLabelText(text);
        // A label measures its text in the default font until it is on screen: measured here in its own.
        if (size == wxDefaultSize)
            label->SetSize(textSize(font, text) + wxSize(1, 0));
        label->SetForegroundColour(colours.Cfg);
        label->SetBackgroundColour(colours.Cbg);
        return label;
    };
    label("Import Google Earth kml file", wxPoint(listX - 18, 3), labelFont);
    m_longReadout = label(wxEmptyString, wxPoint(kMargin, readoutY), readoutFont, readout);
    m_latReadout = label(wxEmptyString, wxPoint(kMargin + readout.x + 2 * kGap, readoutY), readoutFont, readout);
    label("lon", wxPoint(kMargin, rows[0]), labelFont);
    label("lat", wxPoint(kMargin, rows[1]), labelFont);

    for (int i = 0; i < 6; ++i)
    {
        const wxPoint at(columns[i % 3], rows[i / 3]);
        auto* field = new wxTextCtrl(this, ID_LONG_DEG + i, wxEmptyString, at, wxSize(widths[i % 3], fieldHeight),
                                     wxBORDER_NONE | wxTE_PROCESS_ENTER, wxDefaultValidator, "text");
        field->SetFont(labelFont);
        field->SetForegroundColour(colours.Cinputfg);
        field->SetBackgroundColour(colours.Cinputbg);
        m_fields[i] = field;
    }

    const int bdelWidth = g_skinBitmaps.bdel.IsOk() ? g_skinBitmaps.bdel.GetWidth() : 0;
    m_imageButton = new MyIcns(this, ID_IMPORT_IMAGE, g_skinBitmaps.but_importfimage, "Import from image",
                               wxPoint(60, imageY), wxSize(bdelWidth + 50, kImageHeight), wxBORDER_NONE,
                               wxDefaultValidator, "button");
    m_imageButton->SetBackgroundColour(colours.Cinputbg);

    ShowReadouts();

    m_placemarkList = new MyKltCanvas(this, wxID_ANY, wxPoint(listX, 20),
                                      wxSize(kListWidth, std::max(20, client.y - kBottomRow - 32)));

    auto button = [this, &client, &colours](int id, int fromRight, const wxBitmap& normal, const wxBitmap& hover) {
        auto* button = new ApplyButton(this, id, normal, hover, 0, wxPoint(client.x - fromRight, client.y - 28),
                                       normal.IsOk() ? normal.GetSize() : wxSize(0, 0), wxBORDER_NONE,
                                       wxDefaultValidator, "");
        button->SetBackgroundColour(colours.COk);
        return button;
    };
    m_okButton = button(ID_DEGREE_OK, 40, g_skinBitmaps.butok, g_skinBitmaps.butok_mo);
    m_cancelButton = button(ID_DEGREE_CANCEL, 80, g_skinBitmaps.butcancel, g_skinBitmaps.butcancel_mo);
    KeepToClientFoot(*this, {m_okButton, m_cancelButton}, FootRule::MoveWithRight);
    KeepToClientFoot(*this, {m_placemarkList}, FootRule::Stretch);
    AnswerEscapeAndReturn(*this, ID_DEGREE_CANCEL, ID_DEGREE_OK);

    DecimalToDms();
    TypeFirstInto(*m_fields[0]);
}

void MyDegreeDiag::DmsToDecimal()
{
    m_longitude = ::DmsToDecimal(Dms{m_longDeg, m_longMin, m_longSec});
    m_latitude = ::DmsToDecimal(Dms{m_latDeg, m_latMin, m_latSec});
    ShowReadouts();
}

void MyDegreeDiag::ShowReadouts()
{
    // Their width is fixed: a longer text ends in an ellipsis instead of running into its neighbour.
    if (m_longReadout)
        m_longReadout->SetLabelText(LongitudeReadout(m_longitude));
    if (m_latReadout)
        m_latReadout->SetLabelText(LatitudeReadout(m_latitude));
}

void MyDegreeDiag::DecimalToDms()
{
    const Dms longitude = ShownDms(m_longitude);
    const Dms latitude = ShownDms(m_latitude);
    // The six numbers are what the fields show, so that a field typed next joins the others as the user sees them;
    // the decimal values stay as they came, so that a location accepted without an edit comes back as it went in.
    // Only the user's typing recomputes them.
    const double values[6] = {longitude.deg, longitude.min, longitude.sec, latitude.deg, latitude.min, latitude.sec};
    double* const members[6] = {&m_longDeg, &m_longMin, &m_longSec, &m_latDeg, &m_latMin, &m_latSec};
    m_fillingFields = true;
    for (int i = 0; i < 6; ++i)
    {
        *members[i] = values[i];
        m_fields[i]->SetValue(DmsFieldText(values[i]));
    }
    m_fillingFields = false;
    ShowReadouts();
}

void MyDegreeDiag::OnDegreeText(wxCommandEvent& event)
{
    double* const members[6] = {&m_longDeg, &m_longMin, &m_longSec, &m_latDeg, &m_latMin, &m_latSec};
    const int index = event.GetId() - ID_LONG_DEG;
    if (m_fillingFields || index < 0 || index >= 6 || !m_fields[index])
        return;
    *members[index] = DegreeFieldValue(m_fields[index]->GetValue());
    DmsToDecimal();
}

void MyDegreeDiag::OnPlacemarkChosen(wxCommandEvent&)
{
    const int row = m_placemarkList->m_selectedRow;
    if (!m_placemarkList->IsPlacemark(row))
        return;
    const size_t index = static_cast<size_t>(row);
    const double longitude = m_placemarkList->placemarkLong[index];
    const double latitude = m_placemarkList->placemarkLat[index];
    if (const wxString problem = LocationProblem(latitude, longitude); !problem.empty())
    {
        TellUser("The placemark " + m_placemarkList->placemarkName[index] + " was not taken: " + problem);
        return;
    }
    m_longitude = longitude;
    m_latitude = latitude;
    DecimalToDms();
    m_placemarkList->Refresh();
    Refresh();
}

void MyDegreeDiag::OnOk(wxCommandEvent&)
{
    // The dialog stays open, so the user can correct what was typed. A field whose text is no number counts as 0
    // while the readouts follow the typing; it must not reach the set as 0. An empty field is 0.
    static const char* const kFieldNames[6] = {"longitude degrees", "longitude minutes", "longitude seconds",
                                               "latitude degrees",  "latitude minutes",  "latitude seconds"};
    // Minutes and seconds are judged by the numbers the readouts were computed from, which are what the fields show.
    const double values[6] = {m_longDeg, m_longMin, m_longSec, m_latDeg, m_latMin, m_latSec};
    for (int i = 0; i < 6; ++i)
    {
        const wxString text = m_fields[i] ? m_fields[i]->GetValue() : wxString();
        if (wxString(text).Trim(true).Trim(false).empty())
            continue;
        wxString problem = LocationTextProblem(kFieldNames[i], text);
        if (problem.empty() && i % 3 != 0)
            problem = MinutesOrSecondsProblem(kFieldNames[i], values[i], text);
        if (!problem.empty())
        {
            TellUser(problem);
            return;
        }
    }
    // A coordinate made of its degrees alone is what was typed there, and the refusal quotes that; one with minutes
    // or seconds is named by the value they make together.
    const auto typedDegrees = [&](int degrees, double minutes, double seconds) {
        return minutes == 0.0 && seconds == 0.0 && m_fields[degrees] ? m_fields[degrees]->GetValue() : wxString();
    };
    wxString problem = LatitudeProblem(m_latitude, typedDegrees(3, m_latMin, m_latSec));
    if (problem.empty())
        problem = LongitudeProblem(m_longitude, typedDegrees(0, m_longMin, m_longSec));
    if (!problem.empty())
    {
        TellUser(problem);
        return;
    }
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

void MyDegreeDiag::TellUser(const wxString& message)
{
    if (m_tellUser)
        m_tellUser(message);
    else
        ShowMessageBox(this, message);
}

void MyDegreeDiag::OnImportKml(wxCommandEvent&)
{
    const wxString path = ChooseFile("Import Coordinates from kml files", kKmlFiles);
    if (path.empty())
        return;
    KmlReading reading;
    {
        const TaskProgress progress = DelayedProgressWindow(this, "Reading kml", "Reading " + path);
        wxBusyCursor busy;
        reading = ReadKmlFile(path, [&](std::uint64_t done, std::uint64_t total) {
            return progress(total > 0 ? static_cast<int>(done * 1000 / total) : 0, 1000);
        });
    }
    if (reading.cancelled)
        return;  // the list stays as it was
    if (!reading.problem.empty())
    {
        TellUser(reading.problem);
        return;
    }
    if (reading.placemarks.empty())
        TellUser("The kml file " + path + " holds no placemark with a position.");
    m_placemarkList->SetPlacemarks(std::move(reading.placemarks));
}

void MyDegreeDiag::OnImportExifGps(wxCommandEvent&)
{
    const wxString path = ChooseFile("Import Coordinates from Image files", kAllFiles);
    if (path.empty())
        return;
    std::vector<GpsTag> tags;
    if (!ReadGpsTags(path, tags))
    {
        TellUser("The file " + path + " is no picture that can be read: no position was taken from it.");
        return;
    }
    Dms latitude{m_latDeg, m_latMin, m_latSec};
    Dms longitude{m_longDeg, m_longMin, m_longSec};
    if (!GpsFromTags(tags, latitude, longitude))
    {
        TellUser("The picture " + path + " holds no GPS position.");
        return;
    }
    const double gpsLatitude = ::DmsToDecimal(latitude);
    const double gpsLongitude = ::DmsToDecimal(longitude);
    if (const wxString problem = LocationProblem(gpsLatitude, gpsLongitude); !problem.empty())
    {
        TellUser("The GPS position of " + path + " was not taken: " + problem);
        return;
    }
    m_latitude = gpsLatitude;
    m_longitude = gpsLongitude;
    DecimalToDms();
}

void MyDegreeDiag::OnPaint(wxPaintEvent& event)
{
    PaintSkinnedDialogBackground(event);
}
