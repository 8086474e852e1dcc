#include "platform/files.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {
bool g_full_disk = false;
}

void simulate_full_disk(bool on) { g_full_disk = on; }

std::optional<FileStamp> file_stamp(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    std::tm tm {};
    time_t t = st.st_mtime;
    if (!localtime_r(&t, &tm)) return std::nullopt;
    return FileStamp{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec / 2};
}

bool is_regular_file(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool is_directory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int open_regular_for_reading(const std::string& path) {
    // Without O_NONBLOCK, opening a named pipe waits for a writer, for ever.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

ReadError read_file(const std::string& path, std::vector<std::uint8_t>& out, std::size_t max_bytes) {
    out.clear();
    int fd = open_regular_for_reading(path);
    if (fd < 0) return errno == ENOENT ? ReadError::missing : errno == EINVAL ? ReadError::not_a_file : ReadError::unreadable;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return ReadError::unreadable;
    }
    if (static_cast<std::uint64_t>(st.st_size) > max_bytes) {
        ::close(fd);
        return ReadError::too_large;
    }
    out.reserve(static_cast<std::size_t>(st.st_size));
    std::uint8_t buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            out.clear();
            return ReadError::unreadable;
        }
        if (n == 0) break;
        if (out.size() + static_cast<std::size_t>(n) > max_bytes) {
            ::close(fd);
            out.clear();
            return ReadError::too_large;
        }
        out.insert(out.end(), buf, buf + n);
    }
    ::close(fd);
    return ReadError::none;
}

bool write_file_atomic(const std::string& path, const void* data, std::size_t size) {
    if (g_full_disk) {
        errno = ENOSPC;
        return false;
    }
    std::string dir = ".";
    if (auto slash = path.rfind('/'); slash != std::string::npos) dir = slash == 0 ? "/" : path.substr(0, slash);
    std::string tmpl = dir + "/.qvz-XXXXXX";
    int fd = ::mkstemp(tmpl.data());
    if (fd < 0) return false;
    const auto* p = static_cast<const std::uint8_t*>(data);
    std::size_t left = size;
    bool ok = true;
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    // Keep the permissions of the file being replaced, or the usual ones for a new file.
    struct stat st {};
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode_t mode = 0666 & ~mask;
    if (::stat(path.c_str(), &st) == 0) mode = st.st_mode & 07777;
    if (ok && ::fchmod(fd, mode) != 0) ok = false;
    int saved = errno;
    if (::close(fd) != 0 && ok) ok = false, saved = errno;
    if (ok && ::rename(tmpl.c_str(), path.c_str()) != 0) ok = false, saved = errno;
    if (!ok) {
        ::unlink(tmpl.c_str());
        errno = saved;
    }
    return ok;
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
    return name;
}

}  // namespace platform
