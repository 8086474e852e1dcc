#include "platform/workers.h"

#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <vector>

#include "platform/scratch_dir.h"

namespace platform {
namespace {

bool write_all(int fd, const void* data, std::size_t n) {
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

bool read_all(int fd, void* data, std::size_t n) {
    char* p = static_cast<char*>(data);
    while (n > 0) {
        const ssize_t r = ::read(fd, p, n);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        p += r;
        n -= static_cast<std::size_t>(r);
    }
    return true;
}

// One child: reads task numbers from its own pipe, answers each on its result pipe with
// the task, the status and the message.
[[noreturn]] void child_loop(int tasks_fd, int results_fd, const WorkFn& work) {
    std::uint64_t task = 0;
    while (read_all(tasks_fd, &task, sizeof task)) {
        WorkResult r;
        try {
            r = work(static_cast<std::size_t>(task));
        } catch (const std::exception& e) {
            r = {-1, e.what()};
        }
        const std::int32_t status = r.status;
        const std::uint32_t length = static_cast<std::uint32_t>(r.message.size());
        if (!write_all(results_fd, &task, sizeof task) || !write_all(results_fd, &status, sizeof status) ||
            !write_all(results_fd, &length, sizeof length) || !write_all(results_fd, r.message.data(), length))
            break;
    }
    release_shared_scratch_directory();
    ::_exit(0);
}

struct Child {
    pid_t pid = -1;
    int tasks = -1, results = -1;
    bool busy = false;
    std::size_t task = 0;
};

}  // namespace

void keep_freed_memory() {
    // Blocks up to 32 MB come from the heap (a 640 x 480 page and its copies among them),
    // and the heap keeps up to 256 MB of freed memory at its top.
    ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
    ::mallopt(M_TRIM_THRESHOLD, 256 << 20);
}

bool is_terminal(int fd) { return ::isatty(fd) == 1; }

bool run_in_workers(std::size_t count, int workers, const WorkFn& work, const DoneFn& done) {
    if (workers <= 1 || count <= 1) {
        for (std::size_t i = 0; i < count; ++i) done(i, work(i));
        return true;
    }
    if (static_cast<std::size_t>(workers) > count) workers = static_cast<int>(count);
    // A child that has gone away must not end the parent with SIGPIPE.
    struct sigaction ignore {}, old {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &old);

    std::vector<Child> children(static_cast<std::size_t>(workers));
    bool started = true;
    for (Child& c : children) {
        int t[2], r[2];
        if (::pipe(t) != 0) { started = false; break; }
        if (::pipe(r) != 0) { ::close(t[0]); ::close(t[1]); started = false; break; }
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid < 0) {
            for (int fd : {t[0], t[1], r[0], r[1]}) ::close(fd);
            started = false;
            break;
        }
        if (pid == 0) {
            ::close(t[1]);
            ::close(r[0]);
            for (const Child& other : children)
                if (other.pid > 0) {
                    ::close(other.tasks);
                    ::close(other.results);
                }
            child_loop(t[0], r[1], work);
        }
        ::close(t[0]);
        ::close(r[1]);
        c = Child{pid, t[1], r[0], false, 0};
    }

    std::size_t next = 0, finished = 0;
    auto give = [&](Child& c) {
        if (next >= count || c.pid < 0) return;
        const std::uint64_t task = next;
        if (write_all(c.tasks, &task, sizeof task)) {
            c.busy = true;
            c.task = next++;
        }
    };
    auto retire = [&](Child& c) {
        ::close(c.tasks);
        ::close(c.results);
        int status = 0;
        ::waitpid(c.pid, &status, 0);
        if (c.busy) {
            done(c.task, {-1, "the worker ended before the task was done"});
            ++finished;
        }
        c.pid = -1;
        c.busy = false;
    };
    if (started)
        for (Child& c : children) give(c);
    while (started && finished < count) {
        std::vector<pollfd> fds;
        std::vector<Child*> owners;
        for (Child& c : children)
            if (c.pid > 0 && c.busy) {
                fds.push_back({c.results, POLLIN, 0});
                owners.push_back(&c);
            }
        if (fds.empty()) break;  // every child is gone
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            Child& c = *owners[i];
            std::uint64_t task = 0;
            std::int32_t status = 0;
            std::uint32_t length = 0;
            std::string message;
            bool ok = read_all(c.results, &task, sizeof task) && read_all(c.results, &status, sizeof status) &&
                      read_all(c.results, &length, sizeof length) && length <= (1u << 20);
            if (ok) {
                message.resize(length);
                ok = read_all(c.results, message.data(), length);
            }
            if (!ok) {
                retire(c);
                continue;
            }
            c.busy = false;
            ++finished;
            done(static_cast<std::size_t>(task), {status, message});
            give(c);
        }
    }
    for (Child& c : children)
        if (c.pid > 0) retire(c);
    // Tasks no child could take (every child gone) are reported as not done.
    for (; next < count; ++next) done(next, {-1, "no worker was left to do the task"});
    ::sigaction(SIGPIPE, &old, nullptr);
    return started;
}

}  // namespace platform
