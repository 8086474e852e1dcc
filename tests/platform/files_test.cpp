// The file layer: reads refuse what is not a regular file (a named pipe without waiting),
// the safe writer never writes through a link nor leaves a half file, copies and moves keep
// the source until the copy is whole, and each injected fault is reported.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/files.h"

namespace fs = std::filesystem;
using platform::FileFault;
using platform::ReadError;

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void spill(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

class Files : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("qvz-files-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        platform::simulate_file_fault(FileFault::none);
        fs::remove_all(dir_);
    }
    std::string at(const char* name) const { return (dir_ / name).string(); }
    // Names in the directory that the layer's temporary files would have.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir_))
            if (e.path().filename().string().rfind(".qvz-", 0) == 0) out.push_back(e.path().filename().string());
        return out;
    }
    fs::path dir_;
};

TEST_F(Files, OnlyRegularFilesAreRead) {
    spill(dir_ / "plain", "abc");
    ASSERT_EQ(::mkfifo(at("pipe").c_str(), 0600), 0);
    struct Case {
        const char* name;
        ReadError read;
    };
    for (const Case& c : {Case{"plain", ReadError::none}, Case{"pipe", ReadError::not_a_file},
                          Case{".", ReadError::not_a_file}, Case{"missing", ReadError::missing}}) {
        std::vector<std::uint8_t> bytes;
        EXPECT_EQ(platform::read_file(at(c.name), bytes), c.read) << c.name;
        EXPECT_EQ(platform::read_file_part(at(c.name), 0, 10, bytes), c.read) << c.name;
        EXPECT_EQ(platform::is_readable_file(at(c.name)), c.read == ReadError::none) << c.name;
    }
}

TEST_F(Files, PartsAndLimits) {
    spill(dir_ / "f", "0123456789");
    std::vector<std::uint8_t> bytes;
    std::uint64_t size = 0;
    ASSERT_EQ(platform::read_file_part(at("f"), 3, 4, bytes, &size), ReadError::none);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "3456");
    EXPECT_EQ(size, 10u);
    ASSERT_EQ(platform::read_file_part(at("f"), 8, 100, bytes), ReadError::none);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "89");
    ASSERT_EQ(platform::read_file_part(at("f"), 20, 100, bytes), ReadError::none);
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(platform::read_file(at("f"), bytes, 9), ReadError::too_large);
    EXPECT_TRUE(bytes.empty());
}

// Each fault of the hooks fails every read and write, loses nothing and leaves no
// temporary file; its reason can be told.
TEST_F(Files, EveryInjectedFaultIsReportedAndLosesNothing) {
    const std::string old_text = "the only good copy";
    struct Case {
        FileFault fault;
        ReadError read;
        int write_errno;
    };
    for (const Case& c : {Case{FileFault::full_disk, ReadError::none, ENOSPC},
                          Case{FileFault::short_read, ReadError::short_read, 0},
                          Case{FileFault::io_error, ReadError::unreadable, EIO}}) {
        spill(dir_ / "old", old_text);
        platform::simulate_file_fault(c.fault);
        std::vector<std::uint8_t> bytes;
        EXPECT_EQ(platform::read_file(at("old"), bytes), c.read) << static_cast<int>(c.fault);
        EXPECT_EQ(platform::read_file_part(at("old"), 2, 10, bytes), c.read) << static_cast<int>(c.fault);
        if (c.read != ReadError::none) {
            EXPECT_TRUE(bytes.empty());
            EXPECT_NE(std::string(platform::read_error_text(c.read)), "");
        }
        if (c.write_errno != 0) {
            for (auto* write : {&platform::write_file_atomic, &platform::write_output_file}) {
                errno = 0;
                EXPECT_FALSE(write(at("old"), "new", 3));
                EXPECT_EQ(errno, c.write_errno);
            }
            EXPECT_EQ(platform::can_write_file(at("old")), c.fault == FileFault::full_disk);
            EXPECT_FALSE(platform::copy_file(at("old"), at("copy")));
            EXPECT_FALSE(fs::exists(dir_ / "copy"));
        } else {
            // A short read of the source is no complete copy: the destination keeps its text.
            spill(dir_ / "copy", "kept");
            EXPECT_FALSE(platform::copy_file(at("old"), at("copy")));
            EXPECT_EQ(slurp(dir_ / "copy"), "kept");
        }
        EXPECT_EQ(slurp(dir_ / "old"), old_text);
        EXPECT_EQ(leftovers(), std::vector<std::string>{});
        platform::simulate_file_fault(FileFault::none);
        EXPECT_EQ(platform::read_file(at("old"), bytes), ReadError::none);
        fs::remove(dir_ / "copy");
    }
    EXPECT_EQ(platform::file_error_text(ENOSPC), "the disk is full");
}

