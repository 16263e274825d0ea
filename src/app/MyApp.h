// The application object.
#pragma once

#include <wx/app.h>

class MyFrame;

class MyApp : public wxApp
{
public:
    bool OnInit() override;
};

wxDECLARE_APP(MyApp);

// The program's start: image library, skin and the main window with an empty set, shown. Returns the window.
MyFrame* StartEditor();
