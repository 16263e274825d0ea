// Running a piece of a test as a user without privileges: root reads every file whatever its mode, so a refusal
// for want of permission shows only for another user.
#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <string>

// What `work` returns, computed in a child process that runs as the user "nobody" when the test runs as root
// (as itself otherwise). The child does nothing else and ends after at most twenty seconds. "no child: ..." when
// it could not run so.
inline std::string AsUnprivilegedUser(const std::function<std::string()>& work)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return "no child: no pipe";
    const pid_t child = ::fork();
    if (child < 0)
    {
        ::close(channel[0]);
        ::close(channel[1]);
        return "no child: no fork";
    }
    if (child == 0)
    {
        ::close(channel[0]);
        ::alarm(20);
        std::string answer;
        constexpr uid_t kNobody = 65534;
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
             ::setresuid(kNobody, kNobody, kNobody) != 0))
            answer = "no child: the user could not be changed";
        else
            answer = work();
        for (size_t at = 0; at < answer.size();)
        {
            const ssize_t written = ::write(channel[1], answer.data() + at, answer.size() - at);
            if (written <= 0)
                break;
            at += static_cast<size_t>(written);
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string answer;
    char buffer[512];
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) != 0;)
    {
        if (got < 0)
            break;
        answer.append(buffer, static_cast<size_t>(got));
    }
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status))
        return "no child: it ended on signal " + std::to_string(WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    return answer;
}
