/*
 * Creates, reads, writes and deletes temporary files, and keeps a process-wide table of their
 * names as a second way to delete them. An object owns a name, a descriptor and a table slot;
 * moving it hands over all three, and the slot keeps its entry. Creating a file enters its name in
 * the table, and removing it frees the slot. Whatever is still in the table at normal exit is
 * unlinked by a handler that the first creation registers.
 */
#include "platform/tempfile.h"

#include "platform/files.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace platform {
namespace {

// Names of live temporary files in fixed storage, so that a signal handler can remove them
// without allocating. A file whose name does not fit a slot (or when every slot is taken)
// is still removed by its owner; only the last-resort cleanup misses it.
constexpr int slot_count = 128;
constexpr std::size_t slot_bytes = 512;
char g_names[slot_count][slot_bytes];
std::atomic<bool> g_used[slot_count];

int register_name(const std::string& name) {
    // The terminating zero needs a byte too, so the longest name that fits has 511 characters.
    if (name.size() >= slot_bytes) return -1;
    for (int i = 0; i < slot_count; ++i) {
        bool expected = false;
        // The exchange claims the slot atomically, so two threads cannot both take it; the plain
        // load before it just skips slots in use.
        if (!g_used[i].load() && g_used[i].compare_exchange_strong(expected, true)) {
            std::memcpy(g_names[i], name.c_str(), name.size() + 1);
            return i;
        }
    }
    return -1;
}

void unregister(int slot) {
    if (slot >= 0) g_used[slot].store(false);
}

void register_exit_handler() {
    static bool done = false;
    if (done) return;
    done = true;
    std::atexit([] { remove_all_temp_files(); });
}

}  // namespace

std::string temp_directory() {
    const char* dir = std::getenv("TMPDIR");
    if (dir && *dir) return dir;
    return "/tmp";
}

TempFile::TempFile(TempFile&& other) noexcept
    : name_(std::move(other.name_)), fd_(other.fd_), slot_(other.slot_) {
    // A moved-from string may still hold text; without the clear, the destructor of the source
    // would unlink the file that now belongs to this object.
    other.name_.clear();
    other.fd_ = -1;
    other.slot_ = -1;
}

TempFile& TempFile::operator=(TempFile&& other) noexcept {
    if (this != &other) {
        remove();
        name_ = std::move(other.name_);
        fd_ = other.fd_;
        slot_ = other.slot_;
        other.name_.clear();
        other.fd_ = -1;
        other.slot_ = -1;
    }
    return *this;
}

TempFile::~TempFile() { remove(); }

bool TempFile::create(const char* prefix) {
    // An object that already holds a file deletes it first, even if making the new one then fails.
    remove();
    register_exit_handler();
    std::string tmpl = temp_directory();
    if (tmpl.back() != '/') tmpl += '/';
    // ".qvz-<pid>-": the pattern by which a later run knows the file as a killed run's own.
    tmpl += ".qvz-" + std::to_string(::getpid()) + "-";
    tmpl += prefix;
    tmpl += "XXXXXX";
    // mkstemp replaces the six X characters in place, so the real name is known only after it
    // succeeds.
    int fd = ::mkstemp(tmpl.data());
    if (fd < 0) return false;
    name_ = tmpl;
    fd_ = fd;
    slot_ = register_name(name_);
    return true;
}

bool TempFile::write_at(long offset, const void* data, std::size_t n) {
    if (const FileFault f = simulated_file_fault(); f == FileFault::full_disk || f == FileFault::io_error) {
        errno = f == FileFault::full_disk ? ENOSPC : EIO;
        return false;
    }
    const char* p = static_cast<const char*>(data);
    std::size_t done = 0;
    // pwrite may take fewer bytes than asked: if 4 of 10 are written, the next turn writes 6 at
    // offset + 4.
    while (done < n) {
        ssize_t w = ::pwrite(fd_, p + done, n - done, static_cast<off_t>(offset + done));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        done += static_cast<std::size_t>(w);
    }
    return true;
}

long TempFile::read_at(long offset, void* buf, std::size_t n) const {
    if (simulated_file_fault() == FileFault::io_error) {
        errno = EIO;
        return -1;
    }
    if (simulated_file_fault() == FileFault::short_read) n /= 2;  // the file ends early
    char* p = static_cast<char*>(buf);
    std::size_t done = 0;
    while (done < n) {
        ssize_t r = ::pread(fd_, p + done, n - done, static_cast<off_t>(offset + done));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return -1;
        // At the end of the file the count so far is returned, which may be less than n.
        if (r == 0) break;
        done += static_cast<std::size_t>(r);
    }
    return static_cast<long>(done);
}

void TempFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void TempFile::remove() {
    close();
    // Unlinked before the slot is released, so the table lists the name for as long as the file
    // exists.
    if (!name_.empty()) ::unlink(name_.c_str());
    unregister(slot_);
    name_.clear();
    slot_ = -1;
}

void remove_all_temp_files() noexcept {
    for (int i = 0; i < slot_count; ++i) {
        if (g_used[i].load()) {
            ::unlink(g_names[i]);
            g_used[i].store(false);
        }
    }
}

int live_temp_files() {
    int n = 0;
    for (int i = 0; i < slot_count; ++i)
        if (g_used[i].load() && ::access(g_names[i], F_OK) == 0) ++n;
    return n;
}

}  // namespace platform
