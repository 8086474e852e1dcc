// The program itself under the harness: build/qvz started in a fresh directory that holds
// the sample shaft data, with every chart page shown saved as a PNG file in cap/.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "e2e/tmux_session.h"

namespace e2e {

inline std::string qvz_program() {
    const char* dir = std::getenv("QVZ_BINARY_DIR");
#ifdef QVZ_BINARY_DIR
    if (!dir) dir = QVZ_BINARY_DIR;
#endif
    return std::string(dir ? dir : ".") + "/qvz";
}

inline std::string sample_file(const char* name) {
    return std::string(QVZ_SOURCE_DIR) + "/data/samples/" + name;
}

// The text of a sample data file.
inline std::string sample_text(const char* name) {
    std::ifstream in(sample_file(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// qvz with the arguments, in a fresh directory holding shaft.dat and the given files.
inline TmuxSession start_qvz(const std::string& args,
                             const std::vector<std::pair<std::string, std::string>>& files = {}) {
    TmuxSession::Options o;
    o.env = {{"QVZ_GRAPHICS", "png"}, {"QVZ_CAPTURE_DIR", "cap"}};
    std::string cmd = "cp " + shell_quote(sample_file("shaft.dat")) + " . && ";
    for (const auto& [name, text] : files)
        cmd += "printf '%s' " + shell_quote(text) + " > " + shell_quote(name) + " && ";
    cmd += "exec " + shell_quote(qvz_program()) + " " + args;
    return TmuxSession({"sh", "-c", cmd}, o);
}

// The chart pages saved so far, in the order shown.
inline std::vector<std::filesystem::path> captured_pages(const TmuxSession& s) {
    std::vector<std::filesystem::path> v;
    std::error_code ec;
    // A page being written is a hidden temporary file until it is renamed into place.
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(s.work_dir()) / "cap", ec))
        if (e.path().filename().string().front() != '.') v.push_back(e.path());
    std::sort(v.begin(), v.end());
    return v;
}

// Answers the exit question with "yes" and expects a clean end: status 0, terminal restored.
inline void leave_qvz(TmuxSession& s) {
    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_for_text("Exit Program?")) << s.screen().text();
    s.send_keys({"Down", "Enter"});
    auto status = s.wait_for_exit();
    ASSERT_TRUE(status.has_value()) << s.screen().text();
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(s.terminal_leftovers(), "");
}

}  // namespace e2e
