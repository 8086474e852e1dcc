// The one file layer: every read and write of a file by the program goes through here.
//
// Reads take whole files (or a bounded part of one) into memory, and parsers work on those
// buffers. Only regular files are read; a named pipe or a device is refused at once, never
// waited on. Writes go through the safe writer (write_file_atomic), which replaces a file by
// renaming a complete, synced copy over it and never writes through a symbolic link.
//
// Test hooks (simulate_file_fault) make every read or write of this layer fail as a full
// disk, a read that ends early, or an input/output error would, so each reader and writer
// can be shown to report the fault.
#pragma once

#include <cstdint>
#include <ctime>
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
std::optional<std::time_t> modification_time(const std::string& path);
// The size of a regular file (links followed); nothing for anything else.
std::optional<std::uint64_t> regular_file_size(const std::string& path);
bool is_regular_file(const std::string& path);
// A regular file that can be opened for reading now (never waits on a named pipe).
bool is_readable_file(const std::string& path);
bool is_directory(const std::string& path);
// True when the name itself is a symbolic link (dangling or not).
bool is_symbolic_link(const std::string& path);
// True when both names lead to one file (the same device and inode), by links or not.
bool same_file(const std::string& a, const std::string& b);
// The file a name leads to (links followed), to compare many names with one look each;
// nothing when there is none.
struct FileIdentity {
    std::uint64_t device = 0, inode = 0;
    auto operator<=>(const FileIdentity&) const = default;
};
std::optional<FileIdentity> file_identity(const std::string& path);

enum class ReadError { none, missing, not_a_file, unreadable, too_large, short_read };
// The reason in words, for a message: "it does not exist", "it is not a regular file", ...
const char* read_error_text(ReadError e);

// Reads a whole regular file of at most max_bytes. A read that ends before the size the
// file had when it was opened is short_read, and out is then empty.
ReadError read_file(const std::string& path, std::vector<std::uint8_t>& out,
                    std::size_t max_bytes = 64u << 20);
// Reads at most max_bytes from offset on (fewer at the end of the file); file_size, when
// given, receives the file's size. For records at a file's start and paragraphs at an offset.
ReadError read_file_part(const std::string& path, std::uint64_t offset, std::size_t max_bytes,
                         std::vector<std::uint8_t>& out, std::uint64_t* file_size = nullptr);

// The safe writer. Replaces path with the bytes: written to a fresh temporary file in the
// same directory (".qvz-<pid>-XXXXXX"), synced, given the old file's permission bits
// (without set-user-ID, set-group-ID and sticky) or the usual ones for a new file, renamed
// over the old name, and the directory synced. False on failure, errno telling why; the old
// file is then untouched and no temporary file is left. Refused without touching anything:
// a symbolic link at path (ELOOP; the writer never writes through one, nor replaces it),
// and anything at path that is not a regular file (EISDIR for a directory, EINVAL for a
// named pipe, a device or a socket). A write that stores nothing is an error (EIO).
bool write_file_atomic(const std::string& path, const void* data, std::size_t size);
// The safe writer without its syncs, for output that is made again from its input whenever it
// is asked for (the pages qvz-batch draws): the same temporary file, permission bits, refusals
// and rename, so no reader ever finds half a file under path and a failure leaves the old
// file as it was; only the wait for the disk is left out. A crash of the whole system soon
// after may lose the new file (or leave it empty), which running the command again mends;
// work and settings files are never written this way.
bool write_output_file(const std::string& path, const void* data, std::size_t size);
// Writes a new file under path, never replacing anything: the bytes go to a temporary file
// beside it as with write_file_atomic, which is then linked under path; the name appears
// only once the whole file is written. False with EEXIST when path is taken (by anything,
// a link included), otherwise as write_file_atomic; no temporary file is left.
bool write_new_file(const std::string& path, const void* data, std::size_t size);
// True when write_file_atomic could replace path now: what is there is a regular file (or
// nothing), and a file can be made in its directory (a temporary one is made and removed;
// nothing is created at path or through a link). errno tells why not.
bool can_write_file(const std::string& path);

// Copies a regular file byte for byte, through the safe writer's steps (the destination is
// complete or as it was). Refused (EEXIST) when both names are one file, by another name
// or a link; the destination as for write_file_atomic. The permission bits go with it.
bool copy_file(const std::string& from, const std::string& to);
// Renames a file; across file systems it is copied and the source deleted only once the
// copy is complete. Refused as copy_file is. On failure the source stays where it was.
bool move_file(const std::string& from, const std::string& to);
// Deletes a file; a symbolic link is deleted itself, never what it leads to. A directory is
// refused (EISDIR).
bool delete_file(const std::string& path);

// The reason of a failed file operation in words: the system's own text, except for the
// refusals of this layer ("it is a symbolic link", "it is not a regular file", ...).
std::string file_error_text(int err);

// Marks a directory the program made for itself and removes again with everything in it (a
// scratch directory, platform/scratch_dir.h): the safe writer leaves out its syncs for files
// in it, as nothing there outlives the run. Unmarked when the directory goes.
void mark_throwaway_directory(const std::string& dir);
void unmark_throwaway_directory(const std::string& dir);

// Deletes the temporary files in dir that a run which is no longer alive left behind (a
// killed run): only regular files named ".qvz-<pid>-" and at least six more characters
// (the safe writer's and TempFile's pattern) whose process is gone, owned by this user.
// Returns how many were deleted.
int clean_stale_temp_files(const std::string& dir);

// Free memory as the kernel reports it (MemAvailable), for out-of-memory messages.
long available_memory_bytes();

// Test hooks: every read or write of this layer fails as given until reset to none.
enum class FileFault { none, full_disk, short_read, io_error };
void simulate_file_fault(FileFault fault);
// The fault now simulated (TempFile's reads and writes obey it too).
FileFault simulated_file_fault();
// The full-disk hook alone (the same as simulate_file_fault(full_disk) or none).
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
// else the one in the data directory, else the one among the sample data sets ("samples"
// in the data directory: the demonstration's raw data and pattern files) when it exists
// there, else it stands as it is. Only reads go through this: the program never writes a
// system file or a sample.
std::string system_file(const std::string& name);

}  // namespace platform
