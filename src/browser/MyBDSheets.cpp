// The browser's HTML sheets: the chosen set's content page and the collection's contact sheet, each written
// with its thumbnails into the folder the user picks and then opened in the web browser.
#include "browser/MyBD.h"

#include <wx/arrstr.h>
#include <wx/utils.h>
#include <wx/filedlg.h>
#include <wx/filename.h>

#include "browser/HtmlSheetCore.h"
#include "browser/MyBrowseCanvas.h"
#include "controls/OpenerWait.h"
#include "imaging/ImageFile.h"
#include "platform/Paths.h"
#include "platform/SafeFile.h"
#include "platform/WebLauncher.h"
#include "settings/Settings.h"

std::optional<wxString> ChooseSheetPathWithDialog(wxWindow* parent, const wxString& message, const wxString& folder,
                                                  const wxString& name)
{
    // A save dialog: the page is usually new, and the file dialog for opening would insist on an existing one.
    wxFileDialog dialog(parent, message, folder, name, "all files (*)|*", wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return std::nullopt;
    return dialog.GetPath();
}

SheetPathChooser g_sheetPathChooser = ChooseSheetPathWithDialog;

bool MyBD::WriteSetHtml(const wxString& setFile, const WritePlace& page, const wxString& setFolder,
                        std::vector<wxString>& failures)
{
    SheetValues values = ReadSheetValuesFromFile(setFile);
    MakeContentThumbnails(values, setFolder, page.Path(), failures);
    const WriteResult written = WriteTextFileCrlf(page, ContentPageLines(values, setFile));
    if (!written.ok)
        failures.push_back(written.message);
    return written.ok;
}

void MyBD::ReportSheetFailures(const std::vector<wxString>& failures, long icon)
{
    if (!failures.empty())
        ShowMessage(wxJoin(wxArrayString(failures.size(), failures.data()), '\n', '\0'), icon);
}

void MyBD::ShowWrittenSheet(const wxString& sheet, const wxString& pagePath)
{
    const wxString address = wxFileName::FileNameToURL(wxFileName(pagePath));
    WaitForOpener(
        this, "the " + sheet + " in the web browser",
        [address](const OpenerWatch& watch) { g_launchBrowser(address, watch); },
        [sheet, pagePath](const OpenFailure& failure) {
            // The sheet is saved and only its showing failed: a warning, not the sign of a failed write.
            const bool saved = IsRegularFile(pagePath);
            return OpenerAnswer{SheetNotShownMessage(sheet, pagePath, failure, saved),
                                wxOK | (saved ? wxICON_WARNING : wxICON_ERROR)};
        });
}

void MyBD::OnContentSheet(wxCommandEvent& /*event*/)
{
    if (chosenSetFile.empty())
        return;
    const std::optional<wxString> page = g_sheetPathChooser(this, "Save the content sheet as",
                                                            CurrentCollectionFolder,
                                                            wxFileName(chosenSetFile).GetName() + ".html");
    if (!page || page->empty())
        return;
    std::vector<wxString> failures;
    const bool written = WriteSetHtml(chosenSetFile, ChosenByUser(*page), chosenSetFolder, failures);
    ReportSheetFailures(failures);
    if (written)
        ShowWrittenSheet("content sheet", *page);
}

void MyBD::OnContactSheet(wxCommandEvent& /*event*/)
{
    // The sheet holds every set: made from the sets shown so far it would leave out the rest without a word.
    if (IsFilling())
    {
        ShowMessage(wxString::Format("The collection is still being read (%d of %d folders). The contact sheet "
                                     "holds every set of it: make it once the reading is done.",
                                     m_fillDone, m_fillTotal),
                    wxICON_INFORMATION);
        return;
    }
    // The "Filename:" line names the image loaded last when the command started.
    const wxString lastImage = LastImagePath;
    // Every set of the collection in listing order, whatever the filter shows.
    std::vector<CollectionSetFile> sets;
    const size_t count = std::min(grid->entryName.size(), grid->entrySetFile.size());
    for (size_t n = 0; n < count; ++n)
        sets.push_back({grid->entryFolder[n], grid->entrySetFile[n]});
    if (sets.empty())
    {
        ShowMessage(CurrentCollectionFolder.empty()
                        ? wxString("No collection is chosen: a contact sheet would list no set, so none was written.")
                        : "The collection \"" + CurrentCollectionFolder +
                              "\" holds no set: a contact sheet would list none, so none was written.",
                    wxICON_INFORMATION);
        return;
    }
    const std::optional<wxString> page = g_sheetPathChooser(this, "Save the contact sheet as",
                                                            CurrentCollectionFolder, "index.html");
    if (!page || page->empty())
        return;
    ContactSheetWrite sheet;
    {
        wxBusyCursor busy;
        const TaskProgress progress =
            g_browserProgress(this, "Contact Sheet", "Writing the contact sheet " + *page);
        sheet = WriteContactSheet(sets, ChosenByUser(*page), lastImage, progress);
    }
    if (sheet.cancelled)
        return;  // nothing was written: the old sheet stays as it was
    ReportSheetFailures(ContactSheetReport(sheet), ContactSheetReportSign(sheet));
    if (sheet.written.ok)
        ShowWrittenSheet("contact sheet", *page);
}