// What is at a name decides what the safe writer does (synced or not, for output files);
// nothing outside the name is touched.
TEST_F(Files, SafeWriterRefusesLinksPipesAndDirectories) {
    spill(dir_ / "target", "someone else's file");
    struct Case {
        const char* what;
        void (*make)(const std::string& name, const std::string& target);
        int refused;  // 0: written
    };
    const Case cases[] = {
        {"link to a file", [](const std::string& n, const std::string& t) { fs::create_symlink(t, n); }, ELOOP},
        {"dangling link",
         [](const std::string& n, const std::string& t) { fs::create_symlink(t + "-not-there", n); }, ELOOP},
        {"named pipe", [](const std::string& n, const std::string&) { ASSERT_EQ(::mkfifo(n.c_str(), 0600), 0); },
         EINVAL},
        {"directory", [](const std::string& n, const std::string&) { fs::create_directory(n); }, EISDIR},
        {"nothing", [](const std::string&, const std::string&) {}, 0},
        {"regular file", [](const std::string& n, const std::string&) { spill(n, "old"); }, 0},
    };
    for (auto* write : {&platform::write_file_atomic, &platform::write_output_file})
    for (const Case& c : cases) {
        const std::string name = at("work");
        c.make(name, at("target"));
        errno = 0;
        EXPECT_EQ(platform::can_write_file(name), c.refused == 0) << c.what;
        const bool written = write(name, "new", 3);
        EXPECT_EQ(written, c.refused == 0) << c.what;
        if (c.refused) {
            EXPECT_EQ(errno, c.refused) << c.what;
            EXPECT_NE(platform::file_error_text(errno), "") << c.what;
        } else {
            EXPECT_EQ(slurp(name), "new") << c.what;
        }
        EXPECT_EQ(slurp(dir_ / "target"), "someone else's file") << c.what;
        EXPECT_FALSE(fs::exists(at("target-not-there"))) << c.what << ": nothing is made through a link";
        EXPECT_EQ(leftovers(), std::vector<std::string>{}) << c.what;
        fs::remove_all(name);
    }
}

