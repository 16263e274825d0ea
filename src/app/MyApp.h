// The application object.
#pragma once

#include <wx/app.h>

class MyApp : public wxApp
{
public:
    // Starts the editor; always true, so the event loop runs.
    bool OnInit() override;
};

wxDECLARE_APP(MyApp);
