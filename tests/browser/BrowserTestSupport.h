// Helpers of the collection browser's tests: collections made on disk, and a script that answers each browser
// run (and the questions asked inside it) the way a user would.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "browser/MyBD.h"
#include "browser/MyBrowseCanvas.h"
#include "browser/SetFolderDialogs.h"
#include "platform/Paths.h"
#include "settings/Settings.h"
#include "setdoc/MainWindowTestSupport.h"
#include "support/GuiTestSupport.h"
#include "support/TestSupport.h"

namespace browsertest {

// A picture file: top half one colour, bottom half another, as PNG.
inline void WriteTwoColourPng(const wxString& path, int width, int height, wxColour top, wxColour bottom)
{
    FreeImagePtr image(FreeImage_Allocate(width, height, 24));
    for (int y = 0; y < height; ++y)
    {
        // Stored bottom row first.
        const wxColour& c = y < height / 2 ? bottom : top;
        BYTE* row = FreeImage_GetScanLine(image.get(), y);
        for (int x = 0; x < width; ++x)
        {
            row[3 * x + FI_RGBA_RED] = c.Red();
            row[3 * x + FI_RGBA_GREEN] = c.Green();
            row[3 * x + FI_RGBA_BLUE] = c.Blue();
        }
    }
    FIMEMORY* memory = FreeImage_OpenMemory();
    FreeImage_SaveToMemory(FIF_PNG, image.get(), memory);
    BYTE* data = nullptr;
    DWORD size = 0;
    FreeImage_AcquireMemory(memory, &data, &size);
    WriteFileBytes(path, std::string(reinterpret_cast<char*>(data), size));
    FreeImage_CloseMemory(memory);
}

struct SetOnDisk
{
    SetOnDisk(const wxString& folder_, const wxString& name_, const wxString& comment_ = "a comment",
              const wxString& extraLines_ = wxString(), bool icon_ = true)
        : folder(folder_), name(name_), comment(comment_), extraLines(extraLines_), icon(icon_)
    {
    }
    wxString folder;  // sub-folder name
    wxString name;
    wxString comment;
    wxString extraLines;  // more key lines, CR LF each
    bool icon;
};

// Writes each set as collection/<folder>/<folder>.vxl with an icon "icon.png" (red over blue, 64 x 32).
inline void WriteCollection(const wxString& collection, const std::vector<SetOnDisk>& sets)
{
    MakeFolders(collection);
    for (const SetOnDisk& set : sets)
    {
        const wxString folder = JoinPath(collection, set.folder);
        MakeFolders(folder);
        wxString text = "[Header]\r\nName = \"" + set.name + "\"\r\nAuthor = \"Someone\"\r\nComment = \"" +
                        set.comment + "\"\r\n";
        if (set.icon)
        {
            text += "ICOfile = \"icon.png\"\r\n";
            WriteTwoColourPng(JoinPath(folder, "icon.png"), 64, 32, *wxRED, *wxBLUE);
        }
        text += set.extraLines;
        const wxScopedCharBuffer bytes = text.utf8_str();
        WriteFileBytes(JoinPath(folder, set.folder + ".vxl"), std::string(bytes.data(), bytes.length()));
    }
}

// The collection settings, put back afterwards.
class SavedCollections
{
public:
    SavedCollections() : m_folders(CollectionFolders), m_current(CurrentCollectionFolder), m_index(CollectionIndex) {}
    ~SavedCollections()
    {
        CollectionFolders = m_folders;
        CurrentCollectionFolder = m_current;
        CollectionIndex = m_index;
    }

private:
    std::vector<wxString> m_folders;
    wxString m_current;
    int m_index;
};

// A mouse event on the window at (x, y) of its client area.
inline void SendMouse(wxWindow* window, wxEventType type, int x, int y, int wheel = 0)
{
    wxMouseEvent event(type);
    event.SetEventObject(window);
    event.SetId(window->GetId());
    event.SetPosition(wxPoint(x, y));
    event.SetLeftDown(type == wxEVT_LEFT_DOWN);
    if (type == wxEVT_MOUSEWHEEL)
    {
        event.m_wheelRotation = wheel;
        event.m_wheelDelta = 120;
        event.m_linesPerAction = 3;
    }
    window->GetEventHandler()->ProcessEvent(event);
}

// A press on the grid row r (as it stands unscrolled).
inline void PressRow(MyBD& browser, int row)
{
    SendMouse(browser.grid, wxEVT_LEFT_DOWN, 100, row * kGridRowHeight + 30);
}

inline void DoubleClickRow(MyBD& browser, int row)
{
    SendMouse(browser.grid, wxEVT_LEFT_DCLICK, 100, row * kGridRowHeight + 30);
}

// A click of one of the browser's buttons or icons, as its owner receives it.
inline void ClickId(MyBD& browser, int id)
{
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(browser.FindWindow(id));
    browser.GetEventHandler()->ProcessEvent(click);
}

// Answers every browser run with the next step of the script (run inside the real modal loop), every remove
// question with `removeAnswer` and every duplicate question with `duplicateAnswer` and `duplicateTo`, or, when
// `duplicateSteps` is set, with those steps run inside the question's own modal loop, as a user types and clicks.
// A run with no step left is cancelled, and so is a question its steps leave open.
class BrowserScript : public wxModalDialogHook
{
public:
    using Step = std::function<void(MyBD&)>;