TEST_F(Files, SafeWriterKeepsPermissionBitsButNotTheSpecialOnes) {
    spill(dir_ / "f", "old");
    ASSERT_EQ(::chmod(at("f").c_str(), 06741), 0);
    ASSERT_TRUE(platform::write_file_atomic(at("f"), "new", 3));
    struct stat st {};
    ASSERT_EQ(::stat(at("f").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0741u);

    const mode_t old_mask = ::umask(027);
    ASSERT_TRUE(platform::write_file_atomic(at("fresh"), "x", 1));
    ::umask(old_mask);
    ASSERT_EQ(::stat(at("fresh").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(Files, CopyIsRefusedOntoItselfByAnyName) {
    spill(dir_ / "a", "data");
    fs::create_hard_link(dir_ / "a", dir_ / "hard");
    fs::create_symlink(dir_ / "a", dir_ / "soft");
    for (const char* other : {"a", "hard", "soft", "./a"}) {
        errno = 0;
        EXPECT_FALSE(platform::copy_file(at("a"), (dir_ / other).string())) << other;
        EXPECT_EQ(errno, EEXIST) << other;
        EXPECT_TRUE(platform::same_file(at("a"), (dir_ / other).string())) << other;
        EXPECT_EQ(slurp(dir_ / "a"), "data") << other;
    }
    ASSERT_EQ(::chmod(at("a").c_str(), 0640), 0);
    ASSERT_TRUE(platform::copy_file(at("a"), at("b")));
    EXPECT_EQ(slurp(dir_ / "b"), "data");
    EXPECT_FALSE(platform::same_file(at("a"), at("b")));
    EXPECT_EQ(fs::status(dir_ / "b").permissions(), fs::status(dir_ / "a").permissions());
    EXPECT_FALSE(platform::copy_file(at("missing"), at("c")));
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(Files, MoveAndDelete) {
    spill(dir_ / "a", "data");
    ASSERT_TRUE(platform::move_file(at("a"), at("b")));
    EXPECT_FALSE(fs::exists(dir_ / "a"));
    EXPECT_EQ(slurp(dir_ / "b"), "data");
    // Onto itself, onto a link, or of a link: refused, the source stays.
    fs::create_symlink(dir_ / "b", dir_ / "link");
    for (const char* to : {"b", "link"}) {
        EXPECT_FALSE(platform::move_file(at("b"), at(to))) << to;
        EXPECT_EQ(slurp(dir_ / "b"), "data") << to;
    }
    EXPECT_FALSE(platform::move_file(at("link"), at("c")));
    EXPECT_EQ(errno, ELOOP);
    // A deleted link goes itself; what it leads to stays.
    ASSERT_TRUE(platform::delete_file(at("link")));
    EXPECT_FALSE(fs::is_symlink(dir_ / "link"));
    EXPECT_EQ(slurp(dir_ / "b"), "data");
    fs::create_directory(dir_ / "d");
    EXPECT_FALSE(platform::delete_file(at("d")));
    EXPECT_EQ(errno, EISDIR);
    EXPECT_FALSE(platform::delete_file(at("missing")));
    ASSERT_TRUE(platform::delete_file(at("b")));
    EXPECT_FALSE(fs::exists(dir_ / "b"));
}

// Across file systems a move is a copy, and the source goes only once the copy is whole.
TEST_F(Files, MoveAcrossFileSystemsKeepsTheSourceUntilTheCopyIsWhole) {
    const fs::path other = fs::path("/dev/shm") / ("qvz-files-" + std::to_string(::getpid()));
    std::error_code ec;
    fs::create_directories(other, ec);
    struct stat a {}, b {};
    if (ec || ::stat(dir_.c_str(), &a) != 0 || ::stat(other.c_str(), &b) != 0 || a.st_dev == b.st_dev) {
        fs::remove_all(other, ec);
        GTEST_SKIP() << "no second file system beside " << dir_;
    }
    const std::string to = (other / "moved").string();
    spill(dir_ / "a", "data");
    platform::simulate_file_fault(FileFault::short_read);
    EXPECT_FALSE(platform::move_file(at("a"), to));
    EXPECT_EQ(slurp(dir_ / "a"), "data");
    EXPECT_FALSE(fs::exists(to));
    platform::simulate_file_fault(FileFault::none);
    EXPECT_TRUE(platform::move_file(at("a"), to));
    EXPECT_FALSE(fs::exists(dir_ / "a"));
    EXPECT_EQ(slurp(to), "data");
    fs::remove_all(other);
}

// Temporary files of a run that is gone are removed; anything else with a like name stays.
TEST_F(Files, StaleTemporaryFilesOfADeadRunAreCleanedUp) {
    pid_t dead = ::fork();
    ASSERT_GE(dead, 0);
    if (dead == 0) ::_exit(0);
    ::waitpid(dead, nullptr, 0);
    const std::string d = std::to_string(dead), me = std::to_string(::getpid());
    const std::vector<std::string> gone = {".qvz-" + d + "-a1B2c3", ".qvz-" + d + "-qvzhtZ9y8x7"};
    const std::vector<std::string> kept = {".qvz-" + me + "-a1B2c3",  // this run's own
                                           ".qvz-1-a1B2c3",           // a live process
                                           ".qvz-" + d + "-abc",      // not the pattern
                                           ".qvz-x-a1B2c3", "qvz-" + d + "-a1B2c3"};
    for (const auto& n : gone) spill(dir_ / n, "t");
    for (const auto& n : kept) spill(dir_ / n, "t");
    fs::create_directory(dir_ / (".qvz-" + d + "-dirXYZ"));
    EXPECT_EQ(platform::clean_stale_temp_files(dir_.string()), 2);
    for (const auto& n : gone) EXPECT_FALSE(fs::exists(dir_ / n)) << n;
    for (const auto& n : kept) EXPECT_TRUE(fs::exists(dir_ / n)) << n;
    EXPECT_TRUE(fs::is_directory(dir_ / (".qvz-" + d + "-dirXYZ")));
}

}  // namespace
