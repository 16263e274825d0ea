// A long task's progress window that shows only once the task has lasted a moment, so that quick tasks flash
// nothing on screen; and the one way long work runs away from the window's thread while that window answers.
#pragma once

#include <atomic>
#include <exception>
#include <functional>

#include <wx/string.h>

#include "imaging/Progress.h"

class wxWindow;

// Told how far the task has come (done of total; a total of 0 when that cannot be told), it answers false once
// the user asked to stop.
using TaskProgress = std::function<bool(int done, int total)>;

// A progress window titled `title` saying `message`, with Cancel, made on the first report after 300 ms. It stays
// below its end, since reaching that would close it before the last piece of work is done; it goes when the last
// copy of the callback does.
TaskProgress DelayedProgressWindow(wxWindow* parent, const wxString& title, const wxString& message);

// What work on another thread shares with the window's thread: the user's wish to stop, and how far the work has
// come in percent (below 0 while nobody can tell).
struct WorkWatch
{
    std::atomic<bool> stop{false};
    std::atomic<double> percent{-1.0};
};

// The work's end as the window's thread sees it. `error` holds what the work (or the progress window) threw, or
// the refusal of a thread; the work's own results are valid only when `finished`.
struct WorkEnd
{
    bool finished = false;
    bool stopped = false;
    std::exception_ptr error;
};

// Runs work(watch) on a thread of its own while this thread keeps `progress` going (every 20 ms, with the
// percentage when the work tells one), so that the windows repaint and Cancel is heard; Cancel sets watch.stop,
// which the work reads where it can stop, and its result then goes unused. The progress goes on until the thread
// has ended, Cancel or not, so the windows keep repainting while the work comes to its stop.
WorkEnd RunOffWindowThread(const std::function<void(WorkWatch& watch)>& work, const TaskProgress& progress);

// The words of an error an exception_ptr holds (its what(), as UTF-8 or else as bytes).
wxString TextOfError(const std::exception_ptr& error);

// An image operation's progress as seen from its own thread: percentages go to the watch, and a report after the
// user asked to stop throws WorkStopped, which ends the operation there with everything it made freed.
struct WorkStopped
{
};
class WatchProgress : public ProgressSink
{
public:
    explicit WatchProgress(WorkWatch& watch) : m_watch(watch) {}
    void Begin() override;
    void Progress(double percent) override;
    void End() override;
    bool Stopping() const override { return m_watch.stop; }

private:
    WorkWatch& m_watch;
};
