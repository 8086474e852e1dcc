// Support for the viewer and file-name tests: a paced headless console that keeps every
// screen the program waited on, and a scratch directory that is the current directory and
// also holds the temporary directory, so a test can see every temporary file left behind.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/exit.h"
#include "platform/headless.h"
#include "screen/mouse.h"
#include "screen/rows.h"

namespace viewer_test {

class RecordingConsole : public platform::HeadlessConsole {
public:
    RecordingConsole() : HeadlessConsole(true) { paced(); }
    std::vector<std::string> screens;  // every different screen shown, rows joined by '\n'
    bool shown(std::string_view text) const {
        for (const auto& s : screens)
            if (s.find(text) != std::string::npos) return true;
        return false;
    }
    void present(const platform::TextScreen& screen) override {
        std::string s;
        for (int y = 1; y <= platform::text_rows; ++y) {
            for (int x = 1; x <= platform::text_cols; ++x) s.push_back(static_cast<char>(screen.at(x, y).ch));
            s.push_back('\n');
        }
        if (screens.empty() || screens.back() != s) screens.push_back(std::move(s));
    }
};

inline RecordingConsole& use_recording_console() {
    auto owned = std::make_unique<RecordingConsole>();
    RecordingConsole& ref = *owned;
    platform::install_backend(std::move(owned));
    platform::set_exit_throws(true);
    mouse_init();
    return ref;
}

// A fresh current directory with a "tmp" directory inside it as TMPDIR.
class Scratch {
public:
    Scratch() {
        old_ = std::filesystem::current_path();
        std::string tmpl = (std::filesystem::temp_directory_path() / "qvz-viewer-XXXXXX").string();
        dir_ = ::mkdtemp(tmpl.data());
        std::filesystem::current_path(dir_);
        std::filesystem::create_directory(dir_ / "tmp");
        const char* t = std::getenv("TMPDIR");
        had_tmpdir_ = t != nullptr;
        if (t) old_tmpdir_ = t;
        ::setenv("TMPDIR", (dir_ / "tmp").c_str(), 1);
    }
    ~Scratch() {
        if (had_tmpdir_) ::setenv("TMPDIR", old_tmpdir_.c_str(), 1);
        else ::unsetenv("TMPDIR");
        std::filesystem::current_path(old_);
        std::error_code ec;
        std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(dir_, ec);
    }
    const std::filesystem::path& path() const { return dir_; }
    // The temporary files that exist now.
    std::vector<std::string> temp_files() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir_ / "tmp")) names.push_back(e.path().filename());
        return names;
    }

private:
    std::filesystem::path old_, dir_;
    std::string old_tmpdir_;
    bool had_tmpdir_ = false;
};

inline void write_text(const std::string& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// Rows in memory as the viewer and the menus take them.
inline std::vector<std::array<char, row_bytes>> make_rows(const std::vector<std::string>& lines) {
    std::vector<std::array<char, row_bytes>> rows(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) std::snprintf(rows[i].data(), row_bytes, "%s", lines[i].c_str());
    return rows;
}

inline std::string screen_text(int x, int y, int n) { return platform::text_at(x, y, n); }

inline std::vector<std::uint8_t> whole_screen() {
    std::vector<std::uint8_t> s(4000);
    platform::gettext(1, 1, 80, 25, s.data());
    return s;
}

}  // namespace viewer_test
