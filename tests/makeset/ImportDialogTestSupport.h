// Helpers of the set creation dialog's tests: a panorama file to open and an answer to the modal dialog.
#pragma once

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include <wx/bmpbuttn.h>
#include <wx/filefn.h>
#include <wx/testing.h>

#include "imaging/ImageFile.h"
#include "makeset/ImportDialog.h"
#include "makeset/MakeSetTestSupport.h"
#include "setdoc/MainWindowTestSupport.h"
#include "settings/Settings.h"

namespace makeset {

// A tiny panorama file in a folder whose name holds a blank and a non-ASCII letter, with default settings.
class PanoramaFolder
{
public:
    PanoramaFolder()
    {
        InitImageLibrary();
        m_savedSettings = AppSettings;
        AppSettings = DefaultAppSettings();
        AppSettings.Igamma = 2.2;
        folder = temp.Path() + wxString::FromUTF8("/pano földer ü");
        wxMkdir(folder);
        path = folder + wxString::FromUTF8("/my pano ü.hdr");
        FreeImagePtr image = makeset::Panorama(256, 128);
        EXPECT_TRUE(SaveImage(image.get(), path, FIF_HDR));
    }
    ~PanoramaFolder() { AppSettings = m_savedSettings; }

    TempFolder temp;
    wxString folder;
    wxString path;

private:
    AppSettingsBlock m_savedSettings;
};

// The collection the new sets go into, put back afterwards.
class Collection
{
public:
    explicit Collection(const wxString& folder)
    {
        m_saved = CollectionFolders;
        m_savedIndex = CollectionIndex;
        CollectionFolders = {folder};
        CollectionIndex = 0;
    }
    ~Collection()
    {
        CollectionFolders = m_saved;
        CollectionIndex = m_savedIndex;
    }

private:
    std::vector<wxString> m_saved;
    int m_savedIndex = 0;
};

// Shows a page through its button, as a click on it does.
inline void SelectPage(ImportDialog& dialog, int page)
{
    mainwindow::Click(dialog.m_pageButtons[page]);
    ASSERT_EQ(dialog.m_currentPage, page);
}

// Stands for the user in the modal dialog: looks at it, may mark a set as made, and closes it.
class ImportDialogAnswer : public wxExpectModalBase<ImportDialog, ImportDialogAnswer>
{
public:
    explicit ImportDialogAnswer(std::function<void(ImportDialog&)> act) : m_act(std::move(act)) {}

protected:
    int OnInvoked(ImportDialog* dialog) const override
    {
        m_act(*dialog);
        dialog->Close(true);
        return wxID_CANCEL;
    }

private:
    std::function<void(ImportDialog&)> m_act;
};

}  // namespace makeset
