// Temporary files: made with mkstemp in the temporary directory ($TMPDIR, else /tmp) and
// removed on every way out. A TempFile removes its file when it goes out of scope (normal
// return, error return, exception); files still present when the program ends (exit from
// a Ctrl-C deep inside a window) are removed by an exit handler, and a fatal signal's
// handler may call remove_all_temp_files, which only uses async-signal-safe calls.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

class TempFile {
public:
    TempFile() = default;
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    TempFile(TempFile&& other) noexcept;
    TempFile& operator=(TempFile&& other) noexcept;
    ~TempFile();

    // Creates a fresh empty file named <tmpdir>/.qvz-<pid>-<prefix>XXXXXX (a later run
    // removes it when this process is gone: clean_stale_temp_files) and opens it for reading and
    // writing. False (errno tells why) when it cannot be made; the object is then empty.
    bool create(const char* prefix);
    bool valid() const { return !name_.empty(); }
    const std::string& name() const { return name_; }
    int fd() const { return fd_; }
    // Writes all n bytes at the offset; false on failure (a full disk).
    bool write_at(long offset, const void* data, std::size_t n);
    // Reads up to n bytes at the offset; the count read, 0 at the end, -1 on failure.
    long read_at(long offset, void* buf, std::size_t n) const;
    // Closes the descriptor; the file stays until remove() or the destructor.
    void close();
    // Closes and deletes the file.
    void remove();

private:
    std::string name_;
    int fd_ = -1;
    int slot_ = -1;
};

// The directory temporary files are made in.
std::string temp_directory();

// Deletes every temporary file still registered. Async-signal-safe.
void remove_all_temp_files() noexcept;

// Number of temporary files of this program that exist now (for tests).
int live_temp_files();

}  // namespace platform
