// Work run in a child process up to a point where it stops and waits, so that a test can look at what it left on
// disk there and kill it there, as a crash or kill -9 would.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

class StoppedProcess
{
public:
    using Stop = std::function<void()>;

    // Runs `work` in a child process; returns once the work called its Stop, or ended without.
    explicit StoppedProcess(const std::function<void(const Stop& stop)>& work)
    {
        if (::pipe(m_ready) != 0 || ::pipe(m_hold) != 0)
            return;
        m_child = ::fork();
        if (m_child == 0)
        {
            work([this] {
                char byte = 'r';
                [[maybe_unused]] const ssize_t told = ::write(m_ready[1], &byte, 1);
                [[maybe_unused]] const ssize_t held = ::read(m_hold[0], &byte, 1);  // until killed
            });
            ::_exit(0);
        }
        ::close(m_ready[1]);
        ::close(m_hold[0]);
        char byte = 0;
        [[maybe_unused]] const ssize_t got = ::read(m_ready[0], &byte, 1);
    }
    ~StoppedProcess()
    {
        Kill();
        ::close(m_ready[0]);
        ::close(m_hold[1]);
    }
    StoppedProcess(const StoppedProcess&) = delete;
    StoppedProcess& operator=(const StoppedProcess&) = delete;

    bool Started() const { return m_child > 0; }

    // Kills the child with SIGKILL and waits for it; true when it ended so.
    bool Kill()
    {
        if (m_child <= 0)
            return false;
        ::kill(m_child, SIGKILL);
        int status = 0;
        const bool reaped = ::waitpid(m_child, &status, 0) == m_child;
        m_child = -1;
        return reaped && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

private:
    int m_ready[2] = {-1, -1};
    int m_hold[2] = {-1, -1};
    pid_t m_child = -1;
};
