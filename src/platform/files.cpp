#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

FileFault g_fault = FileFault::none;

// One read as the layer does it: the test faults first, then the system's read.
// `delivered` is what this file has given so far and `expected` what it should give in
// all; a short-read fault ends the file halfway.
ssize_t layer_read(int fd, void* buf, std::size_t n, std::uint64_t delivered, std::uint64_t expected) {
    if (g_fault == FileFault::io_error) {
        errno = EIO;
        return -1;
    }
    if (g_fault == FileFault::short_read) {
        const std::uint64_t half = expected / 2;
        if (delivered >= half) return 0;
        n = static_cast<std::size_t>(std::min<std::uint64_t>(n, half - delivered));
    }
    for (;;) {
        ssize_t got = ::read(fd, buf, n);
        if (got < 0 && errno == EINTR) continue;
        return got;
    }
}

// Writes all n bytes; a write that stores nothing is an error, as is any fault of the hooks.
bool layer_write_all(int fd, const void* data, std::size_t n) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    while (n > 0) {
        if (g_fault == FileFault::full_disk || g_fault == FileFault::io_error) {
            errno = g_fault == FileFault::full_disk ? ENOSPC : EIO;
            return false;
        }
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w < 0) return false;
        if (w == 0) {
            errno = EIO;
            return false;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

bool layer_fsync(int fd) {
    if (g_fault == FileFault::io_error) {
        errno = EIO;
        return false;
    }
    return ::fsync(fd) == 0;
}

// Opens a regular file for reading; -1 (errno set, ENOENT for a missing file, EINVAL for
// anything not a regular file) otherwise. Without O_NONBLOCK, opening a named pipe would
// wait for a writer, for ever.
int open_regular_for_reading(const std::string& path, struct stat& st) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return -1;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        errno = err;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

ReadError open_error() {
    return errno == ENOENT || errno == ENOTDIR ? ReadError::missing
           : errno == EINVAL || errno == EISDIR ? ReadError::not_a_file
                                                : ReadError::unreadable;
}

std::string directory_of(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// What the safe writer may replace: nothing at all, or a regular file (not a link to one).
bool replaceable(const std::string& path, struct stat& st, bool& exists) {
    exists = false;
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return true;
        return false;
    }
    exists = true;
    if (S_ISLNK(st.st_mode)) errno = ELOOP;
    else if (S_ISDIR(st.st_mode)) errno = EISDIR;
    else if (!S_ISREG(st.st_mode)) errno = EINVAL;
    else return true;
    return false;
}

mode_t new_file_mode() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

std::string temp_template(const std::string& dir) {
    return dir + "/.qvz-" + std::to_string(::getpid()) + "-XXXXXX";
}

// A fresh temporary file beside path, opened for writing; -1 when none can be made.
int make_temp_beside(const std::string& path, std::string& name) {
    name = temp_template(directory_of(path));
    return ::mkostemp(name.data(), O_CLOEXEC);
}

// The throwaway directories (absolute paths, without a slash at the end). Never destroyed:
// a scratch directory that lives to the program's exit unmarks itself after the statics.
std::vector<std::string>& throwaway_dirs() {
    static auto* dirs = new std::vector<std::string>;
    return *dirs;
}

// Whether path lies in a throwaway directory (a relative path counts from the current one).
bool in_throwaway_directory(const std::string& path) {
    if (throwaway_dirs().empty()) return false;
    std::string dir = directory_of(path);
    if (dir.empty() || dir[0] != '/') {
        char cwd[4096];
        if (!::getcwd(cwd, sizeof cwd)) return false;
        dir = dir == "." ? std::string(cwd) : std::string(cwd) + "/" + dir;
    }
    for (const std::string& t : throwaway_dirs())
        if (dir == t || (dir.size() > t.size() && dir.compare(0, t.size(), t) == 0 && dir[t.size()] == '/'))
            return true;
    return false;
}

enum class Sync { durable, output };

// Finishes a temporary file: permission bits, sync, close, rename over path, sync of the
// directory. On failure the temporary file is removed and errno tells why.
// With replace false the temporary file is linked under path instead, which fails (EEXIST)
// when the name is taken, and then unlinked. The syncs are left out for an output file and
// for a file in a throwaway directory.
bool commit_temp(int fd, const std::string& tmp, const std::string& path, mode_t mode, bool ok,
                 bool replace = true, Sync sync = Sync::durable) {
    int saved = errno;
    const bool synced = sync == Sync::durable && !in_throwaway_directory(path);
    if (ok && ::fchmod(fd, mode & 0777) != 0) ok = false, saved = errno;
    if (ok && synced && !layer_fsync(fd)) ok = false, saved = errno;
    if (::close(fd) != 0 && ok) ok = false, saved = errno;
    if (ok && replace && ::rename(tmp.c_str(), path.c_str()) != 0) ok = false, saved = errno;
    if (ok && !replace) {
        if (::link(tmp.c_str(), path.c_str()) != 0) ok = false, saved = errno;
        ::unlink(tmp.c_str());
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        errno = saved;
        return false;
    }
    if (!synced) return true;
    int dfd = ::open(directory_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        // The new name is in place; a directory that cannot be synced (some file systems
        // refuse) loses nothing that the rename has not already made visible.
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

// The safe writer's steps (write_file_atomic), synced or not.
bool replace_file(const std::string& path, const void* data, std::size_t size, Sync sync) {
    struct stat st {};
    bool exists = false;
    if (!replaceable(path, st, exists)) return false;
    const mode_t mode = exists ? (st.st_mode & 0777) : new_file_mode();
    std::string tmp;
    int fd = make_temp_beside(path, tmp);
    if (fd < 0) return false;
    const bool ok = layer_write_all(fd, data, size);
    return commit_temp(fd, tmp, path, mode, ok, true, sync);
}

}  // namespace

void simulate_file_fault(FileFault fault) { g_fault = fault; }
FileFault simulated_file_fault() { return g_fault; }
void simulate_full_disk(bool on) { g_fault = on ? FileFault::full_disk : FileFault::none; }

std::optional<std::time_t> modification_time(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return st.st_mtime;
}

std::optional<FileStamp> file_stamp(const std::string& path) {
    auto when = modification_time(path);
    if (!when) return std::nullopt;
    std::tm tm {};
    time_t t = *when;
    if (!localtime_r(&t, &tm)) return std::nullopt;
    return FileStamp{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec / 2};
}

std::optional<std::uint64_t> regular_file_size(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

bool is_regular_file(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool is_readable_file(const std::string& path) {
    struct stat st {};
    int fd = open_regular_for_reading(path, st);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

bool is_directory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool is_symbolic_link(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool same_file(const std::string& a, const std::string& b) {
    const auto ia = file_identity(a);
    return ia && ia == file_identity(b);
}

std::optional<FileIdentity> file_identity(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

const char* read_error_text(ReadError e) {
    switch (e) {
        case ReadError::none: return "no error";
        case ReadError::missing: return "it does not exist";
        case ReadError::not_a_file: return "it is not a regular file";
        case ReadError::unreadable: return "it could not be read (input/output error or no permission)";
        case ReadError::too_large: return "it is too large";
        case ReadError::short_read: return "it ended before its size was read (changed or damaged)";
    }
    return "unknown error";
}

namespace {

// Reads at most max_bytes from offset on. whole: the file is refused as too large when it
// holds more than max_bytes, before anything is read.
ReadError read_range(const std::string& path, std::uint64_t offset, std::size_t max_bytes, bool whole,
                     std::vector<std::uint8_t>& out, std::uint64_t* file_size) {
    out.clear();
    struct stat st {};
    int fd = open_regular_for_reading(path, st);
    if (fd < 0) return open_error();
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (file_size) *file_size = size;
    if (whole && size > max_bytes) {
        ::close(fd);
        return ReadError::too_large;
    }
    const std::uint64_t want = offset >= size ? 0 : std::min<std::uint64_t>(size - offset, max_bytes);
    if (want > 0 && ::lseek(fd, static_cast<off_t>(offset), SEEK_SET) != static_cast<off_t>(offset)) {
        ::close(fd);
        return ReadError::unreadable;
    }
    try {
        out.resize(static_cast<std::size_t>(want));
    } catch (...) {
        ::close(fd);
        throw;
    }
    std::uint64_t have = 0;
    while (have < want) {
        ssize_t n = layer_read(fd, out.data() + have, static_cast<std::size_t>(want - have), have, want);
        if (n < 0) {
            ::close(fd);
            out.clear();
            return ReadError::unreadable;
        }
        if (n == 0) break;
        have += static_cast<std::uint64_t>(n);
    }
    ::close(fd);
    // Fewer bytes than the file held when it was opened: it changed, or the read failed.
    if (have < want) {
        out.clear();
        return ReadError::short_read;
    }
    return ReadError::none;
}

}  // namespace

ReadError read_file_part(const std::string& path, std::uint64_t offset, std::size_t max_bytes,
                         std::vector<std::uint8_t>& out, std::uint64_t* file_size) {
    return read_range(path, offset, max_bytes, false, out, file_size);
}

ReadError read_file(const std::string& path, std::vector<std::uint8_t>& out, std::size_t max_bytes) {
    return read_range(path, 0, max_bytes, true, out, nullptr);
}

bool write_file_atomic(const std::string& path, const void* data, std::size_t size) {
    return replace_file(path, data, size, Sync::durable);
}

bool write_output_file(const std::string& path, const void* data, std::size_t size) {
    return replace_file(path, data, size, Sync::output);
}

bool write_new_file(const std::string& path, const void* data, std::size_t size) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    std::string tmp;
    int fd = make_temp_beside(path, tmp);
    if (fd < 0) return false;
    const bool ok = layer_write_all(fd, data, size);
    return commit_temp(fd, tmp, path, new_file_mode(), ok, false);
}

bool can_write_file(const std::string& path) {
    struct stat st {};
    bool exists = false;
    if (!replaceable(path, st, exists)) return false;
    // An empty file can still be made on a full disk: the full disk shows at the write.
    if (g_fault == FileFault::io_error) {
        errno = EIO;
        return false;
    }
    std::string tmp;
    int fd = make_temp_beside(path, tmp);
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(tmp.c_str());
    return true;
}

bool copy_file(const std::string& from, const std::string& to) {
    struct stat src {};
    int in = open_regular_for_reading(from, src);
    if (in < 0) return false;
    struct stat dst {};
    bool exists = false;
    if (::stat(to.c_str(), &dst) == 0 && dst.st_dev == src.st_dev && dst.st_ino == src.st_ino) {
        ::close(in);
        errno = EEXIST;
        return false;
    }
    if (!replaceable(to, dst, exists)) {
        const int err = errno;
        ::close(in);
        errno = err;
        return false;
    }
    std::string tmp;
    int out = make_temp_beside(to, tmp);
    if (out < 0) {
        const int err = errno;
        ::close(in);
        errno = err;
        return false;
    }
    const auto size = static_cast<std::uint64_t>(src.st_size);
    std::uint8_t buf[65536];
    std::uint64_t have = 0;
    bool ok = true;
    for (;;) {
        ssize_t n = layer_read(in, buf, sizeof buf, have, size);
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) break;
        if (!layer_write_all(out, buf, static_cast<std::size_t>(n))) {
            ok = false;
            break;
        }
        have += static_cast<std::uint64_t>(n);
    }
    if (ok && have < size) ok = false, errno = EIO;  // the source ended early
    const int err = errno;
    ::close(in);
    errno = err;
    return commit_temp(out, tmp, to, src.st_mode & 0777, ok);
}

bool move_file(const std::string& from, const std::string& to) {
    struct stat src {};
    if (::lstat(from.c_str(), &src) != 0) return false;
    if (!S_ISREG(src.st_mode)) {
        errno = S_ISLNK(src.st_mode) ? ELOOP : S_ISDIR(src.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    if (same_file(from, to)) {
        errno = EEXIST;
        return false;
    }
    struct stat dst {};
    bool exists = false;
    if (!replaceable(to, dst, exists)) return false;
    if (g_fault == FileFault::io_error) {
        errno = EIO;
        return false;
    }
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
    if (errno != EXDEV) return false;
    // Another file system: the source goes only once its copy is complete and in place.
    if (!copy_file(from, to)) return false;
    if (::unlink(from.c_str()) != 0) return false;
    return true;
}

bool delete_file(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return false;
    if (S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return false;
    }
    if (g_fault == FileFault::io_error) {
        errno = EIO;
        return false;
    }
    return ::unlink(path.c_str()) == 0;
}

std::string file_error_text(int err) {
    switch (err) {
        case ELOOP: return "it is a symbolic link, and QVZ writes no file through a link";
        case EISDIR: return "it is a directory";
        case EINVAL: return "it is not a regular file (a named pipe, a device or a socket)";
        case EEXIST: return "both names are the same file";
        case ENOSPC: return "the disk is full";
        default: return std::strerror(err);
    }
}

void mark_throwaway_directory(const std::string& dir) {
    if (!dir.empty()) throwaway_dirs().push_back(dir);
}

void unmark_throwaway_directory(const std::string& dir) {
    auto& dirs = throwaway_dirs();
    for (auto it = dirs.begin(); it != dirs.end(); ++it)
        if (*it == dir) {
            dirs.erase(it);
            return;
        }
}

int clean_stale_temp_files(const std::string& dir) {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return 0;
    int removed = 0;
    const std::string base = dir.empty() ? "." : dir;
    while (dirent* e = ::readdir(d)) {
        // ".qvz-<pid>-...XXXXXX": the pattern of this program's temporary files alone.
        const char* name = e->d_name;
        if (std::strncmp(name, ".qvz-", 5) != 0) continue;
        char* end = nullptr;
        errno = 0;
        const long pid = std::strtol(name + 5, &end, 10);
        if (errno != 0 || end == name + 5 || pid <= 0 || *end != '-' || std::strlen(end + 1) < 6) continue;
        if (pid == ::getpid()) continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;  // alive (or not ours to ask)
        const std::string full = base + "/" + name;
        struct stat st {};
        if (::lstat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) continue;
        if (::unlink(full.c_str()) == 0) ++removed;
    }
    ::closedir(d);
    return removed;
}

long available_memory_bytes() {
    std::vector<std::uint8_t> bytes;
    // /proc files report a size of 0: read a bounded part.
    struct stat st {};
    int fd = open_regular_for_reading("/proc/meminfo", st);
    if (fd < 0) return 0;
    char buf[8192];
    std::size_t have = 0;
    for (;;) {
        ssize_t n = ::read(fd, buf + have, sizeof buf - 1 - have);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        have += static_cast<std::size_t>(n);
        if (have == sizeof buf - 1) break;
    }
    ::close(fd);
    buf[have] = '\0';
    const char* at = std::strstr(buf, "MemAvailable:");
    long kb = 0;
    if (at) std::sscanf(at, "MemAvailable: %ld kB", &kb);
    return kb * 1024;
}

}  // namespace platform

#include <climits>
#include <cstdlib>
#include <sys/stat.h>

namespace platform {
namespace {
SystemDirs g_dirs;

bool holds_paragraphs(const std::string& dir) { return is_regular_file(dir + "/mlox_scr.pgh"); }

bool writable_dir(const std::string& dir) { return ::access(dir.c_str(), W_OK | X_OK) == 0; }

std::string exe_dir(const char* argv0) {
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    std::string path;
    if (n > 0) path.assign(buf, static_cast<std::size_t>(n));
    else if (argv0) path = argv0;
    auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::string cache_dir() {
    std::string base;
    if (const char* x = std::getenv("XDG_CACHE_HOME"); x && *x == '/') base = x;
    else if (const char* h = std::getenv("HOME"); h && *h == '/') base = std::string(h) + "/.cache";
    else return {};
    std::string dir = base + "/qvz";
    ::mkdir(base.c_str(), 0700);
    ::mkdir(dir.c_str(), 0700);
    return is_directory(dir) ? dir : std::string{};
}
}  // namespace

SystemDirs locate_system_dirs(const char* argv0) {
    SystemDirs d;
    std::vector<std::string> candidates;
    if (const char* env = std::getenv("QVZ_DATA_DIR"); env && *env) candidates.emplace_back(env);
    std::string here = exe_dir(argv0);
    candidates.push_back(here + "/../data");         // build tree: build/qvz beside data/
    candidates.push_back(here + "/../share/qvz");    // installed: bin/qvz beside share/qvz
#ifdef QVZ_SOURCE_DIR
    candidates.push_back(std::string(QVZ_SOURCE_DIR) + "/data");
#endif
    for (const auto& c : candidates) {
        if (holds_paragraphs(c)) {
            char real[PATH_MAX];
            d.data = ::realpath(c.c_str(), real) ? std::string(real) : c;
            break;
        }
    }
    if (d.data.empty()) return d;
    d.index = writable_dir(d.data) ? d.data : cache_dir();
    if (d.index.empty()) d.index = d.data;
    return d;
}

void set_system_dirs(SystemDirs dirs) { g_dirs = std::move(dirs); }
const SystemDirs& system_dirs() { return g_dirs; }

std::string system_file(const std::string& name) {
    if (g_dirs.data.empty() || name.empty() || name.find('/') != std::string::npos) return name;
    auto has_ext = [&](const char* ext) { return name.size() > 4 && name.compare(name.size() - 4, 4, ext) == 0; };
    if (has_ext(".ind")) return g_dirs.index + "/" + name;
    std::string in_data = g_dirs.data + "/" + name;
    if (has_ext(".pgh")) return is_regular_file(in_data) ? in_data : name;
    if (is_regular_file(name)) return name;
    if (is_regular_file(in_data)) return in_data;
    std::string in_samples = g_dirs.data + "/samples/" + name;
    if (is_regular_file(in_samples)) return in_samples;
    return name;
}

}  // namespace platform
