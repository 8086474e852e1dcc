// The test console: scripted keys, clicks and typed lines in; the screen model read back,
// and a record of every screen the program showed.
//
//   platform::HeadlessConsole& con = platform::use_headless_console();
//   con.key('B').key('\r').ext(scan::f1).click(0, 10, 5).line("12.5");
//   run_the_screen();
//   EXPECT_TRUE(con.script_empty());      // every scripted event was taken
//   EXPECT_TRUE(con.shown("OPTION MENU"));  // some screen shown on the way held the text
//
// A blocking read with an empty script, or a polling loop that keeps asking an empty
// script, throws ScriptExhausted; exit_program and fatal_exit throw ProgramExit while the
// console is installed through use_headless_console.
//
// Pacing: by default every poll drains the script. pause() holds back the rest of the
// script until the program next waits for input (a read with a timeout or a blocking read),
// so that two clicks reach two polls and a menu's start does not empty a click meant for it.
// paced() does that between every two events: each arrives only while the program waits,
// as a user's do.
#pragma once

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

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
    // The rest of the script arrives only once the program waits for input.
    HeadlessConsole& pause();
    bool script_empty() const { return steps_.empty(); }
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

    // The record of what was shown: every screen presented that differs from the one before,
    // in order (on by default; a long fuzz run turns it off). screens holds the characters,
    // rows joined by '\n'; models the same screens with their attributes.
    HeadlessConsole& record_screens(bool on) {
        recording_ = on;
        return *this;
    }
    std::vector<std::string> screens;
    std::vector<TextScreen> models;
    void forget_screens() {
        screens.clear();
        models.clear();
    }
    // True when some screen shown so far held the text: on one row, running on from one row
    // to the next, or broken over the rows of a box (blanks between the words made one).
    bool shown(std::string_view text) const;
    // The last screen shown that held the text, or null.
    const TextScreen* last_screen_with(std::string_view text) const;

    // Called with the model each time the program shows it (tests take snapshots here).
    std::function<void(const TextScreen&)> on_present;

    void present(const TextScreen& s) override;
    InputEvent next_event(int timeout_ms) override;
    bool has_mouse() const override { return mouse_; }
    void bell() override { ++bells; }
    void leave_program_mode() override { ++commands; }
    void enter_program_mode() override {}
    void shutdown() override {}

private:
    struct Step {
        bool pause = false;
        InputEvent event;
    };
    HeadlessConsole& push(const InputEvent& e);

    bool mouse_;
    std::deque<Step> steps_;
    int idle_polls_ = 0;
    int quick_polls_ = 0;
    bool paced_ = false;
    bool recording_ = true;
};

// Installs a fresh headless console (blank model, empty script) and returns it.
HeadlessConsole& use_headless_console(bool mouse = true);

// The 80 characters of screen row y (1-based) as CP437 bytes.
std::string row_text(int y);
// Characters from column x (1-based) of row y, n of them.
std::string text_at(int x, int y, int n);
// Attribute of a cell.
int attr_at(int x, int y);

// The characters of a screen, rows joined by '\n' (each row ends in one).
std::string screen_text(const TextScreen& s);
// Runs of blanks made one, trailing blanks dropped.
std::string single_blanks(std::string_view text);
// The text inside the side frames (CP437 186) of a screen's boxes, row after row.
std::string boxed_text(const std::string& screen);

}  // namespace platform