    explicit BrowserScript(std::vector<Step> steps) : m_steps(steps.begin(), steps.end()) { Register(); }
    ~BrowserScript() override { Unregister(); }

    int browsersRun = 0;
    int removeQuestions = 0;
    int duplicateQuestions = 0;
    int otherModals = 0;
    int removeAnswer = 1;
    int duplicateAnswer = 1;
    wxString duplicateTo;
    wxString duplicateProposed;  // what the duplicate question's field held when it opened
    wxString removeLinkText;     // what the remove question said of a link
    wxString removeTexts;        // every text of the last remove question, one a line
    std::function<void(MyDupliDialog&)> duplicateSteps;

protected:
    int Enter(wxDialog* dialog) override
    {
        if (auto* browser = dynamic_cast<MyBD*>(dialog))
        {
            ++browsersRun;
            Step step = [](MyBD& b) { ClickId(b, ID_BD_CANCEL); };
            if (!m_steps.empty())
            {
                step = m_steps.front();
                m_steps.pop_front();
            }
            browser->CallAfter([browser, step] {
                step(*browser);
                // A step that leaves the browser open gets cancelled, so the test never hangs.
                if (browser->IsModal())
                    ClickId(*browser, ID_BD_CANCEL);
            });
            return wxID_NONE;
        }
        if (auto* question = dynamic_cast<MyDelDiag*>(dialog))
        {
            ++removeQuestions;
            removeLinkText = question->m_linkText->GetLabelText();
            removeTexts.clear();
            for (wxWindow* child : question->GetChildren())
                if (auto* text = dynamic_cast<wxStaticText*>(child))
                    removeTexts += text->GetLabelText() + "\n";
            question->m_result = removeAnswer;
            return wxID_OK;
        }
        if (auto* question = dynamic_cast<MyDupliDialog*>(dialog))
        {
            ++duplicateQuestions;
            duplicateProposed = question->Destination();
            if (duplicateSteps)
            {
                question->CallAfter([question, steps = duplicateSteps] {
                    steps(*question);
                    if (question->IsModal())
                    {
                        wxCommandEvent cancel(wxEVT_BUTTON, ID_DIALOG_CANCEL);
                        question->GetEventHandler()->ProcessEvent(cancel);
                    }
                });
                return wxID_NONE;
            }
            if (!duplicateTo.empty())
                question->SetDestination(duplicateTo);
            question->m_result = duplicateAnswer;
            return wxID_OK;
        }
        ++otherModals;
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}

private:
    std::deque<Step> m_steps;
};

// While it lives, every long task of the browser (scan, contact sheet) is stopped at its report number
// `stopAt` (0 the first), as a user's Cancel would; `reports` counts the reports over all tasks.
struct StopBrowserTasks
{
    explicit StopBrowserTasks(int stopAt_) : stopAt(stopAt_), saved(g_browserProgress)
    {
        g_browserProgress = [this](wxWindow*, const wxString&, const wxString&) -> TaskProgress {
            return [this](int, int) { return reports++ < stopAt; };
        };
    }
    ~StopBrowserTasks() { g_browserProgress = saved; }
    int stopAt;
    int reports = 0;
    BrowserProgressMaker saved;
};

}  // namespace browsertest
