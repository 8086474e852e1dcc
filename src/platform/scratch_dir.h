// A scratch directory: a fresh, private directory in $TMPDIR (or /tmp) that becomes the
// current directory while it is entered and is removed with everything in it when it goes.
// Files written in it are not synced to the disk (nothing in it outlives the run).
#pragma once

#include <string>

namespace platform {

class ScratchDirectory {
public:
    ScratchDirectory();  // made at once; ok() tells whether that worked (errno why not)
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    bool ok() const { return !path_.empty(); }
    const std::string& path() const { return path_; }
    // Makes it the current directory (the old one is kept for leave); false on failure.
    bool enter();
    void leave();
    // Copies a file into it under name, with its modification time; false on failure.
    bool copy_in(const std::string& from, const std::string& name);
    // Removes everything in it; false (errno) when something stays.
    bool clear();

private:
    std::string path_, old_;
    bool entered_ = false;
    bool named_for_signals_ = false;  // the one a signal removes
};

// Makes an interrupt, a termination or a hang-up (SIGINT, SIGTERM, SIGHUP) remove the
// scratch directory in use before the process ends of that signal, as it would have ended,
// so that no copy of a user's file stays behind in $TMPDIR. For a program without a terminal
// of its own to restore (qvz-batch); its worker processes inherit it.
void remove_scratch_directory_on_signals();

// One scratch directory for the whole process, made at its first use and removed when the
// process ends; each user empties it before and after its work. Many pieces of work then
// cost one directory, not one each (removing a directory can wait for the disk). A process
// started by run_in_workers makes its own and removes it before it ends.
ScratchDirectory& shared_scratch_directory();
// Removes the process's shared scratch directory now (run_in_workers' children, which end
// without the program's exit).
void release_shared_scratch_directory();

// Makes a directory and the ones above it that are missing; false on failure (errno).
bool make_directories(const std::string& path);

// The absolute form of a path (relative to the current directory).
std::string absolute_path(const std::string& path);

}  // namespace platform
