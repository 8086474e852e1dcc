// Work spread over processes: the tasks 0 .. count-1 run in `workers` child processes of
// their own (each with its own program-wide state: graphics device, current directory,
// records), the next task going to the first child that is free. Each result comes back to
// the parent, which hands it to `done` as it arrives (in the order tasks finish). With one
// worker the tasks run in this process, in order.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace platform {

struct WorkResult {
    int status = 0;        // the task's own code (0 success)
    std::string message;   // what to tell the user about it (may be empty)
};

using WorkFn = std::function<WorkResult(std::size_t task)>;
using DoneFn = std::function<void(std::size_t task, const WorkResult& result)>;

// False when the children could not be started (errno tells why); the tasks then did not
// run. A child that dies before it reports gives its task status -1 and a message.
bool run_in_workers(std::size_t count, int workers, const WorkFn& work, const DoneFn& done);

// Keeps the memory freed by one piece of work for the next instead of handing it back to
// the system at once: a chart's page and its copies are a few hundred kilobytes each, which
// would otherwise be mapped and zeroed anew for every file. For a program that runs many
// short tasks (qvz-batch); call it once at the start.
void keep_freed_memory();

// Whether a descriptor is a terminal (for progress output).
bool is_terminal(int fd);

}  // namespace platform
