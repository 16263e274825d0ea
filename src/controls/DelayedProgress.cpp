#include "controls/DelayedProgress.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>

#include <wx/progdlg.h>
#include <wx/time.h>

#include "controls/PausedWindows.h"

namespace {

// A task shorter than this shows no progress window at all.
constexpr long kProgressAfterMs = 300;

}  // namespace

TaskProgress DelayedProgressWindow(wxWindow* parent, const wxString& title, const wxString& message)
{
    struct Shown
    {
        wxLongLong started = wxGetLocalTimeMillis();
        // Made with the window, which disables the others, and gone after it.
        std::optional<KeyboardComesBack> keyboard;
        std::unique_ptr<wxProgressDialog> dialog;
    };
    // Shared by the copies of the callback.
    auto shown = std::make_shared<Shown>();
    return [shown, parent, title, message](int done, int total) {
        if (!shown->dialog && wxGetLocalTimeMillis() - shown->started > kProgressAfterMs)
        {
            shown->keyboard.emplace();
            shown->dialog = std::make_unique<wxProgressDialog>(
                title, message, std::max(total, 1), parent,
                wxPD_APP_MODAL | wxPD_CAN_ABORT | wxPD_AUTO_HIDE | wxPD_ELAPSED_TIME | wxPD_REMAINING_TIME);
        }
        if (!shown->dialog)
            return true;
        // A total of 0: how far the task is cannot be told, only that it goes on.
        if (total <= 0)
            return shown->dialog->Pulse();
        return shown->dialog->Update(std::clamp(done, 0, std::max(total - 1, 0)));
    };
}

WorkEnd RunOffWindowThread(const std::function<void(WorkWatch& watch)>& work, const TaskProgress& progress)
{
    WorkEnd end;
    WorkWatch watch;
    std::promise<std::exception_ptr> thrown;
    std::future<std::exception_ptr> ended = thrown.get_future();
    std::thread worker;
    try
    {
        // The thread's error is taken back here: one that left the thread would end the program.
        worker = std::thread([&] {
            try
            {
                work(watch);
                thrown.set_value(nullptr);
            }
            catch (...)
            {
                thrown.set_value(std::current_exception());
            }
        });
    }
    catch (const std::system_error&)
    {
        end.error = std::current_exception();  // no thread to be had
        return end;
    }
    // An error of the progress window stops the work too. It is told once the thread has ended: the thread works
    // on its caller's variables, and one left joinable would end the program.
    std::exception_ptr progressError;
    do
    {
        if (progressError || !progress)
            continue;
        try
        {
            const double percent = watch.percent;
            const bool goOn = percent < 0.0 ? progress(0, 0) : progress(static_cast<int>(percent), 100);
            if (!goOn)
                watch.stop = true;
        }
        catch (...)
        {
            progressError = std::current_exception();
            watch.stop = true;
        }
    } while (ended.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready);
    worker.join();
    std::exception_ptr workError = ended.get();
    end.stopped = watch.stop;
    if (progressError)
        end.error = progressError;
    else if (workError)
    {
        // A work that stopped because it was asked to has nothing to tell.
        try
        {
            std::rethrow_exception(workError);
        }
        catch (const WorkStopped&)
        {
        }
        catch (...)
        {
            end.error = workError;
        }
    }
    end.finished = !end.stopped && !end.error;
    return end;
}

wxString TextOfError(const std::exception_ptr& error)
{
    try
    {
        if (error)
            std::rethrow_exception(error);
    }
    catch (const std::exception& caught)
    {
        const wxString text = wxString::FromUTF8(caught.what());
        return text.empty() ? wxString::From8BitData(caught.what()) : text;
    }
    catch (...)
    {
    }
    return "an error of unknown kind";
}

void WatchProgress::Begin()
{
    Progress(0.0);
}

void WatchProgress::Progress(double percent)
{
    m_watch.percent = percent;
    if (m_watch.stop)
        throw WorkStopped();
}

void WatchProgress::End()
{
    m_watch.percent = 100.0;
}
