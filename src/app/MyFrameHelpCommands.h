// The Help menu's About box and its two web pages.
#pragma once

#include <wx/string.h>

#include "platform/WebLauncher.h"

class MyFrame;

// The project's own pages: the forum about high-dynamic-range lighting sets, and the page offering updates.
inline constexpr const char* kForumAddress = "https://forum.example.org/tessaro";
inline constexpr const char* kUpdatesAddress = "https://tessaro.example.org/updates";

// Makes the window's About, forum and updates commands work. The About box lives above the window's own room,
// so the program binds these when it builds the window.
void BindHelpCommands(MyFrame& frame);
