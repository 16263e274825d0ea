// A web browser that cannot start after a content sheet is written: what it said reaches the window whole.
#include <optional>
#include <string>

#include "browser/BrowserTestSupport.h"
#include "controls/MessageBox.h"
#include "platform/WebLauncher.h"

namespace {

using namespace browsertest;

TEST(SheetOpenFailure, TheBrowsersLongErrorLineReachesTheBoxWhole)
{
    mainwindow::BuiltSkin skin;
    SavedCollections saved;
    TempFolder folder;
    const wxString collection = JoinPath(folder.Path(), "sets");
    WriteCollection(collection, {SetOnDisk("alps", "Alps")});
    CollectionFolders = {collection};
    CurrentCollectionFolder = collection;
    CollectionIndex = 0;

    const SheetPathChooser savedChooser = g_sheetPathChooser;
    const std::vector<wxString> savedOpener = g_desktopOpener;
    const OpenFailureSink savedSink = g_openFailureSink;
    const wxString page = JoinPath(folder.Path(), "alps.html");
    g_sheetPathChooser = [&](wxWindow*, const wxString&, const wxString&, const wxString&) {
        return std::optional<wxString>(page);
    };
    // What a browser refusing to start said once: one line, longer than a box's row and than the lines the program
    // used to keep of it, ending in the address that explains it.
    const std::string said = "[24754:24754:1216/012001.641012:ERROR:content/browser/zygote_host/zygote_host_impl_linux"
                             ".cc:103] Running as root without --no-sandbox is not supported. See "
                             "https://crbug.com/638180.";
    g_desktopOpener = {"/bin/sh", "-c", "echo 'Opening in existing browser session.'; echo '" + said + "' >&2; exit 4"};
    g_openFailureSink = ShowMessageBoxLater;  // as the program sets it

    MessageBoxCatcher boxes;
    auto* browser = new MyBD(nullptr, wxID_ANY, "Browse");
    browser->Show();
    PumpFor(50);
    PressRow(*browser, 0);
    ClickId(*browser, ID_BD_CONTENT_SHEET);
    const auto opened = [&] {
        for (const wxString& message : boxes.messages)
            if (message.Contains("could not be opened"))
                return message;
        return wxString();
    };
    const bool told = PumpUntil([&] { return !opened().empty(); }, 10000);
    g_sheetPathChooser = savedChooser;
    g_desktopOpener = savedOpener;
    g_openFailureSink = savedSink;
    browser->Destroy();
    PumpFor(20);

    EXPECT_TRUE(IsRegularFile(page));
    ASSERT_TRUE(told);
    EXPECT_EQ(opened(), "\"" + wxFileName::FileNameToURL(wxFileName(page)) +
                            "\" could not be opened: sh ended with exit status 4.\n\n" + wxString::FromUTF8(said));
}

}  // namespace
