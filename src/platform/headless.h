// The test console: scripted keys, clicks and typed lines in; the screen model read back.
#pragma once

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/console.h"

namespace platform {

// Thrown when the program waits for input that the script does not hold.
struct ScriptExhausted : std::runtime_error {
    ScriptExhausted() : std::runtime_error("the key script is exhausted") {}
};

class HeadlessConsole : public ConsoleBackend {
public:
    explicit HeadlessConsole(bool mouse) : mouse_(mouse) {}

    // Script: events are delivered in the order given.
    HeadlessConsole& key(int code);              // an ordinary character code
    HeadlessConsole& keys(std::string_view text);
    HeadlessConsole& ext(int scan_code);         // an extended key (0, scan code)
    HeadlessConsole& line(std::string_view text);  // the characters, then Enter
    // A press and release of button (0 left, 1 right, 2 middle) on a 0-based cell.
    HeadlessConsole& click(int button, int col, int row);
    HeadlessConsole& move(int col, int row);
    bool script_empty() const { return events_.empty(); }
    // Paced: scripted events arrive one at a time and only while the program waits for
    // input (a read with a timeout), as a user's do; a poll that does not wait finds none.
    // So a click reaches the window that waits for it, a polling loop handles a click before
    // the key scripted after it, and two scripted clicks stay two clicks. Off by default:
    // every poll then drains the script.
    HeadlessConsole& paced(bool on = true) {
        paced_ = on;
        return *this;
    }

    int presents = 0;
    int bells = 0;
    int commands = 0;  // times the terminal left program mode for a command

    // Called with the model each time the program shows it (tests take snapshots here).
    std::function<void(const TextScreen&)> on_present;

    void present(const TextScreen& s) override {
        ++presents;
        if (on_present) on_present(s);
    }
    InputEvent next_event(int timeout_ms) override;
    bool has_mouse() const override { return mouse_; }
    void bell() override { ++bells; }
    void leave_program_mode() override { ++commands; }
    void enter_program_mode() override {}
    void shutdown() override {}

private:
    bool mouse_;
    std::deque<InputEvent> events_;
    int idle_polls_ = 0;
    int quick_polls_ = 0;
    bool paced_ = false;
};

// Installs a fresh headless console (blank model, empty script) and returns it.
HeadlessConsole& use_headless_console(bool mouse = true);

// The 80 characters of screen row y (1-based) as CP437 bytes.
std::string row_text(int y);
// Characters from column x (1-based) of row y, n of them.
std::string text_at(int x, int y, int n);
// Attribute of a cell.
int attr_at(int x, int y);

}  // namespace platform
