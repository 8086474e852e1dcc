// File-system services: whole-file reads with a size limit, safe replacement of a file,
// modification stamps in DOS resolution. Every read and write of a configuration file or
// a fixed-layout record goes through here, so tests can give it short reads or full disks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// A file's modification time broken down as DOS kept it (local time, seconds / 2).
struct FileStamp {
    int year, month, day, hour, minute, two_seconds;
    auto operator<=>(const FileStamp&) const = default;
};

std::optional<FileStamp> file_stamp(const std::string& path);
bool is_regular_file(const std::string& path);
bool is_directory(const std::string& path);

// Opens a regular file for reading and returns its descriptor; -1 (errno set, ENOENT for a
// missing file, EINVAL for anything not a regular file) otherwise. A named pipe or a device
// is refused without waiting for a writer: the open never blocks.
int open_regular_for_reading(const std::string& path);

enum class ReadError { none, missing, not_a_file, unreadable, too_large };
// Reads a whole regular file of at most max_bytes.
ReadError read_file(const std::string& path, std::vector<std::uint8_t>& out,
                    std::size_t max_bytes = 64u << 20);

// Replaces path with the bytes: written to a fresh temporary file in the same directory,
// then renamed over the old one, so that the only good copy is never lost. False on failure
// (errno tells why); the old file is then untouched.
bool write_file_atomic(const std::string& path, const void* data, std::size_t size);

// Test hook: when set, write_file_atomic fails as on a full disk.
void simulate_full_disk(bool on);

}  // namespace platform

namespace platform {

// The system's own files (paragraph files, their indexes, the default search settings)
// live in a data directory beside the program; indexes are written in an index directory
// (the data directory when it can be written, else the user's cache directory). A user
// starts QVZ in the directory of their own data files and names no system file by path.
struct SystemDirs {
    std::string data;   // where the paragraph files and defaults are read
    std::string index;  // where the paragraph indexes are written
};
// Finds the directories once at start-up: QVZ_DATA_DIR, else the data directory beside
// the program (build tree or installed share directory). Empty when none is found.
SystemDirs locate_system_dirs(const char* argv0);
void set_system_dirs(SystemDirs dirs);
const SystemDirs& system_dirs();

// The path under which a file named by the program is opened. Names with a directory
// part, and every name while no system directories are set, stand as they are. An index
// (".ind") lives in the index directory and a paragraph file (".pgh") in the data
// directory; any other name is the one in the current directory when it exists there,
// else the one in the data directory when it exists there, else it stands as it is.
std::string system_file(const std::string& name);

}  // namespace platform
