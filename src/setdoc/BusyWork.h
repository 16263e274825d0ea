// Long work on the window's thread (opening, saving, making the preview, loading an image): the busy cursor
// shows while it runs, and what the user typed or clicked meanwhile is dropped when it ends rather than delivered
// afterwards to a window that has changed under it.
#pragma once

#include <memory>

#include "controls/PausedWindows.h"

class wxBusyCursor;

class BusyWork
{
public:
    BusyWork();
    ~BusyWork();
    BusyWork(const BusyWork&) = delete;
    BusyWork& operator=(const BusyWork&) = delete;

private:
    // A progress window the work shows disables the windows while it is up; the keyboard comes back after it.
    KeyboardComesBack m_keyboard;
    std::unique_ptr<wxBusyCursor> m_cursor;
};
