#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/console.h"
#include "platform/dir.h"
#include "platform/exit.h"
#include "platform/tempfile.h"

namespace fs = std::filesystem;
using namespace platform;

TEST(DosWildcard, MatchesAsDosDid) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    const Case cases[] = {
        {"*.*", "run.gph", true},
        {"*.*", "README", true},  // "*.*" also takes names without "."
        {"*.*", "a.b.c", true},
        {"*.gph", "RUN.GPH", true},  // case does not matter
        {"*.GPH", "run.gph", true},
        {"*.gph", "run.gphx", false},
        {"*.gph", "run.dat", false},
        {"*.gph", "data.2024.gph", true},
        {"r*", "run.gph", true},
        {"r*", "xrun", false},
        {"ru?.gph", "run.gph", true},
        {"ru?.gph", "ru.gph", true},  // a trailing "?" may stand for nothing
        {"ru?.gph", "runs.gph", false},
        {"?un*", "un.x", false},  // a leading "?" needs a character
        {"data.*", "data", true},
        {"data.*", "data.txt", true},
        {"data.*", "database", false},
        {"*.", "README", true},  // only names without "."
        {"*.", "run.gph", false},
        {"*", "run.gph", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dos_wildcard_match(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
}

class FindFilesTest : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() / ("qvz_dir_test_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "sub.gph");
        for (const char* n : {"run.gph", "PARETO.GPH", "notes", ".hidden.gph", "x.dat"})
            std::ofstream(dir / n) << "1\n";
        fs::create_symlink(dir / "run.gph", dir / "link.gph");
        fs::create_symlink(dir / "missing", dir / "dangling.gph");
    }
    void TearDown() override {
        fs::permissions(dir, fs::perms::owner_all);
        fs::remove_all(dir);
    }
};

TEST_F(FindFilesTest, ListsOnlyRegularFilesMatchingThePattern) {
    std::vector<std::string> names;
    ASSERT_TRUE(find_files(dir.string(), "*.gph", names));
    std::sort(names.begin(), names.end());
    // No directory, no dangling link, no hidden file; names as they are on disk.
    EXPECT_EQ(names, (std::vector<std::string>{"PARETO.GPH", "link.gph", "run.gph"}));
    ASSERT_TRUE(find_files(dir.string(), "*.*", names));
    EXPECT_EQ(names.size(), 5u);
}

TEST_F(FindFilesTest, UnreadableDirectoryIsAFailure) {
    std::vector<std::string> names;
    EXPECT_FALSE(find_files((dir / "absent").string(), "*.*", names));
    if (::geteuid() != 0) {
        fs::permissions(dir, fs::perms::none);
        EXPECT_FALSE(find_files(dir.string(), "*.*", names));
    }
}

TEST(TempFile, RemovedWhenItsOwnerGoesAndAtTheLatestByTheCleanup) {
    std::string kept;
    {
        TempFile a;
        ASSERT_TRUE(a.create("qvzt"));
        kept = a.name();
        EXPECT_TRUE(fs::exists(kept));
        EXPECT_EQ(kept.rfind(temp_directory(), 0), 0u);
        TempFile b = std::move(a);  // ownership moves, the file stays
        EXPECT_TRUE(fs::exists(kept));
        EXPECT_FALSE(a.valid());
    }
    EXPECT_FALSE(fs::exists(kept));

    TempFile c;
    ASSERT_TRUE(c.create("qvzt"));
    kept = c.name();
    remove_all_temp_files();  // what an exit or a fatal signal does
    EXPECT_FALSE(fs::exists(kept));
}

// A console whose shutdown says, on a pipe, whether a file is still there: the terminal is
// shut down with the signals' old handlers restored, so whatever must go has gone by then.
class ShutdownProbe : public ConsoleBackend {
public:
    ShutdownProbe(std::string file, int fd) : file_(std::move(file)), fd_(fd) {}
    void present(const TextScreen&) override {}
    InputEvent next_event(int) override { return {}; }
    bool has_mouse() const override { return false; }
    void bell() override {}
    void leave_program_mode() override {}
    void enter_program_mode() override {}
    void shutdown() override {
        if (fd_ < 0) return;
        const char c = fs::exists(file_) ? 'L' : 'G';
        [[maybe_unused]] ssize_t w = ::write(fd_, &c, 1);
        ::close(fd_);
        fd_ = -1;
    }

private:
    std::string file_;
    int fd_;
};

TEST(TempFile, GoneBeforeTheTerminalIsShutDownOnEveryExit) {
    for (bool fatal : {false, true}) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        std::fflush(nullptr);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            set_exit_throws(false);
            TempFile t;
            if (!t.create("qvzt")) ::_exit(3);
            install_backend(std::make_unique<ShutdownProbe>(t.name(), fds[1]));
            if (fatal) fatal_exit("");
            exit_program(0);
        }
        ::close(fds[1]);
        char seen = '?';
        ASSERT_EQ(::read(fds[0], &seen, 1), 1) << "the child did not shut its console down";
        ::close(fds[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_EQ(seen, 'G') << (fatal ? "fatal_exit" : "exit_program") << " shut the terminal down first";
    }
}
