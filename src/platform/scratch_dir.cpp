#include "platform/scratch_dir.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/files.h"

namespace fs = std::filesystem;

namespace platform {

ScratchDirectory::ScratchDirectory() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qvz-batch-XXXXXX";
    if (::mkdtemp(pattern.data())) path_ = absolute_path(pattern);
    mark_throwaway_directory(path_);
}

ScratchDirectory::~ScratchDirectory() {
    leave();
    if (path_.empty()) return;
    unmark_throwaway_directory(path_);
    std::error_code ec;
    fs::remove_all(path_, ec);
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
