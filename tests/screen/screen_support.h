// Test support for the text-screen framework: a scripted console that can hold back the
// rest of its script until the program waits (so that two clicks reach two polls), and
// remembers every screen the program showed; a scratch directory per test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <algorithm>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/exit.h"
#include "platform/headless.h"

namespace screen_test {

class ScriptConsole : public platform::ConsoleBackend {
public:
    explicit ScriptConsole(bool mouse) : mouse_(mouse) {}

    ScriptConsole& key(int code) { return push_key(code & 0xFF); }
    ScriptConsole& keys(std::string_view text) {
        for (char c : text) key(static_cast<unsigned char>(c));
        return *this;
    }
    ScriptConsole& ext(int scan) { return push_key(platform::extended_key | (scan & 0xFF)); }
    // A press and release of button (0 left, 1 right, 2 middle) on a 0-based cell.
    ScriptConsole& click(int button, int col, int row) {
        mouse_event(platform::MouseEvent::Kind::press, button, col, row);
        return mouse_event(platform::MouseEvent::Kind::release, button, col, row);
    }
    ScriptConsole& move(int col, int row) { return mouse_event(platform::MouseEvent::Kind::move, -1, col, row); }
    // The rest of the script arrives only once the program waits for input.
    ScriptConsole& pause() {
        script_.push_back(Step{true, {}});
        return *this;
    }
    bool script_empty() const { return script_.empty(); }

    int bells = 0;
    std::vector<std::string> screens;  // every different screen shown, rows joined by '\n'

    // True when some screen shown so far held the text.
    bool shown(std::string_view text) const {
        for (const auto& s : screens) {
            if (s.find(text) != std::string::npos) return true;
            std::string stream = s;  // text that ran on from one row to the next
            std::erase(stream, '\n');
            if (stream.find(text) != std::string::npos) return true;
            if (boxed_text(s).find(single_blanks(text)) != std::string::npos) return true;
        }
        return false;
    }

    // Runs of blanks made one, so that a text broken over the rows of a box reads as one.
    static std::string single_blanks(std::string_view text) {
        std::string out;
        for (char c : text)
            if (c != ' ' || (!out.empty() && out.back() != ' ')) out.push_back(c);
        while (!out.empty() && out.back() == ' ') out.pop_back();
        return out;
    }

    // The text inside the side frames of a screen's boxes, row after row.
    static std::string boxed_text(const std::string& screen) {
        std::string joined;
        std::size_t begin = 0;
        while (begin < screen.size()) {
            std::size_t end = screen.find('\n', begin);
            if (end == std::string::npos) end = screen.size();
            std::string_view row(screen.data() + begin, end - begin);
            std::size_t l = row.find('\xBA'), r = row.rfind('\xBA');
            if (l != std::string_view::npos && r > l + 1) joined += std::string(row.substr(l + 1, r - l - 1)) + ' ';
            begin = end + 1;
        }
        return single_blanks(joined);
    }

    void present(const platform::TextScreen& screen) override {
        std::string s;
        for (int y = 1; y <= platform::text_rows; ++y) {
            for (int x = 1; x <= platform::text_cols; ++x) s.push_back(static_cast<char>(screen.at(x, y).ch));
            s.push_back('\n');
        }
        if (screens.empty() || screens.back() != s) screens.push_back(std::move(s));
    }
    platform::InputEvent next_event(int timeout_ms) override {
        while (!script_.empty()) {
            Step step = script_.front();
            if (!step.pause) {
                script_.pop_front();
                idle_ = 0;
                return step.event;
            }
            if (timeout_ms == 0) return {};
            script_.pop_front();
            if (timeout_ms > 0) return {};
        }
        if (timeout_ms < 0 || ++idle_ > 2000) {
            idle_ = 0;
            throw platform::ScriptExhausted();
        }
        return {};
    }
    bool has_mouse() const override { return mouse_; }
    void bell() override { ++bells; }
    void leave_program_mode() override {}
    void enter_program_mode() override {}
    void shutdown() override {}

private:
    struct Step {
        bool pause;
        platform::InputEvent event;
    };
    ScriptConsole& push_key(int code) {
        platform::InputEvent e;
        e.kind = platform::InputEvent::Kind::key;
        e.key = code;
        script_.push_back(Step{false, e});
        return *this;
    }
    ScriptConsole& mouse_event(platform::MouseEvent::Kind kind, int button, int col, int row) {
        platform::InputEvent e;
        e.kind = platform::InputEvent::Kind::mouse;
        e.mouse = platform::MouseEvent{kind, button, col, row};
        script_.push_back(Step{false, e});
        return *this;
    }
    bool mouse_;
    std::deque<Step> script_;
    int idle_ = 0;
};

// Installs a fresh scripted console (blank screen) and returns it.
inline ScriptConsole& use_script_console(bool mouse = true) {
    auto owned = std::make_unique<ScriptConsole>(mouse);
    ScriptConsole& ref = *owned;
    platform::install_backend(std::move(owned));
    platform::set_exit_throws(true);
    return ref;
}

// A fresh directory that is the current directory for the test's duration.
class ScratchDir {
public:
    ScratchDir() {
        old_ = std::filesystem::current_path();
        std::string tmpl = (std::filesystem::temp_directory_path() / "qvz-screen-XXXXXX").string();
        dir_ = ::mkdtemp(tmpl.data());
        std::filesystem::current_path(dir_);
    }
    ~ScratchDir() {
        std::filesystem::current_path(old_);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    const std::filesystem::path& path() const { return dir_; }

private:
    std::filesystem::path old_, dir_;
};

inline void write_text(const std::string& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

inline std::vector<std::uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace screen_test
