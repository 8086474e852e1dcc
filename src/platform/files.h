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
