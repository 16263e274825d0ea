// A system that will not start more threads, for the loops that spread their work over the cores.
#pragma once

#include <cerrno>
#include <system_error>

#include "platform/ParallelRows.h"

// While it lives, ParallelForEach's workers from number `first` on are refused as std::thread refuses a thread
// the system will not give.
class RefusedWorkers
{
public:
    explicit RefusedWorkers(int first)
    {
        g_beforeWorkerStart = [first](int worker) {
            if (worker >= first)
                throw std::system_error(EAGAIN, std::generic_category(), "no thread to be had");
        };
    }
    ~RefusedWorkers() { g_beforeWorkerStart = nullptr; }
    RefusedWorkers(const RefusedWorkers&) = delete;
    RefusedWorkers& operator=(const RefusedWorkers&) = delete;
};
