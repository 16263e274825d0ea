#include "app/StartUp.h"

#include <wx/image.h>
#include <wx/intl.h>
#include <wx/log.h>

#include "app/CommandLine.h"
#include "app/MyFrameHelpCommands.h"
#include "app/MyFrameSettingsCommands.h"
#include "document/SetFileLines.h"
#include "settings/Settings.h"
#include "skin/Skin.h"
#include "browser/BrowseResult.h"
#include "controls/ApplySwitchButton.h"
#include "imaging/FilmLut.h"
#include "imaging/ImageFile.h"
#include "lights/MyBigFrame.h"
#include "lights/MyLightCanvas.h"
#include "platform/Paths.h"
#include "platform/SafeFile.h"
#include "platform/Saturate.h"
#include "setdoc/MyFrame.h"

void ResetEditorForStart(MyFrame& frame)
{
    frame.m_currentMap = MAP_ICON;
    frame.m_bigPreview->m_shownMap = MAP_ICON;
    for (wxBitmap* thumb :
         {&frame.m_iconThumb, &frame.m_bgThumb, &frame.m_envThumb, &frame.m_refThumb, &frame.m_platesThumb})
        *thumb = MyFrame::BlankPageThumbnail();
    frame.m_previewBitmap = wxBitmap(500, 250, 24);
    frame.m_sunSwatch = wxBitmap(15, 15, 24);
    frame.m_sunOnOffSwitch->SetLit(false);
    frame.m_sunOn = 0;
    frame.m_scratchComment.clear();
    frame.m_sunU = 0.0f;
    frame.m_sunV = 0.0f;
    frame.m_sunMulti = SaturateToFloat(AppSettings.kinds[IMAGE_KIND_ICON].SunMax);
    frame.m_sunColour = ColourTriple{};
    frame.m_placingMode = 0;
    frame.m_lightCanvas->m_placingOn = 0;

    ClearHeaderFields(frame.m_header);
    ClearMapFields(frame.m_background, 2.2);
    ClearMapFields(frame.m_environment, 1.0);
    ClearMapFields(frame.m_reflection, 1.0);
}

MyFrame* StartTessaro(const StartUpOptions& options)
{
    if (options.diagnostics == DiagnosticsPolicy::Product)
    {
        wxSetAssertHandler(nullptr);
        wxLog::SetLogLevel(wxLOG_Info);
        // The log carries the image libraries' own words for whoever started the program from a terminal; the
        // user is told of a failure once, by the window that met it, not by a second box from the log.
        delete wxLog::SetActiveTarget(new wxLogStderr);
    }
    IgnoreFileSizeLimitSignal();
    InitImageLibrary();
    // Numbers in files are read in the C locale anyway; this keeps the toolkit's own texts in English while the
    // settings, a set from the command line and the start-up dialogs are handled.
    wxLocale locale;
    locale.Init(wxLANGUAGE_ENGLISH_US, wxLOCALE_LOAD_DEFAULT);
    CollectionIndex = 0;
    SetSkinColourDefaults(g_skinColours);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    const wxString programFolder = ProgramFolder();
    ChooseSettingsFolder(programFolder, options.isFolderWritable ? options.isFolderWritable : IsFolderWritable);
    LoadSkinBitmaps();

    auto* frame = new MyFrame("Tessaro");
    BindSettingsCommands(*frame);
    BindHelpCommands(*frame);
    if (options.tellUser)
        frame->m_tellUser = options.tellUser;
    SetSettingsDefaults();
    LoadFilmLut();
    frame->m_askOnQuit = 1;
    if (options.loadSettings)
        options.loadSettings(*frame);
    else
        LoadConfig(*frame);

    frame->ApplySkinColours();
    frame->SetBackgroundColour(g_skinColours.Cbg);
    frame->SetForegroundColour(g_skinColours.Cfg);
    ResetEditorForStart(*frame);
    frame->RefreshPanel();

    const CommandLinePlan plan = PlanCommandLine(options.arguments, AppSettings.Bstart, ProblemOfSetPath);
    AppSettings.Bstart = plan.bstart;
    for (const CommandLineAction& action : plan.actions)
    {
        if (action.step == CommandLineStep::ReadSet)
        {
            const bool read = options.readSet ? options.readSet(*frame, action.path, action.folder)
                                              : frame->ReadSetFile(action.path, action.folder);
            // Only a set that was read is the one Save writes to.
            if (read)
            {
                frame->m_hasSetPath = 1;
                frame->m_setPath = action.path;
                frame->m_setFolder = action.folder;
            }
        }
        else if (action.step == CommandLineStep::Refuse)
            frame->TellUser(SetFileRefusal(action.path, action.problem));
        else
        {
            frame->Show();
            if (options.createSet)
                options.createSet(*frame, action.path);
            else
                frame->NewSetFromHdrFile(action.path);
        }
    }

    // The frame paints its whole surface itself; the toolkit must not erase it first.
    frame->SetBackgroundStyle(wxBG_STYLE_PAINT);
    frame->SetBackgroundColour(g_skinColours.Cbg);
    if (BrowserAtStart(plan))
    {
        const auto browse = [&] { return options.runBrowser ? options.runBrowser(*frame) : frame->RunBrowser(); };
        while (browse() == BROWSE_REOPEN)
        {
        }
    }
    frame->Refresh();
    frame->Show();
    if (frame->m_hasSetPath)
        frame->FocusFirstField();
    else
        frame->FocusNoField();
    return frame;
}
