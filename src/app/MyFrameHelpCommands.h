// The Help menu's About box and its two web pages.
#pragma once

#include <functional>

#include <wx/string.h>

// The project's own pages: the forum about high-dynamic-range lighting sets, and the page offering updates.
inline constexpr const char* kForumAddress = "https://forum.example.org/tessaro";
inline constexpr const char* kUpdatesAddress = "https://tessaro.example.org/updates";

// Opens a web page in the system's default browser; tests put their own here so that nothing is launched.
using BrowserLauncher = std::function<void(const wxString& address)>;
extern BrowserLauncher g_launchBrowser;
