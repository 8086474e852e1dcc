// Whole-file reads refuse what is not a regular file, a named pipe without waiting.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"

namespace fs = std::filesystem;

TEST(ReadFile, OnlyRegularFilesAreRead) {
    const fs::path dir = fs::temp_directory_path() / ("qvz-files-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "plain") << "abc";
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    struct Case {
        const char* name;
        platform::ReadError read;
        int open_errno;  // 0: opens
    };
    for (const Case& c : {Case{"plain", platform::ReadError::none, 0}, Case{"pipe", platform::ReadError::not_a_file, EINVAL},
                          Case{".", platform::ReadError::not_a_file, EINVAL},
                          Case{"missing", platform::ReadError::missing, ENOENT}}) {
        const std::string path = (dir / c.name).string();
        std::vector<std::uint8_t> bytes;
        EXPECT_EQ(platform::read_file(path, bytes), c.read) << c.name;
        errno = 0;
        const int fd = platform::open_regular_for_reading(path);
        if (c.open_errno == 0) {
            EXPECT_GE(fd, 0) << c.name;
            if (fd >= 0) ::close(fd);
        } else {
            EXPECT_EQ(fd, -1) << c.name;
            EXPECT_EQ(errno, c.open_errno) << c.name;
        }
    }
    fs::remove_all(dir);
}
