#include "app/MyApp.h"

#include <wx/frame.h>

#include "imaging/FilmLut.h"
#include "imaging/ImageFile.h"

bool MyApp::OnInit()
{
    InitImageLibrary();
    LoadFilmLut();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Tessaro", wxDefaultPosition, wxSize(800, 600));
    frame->Show();
    return true;
}
