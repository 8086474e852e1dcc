#include "platform/scratch_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/files.h"

namespace fs = std::filesystem;

namespace platform {

namespace {

// The scratch directory in use, for the signal handler (empty when none). Its files lie in
// it directly: the handler removes them and it with system calls alone.
char scratch_in_use[4096] = "";

void remove_scratch_and_end(int sig) {
    if (scratch_in_use[0] != '\0') {
        const int dir = ::open(scratch_in_use, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            alignas(dirent64) char buf[4096];
            for (;;) {
                const ssize_t n = ::getdents64(dir, buf, sizeof buf);
                if (n <= 0) break;
                for (ssize_t at = 0; at < n;) {
                    const auto* e = reinterpret_cast<const dirent64*>(buf + at);
                    const char* name = e->d_name;
                    if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) ::unlinkat(dir, name, 0);
                    at += e->d_reclen;
                }
            }
            ::close(dir);
        }
        ::rmdir(scratch_in_use);
    }
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

}  // namespace

void remove_scratch_directory_on_signals() {
    struct sigaction a {};
    a.sa_handler = remove_scratch_and_end;
    sigemptyset(&a.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&a.sa_mask, sig);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(sig, &a, nullptr);
}

ScratchDirectory::ScratchDirectory() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qvz-batch-XXXXXX";
    // A signal waits until the directory made is named for the handler.
    sigset_t block, old;
    sigemptyset(&block);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&block, sig);
    ::sigprocmask(SIG_BLOCK, &block, &old);
    const int saved_errno = errno;
    if (::mkdtemp(pattern.data())) path_ = absolute_path(pattern);
    const int made_errno = errno;
    if (!path_.empty() && scratch_in_use[0] == '\0' && path_.size() < sizeof scratch_in_use) {
        std::memcpy(scratch_in_use, path_.c_str(), path_.size() + 1);
        named_for_signals_ = true;
    }
    ::sigprocmask(SIG_SETMASK, &old, nullptr);
    errno = path_.empty() ? made_errno : saved_errno;
    mark_throwaway_directory(path_);
}

ScratchDirectory::~ScratchDirectory() {
    leave();
    if (path_.empty()) return;
    unmark_throwaway_directory(path_);
    // A signal waits until the directory is gone: one that came half-way through would end
    // the process with half of it left.
    sigset_t block, old;
    sigemptyset(&block);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&block, sig);
    ::sigprocmask(SIG_BLOCK, &block, &old);
    std::error_code ec;
    fs::remove_all(path_, ec);
    if (named_for_signals_) scratch_in_use[0] = '\0';
    ::sigprocmask(SIG_SETMASK, &old, nullptr);
}

bool ScratchDirectory::enter() {
    if (path_.empty()) return false;
    std::error_code ec;
    old_ = fs::current_path(ec).string();
    if (ec) return false;
    fs::current_path(path_, ec);
    entered_ = !ec;
    if (ec) errno = ec.value();
    return entered_;
}

void ScratchDirectory::leave() {
    if (!entered_) return;
    std::error_code ec;
    fs::current_path(old_, ec);
    entered_ = false;
}

bool ScratchDirectory::copy_in(const std::string& from, const std::string& name) {
    if (!copy_file(from, path_ + "/" + name)) return false;
    std::error_code ec;
    const auto when = fs::last_write_time(from, ec);
    if (!ec) fs::last_write_time(path_ + "/" + name, when, ec);
    return true;
}

bool ScratchDirectory::clear() {
    if (path_.empty()) return false;
    std::error_code ec;
    for (fs::directory_iterator it(path_, ec), end; !ec && it != end; it.increment(ec))
        fs::remove_all(it->path(), ec);
    if (ec) errno = ec.value();
    return !ec;
}

namespace {
struct SharedScratch {
    std::unique_ptr<ScratchDirectory> dir;
    pid_t owner = 0;
};
SharedScratch& shared() {
    static SharedScratch s;
    return s;
}
// One inherited from the parent of a worker process is the parent's: left alone, and no
// longer the one a signal removes.
void drop_inherited(SharedScratch& s) {
    if (!s.dir || s.owner == ::getpid()) return;
    (void)s.dir.release();
    scratch_in_use[0] = '\0';
}
}  // namespace

ScratchDirectory& shared_scratch_directory() {
    SharedScratch& s = shared();
    drop_inherited(s);
    if (!s.dir || !s.dir->ok()) {
        s.dir = std::make_unique<ScratchDirectory>();
        s.owner = ::getpid();
    }
    return *s.dir;
}

void release_shared_scratch_directory() {
    SharedScratch& s = shared();
    drop_inherited(s);
    s.dir.reset();
}

bool make_directories(const std::string& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec) errno = ec.value();
    return !ec;
}

std::string absolute_path(const std::string& path) {
    std::error_code ec;
    const fs::path p = fs::absolute(path, ec);
    return ec ? path : p.lexically_normal().string();
}

}  // namespace platform
