// Opening web pages and local pages in the system's default web browser, replaceable so that tests launch
// nothing.
#pragma once

#include <functional>

#include <wx/string.h>

// Opens a web page (an address or a file:// URL) in the system's default browser; tests put their own here.
using BrowserLauncher = std::function<void(const wxString& address)>;
extern BrowserLauncher g_launchBrowser;
