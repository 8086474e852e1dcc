// The terminal console end to end: the test driver in a real pseudo-terminal under tmux.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

#include "e2e/tmux_session.h"

using namespace e2e;

namespace {

class TerminalE2E : public ::testing::Test {
protected:
    void SetUp() override {
        if (!tmux_available()) GTEST_SKIP() << "tmux is not installed (scripts/install-deps.sh installs it)";
        ASSERT_EQ(access(testdriver().c_str(), X_OK), 0) << "build qvz_testdriver first: " << testdriver();
    }
};

// Starts the driver in mode and waits for its first screen.
TmuxSession start_driver(const std::string& mode, std::string_view first_text,
                         TmuxSession::Options options = {}) {
    TmuxSession s({testdriver(), mode}, options);
    EXPECT_TRUE(s.wait_for_text(first_text)) << "the " << mode << " screen did not appear:\n" << s.screen().text();
    return s;
}

TEST_F(TerminalE2E, KeysArriveAsDosCodes) {
    TmuxSession s = start_driver("echo", "key echo");
    struct Case {
        std::vector<std::string> keys;
        std::string codes;
    } cases[] = {
        {{"Up"}, "0 72"},       {{"Down"}, "0 80"},      {{"Left"}, "0 75"},     {{"Right"}, "0 77"},
        {{"Home"}, "0 71"},     {{"End"}, "0 79"},       {{"PPage"}, "0 73"},    {{"NPage"}, "0 81"},
        {{"IC"}, "0 82"},       {{"DC"}, "0 83"},        {{"F1"}, "0 59"},       {{"F2"}, "0 60"},
        {{"F3"}, "0 61"},       {{"BTab"}, "0 15"},      {{"C-Home"}, "0 119"},  {{"C-Up"}, "0 141"},
        {{"C-Down"}, "0 145"},  {{"C-Left"}, "0 115"},   {{"C-Right"}, "0 116"}, {{"Escape"}, "27"},
        {{"Enter"}, "13"},      {{"Tab"}, "9"},          {{"BSpace"}, "8"},      {{"C-h"}, "8"},
    };
    int n = 0;
    for (const Case& c : cases) {
        s.send_keys(c.keys);
        std::string want = "event " + std::to_string(++n) + ": key " + c.codes;
        EXPECT_TRUE(s.wait_for_text(want)) << c.keys[0] << ": " << s.screen().row_text(4);
    }
    // Esc followed at once by a letter is two keys, not an escape sequence.
    s.send_bytes("\x1bq");
    EXPECT_TRUE(s.wait_for_text("event " + std::to_string(n + 1) + ": key 27"));
    EXPECT_TRUE(s.wait_for_text("event " + std::to_string(n + 2) + ": key 113"));
    // Typed UTF-8 text arrives in code page 437 and is shown back as the same characters.
    s.send_text("Héllo σ");
    EXPECT_TRUE(s.wait_for_text("text: qHéllo σ")) << s.screen().row_text(5);
    s.send_keys({"F10"});
    EXPECT_EQ(s.wait_for_exit(), 0);
    EXPECT_EQ(s.terminal_leftovers(), "");
}

TEST_F(TerminalE2E, MouseClicksAreReportedAtTheirCell) {
    TmuxSession s = start_driver("echo", "key echo");
    ASSERT_TRUE(s.wait_for_text("mouse: yes"));
    EXPECT_EQ(s.pane_format("#{mouse_button_flag} #{mouse_sgr_flag}"), "1 1") << "reporting is on";
    s.click(5, 3);
    EXPECT_TRUE(s.wait_for_text("event 1: click 0 at 4,2"));
    s.click(80, 25, 2);  // the right button is the DOS driver's button 1
    EXPECT_TRUE(s.wait_for_text("event 2: click 1 at 79,24"));
    s.click(1, 1, 1);  // the middle button is the DOS driver's button 2
    EXPECT_TRUE(s.wait_for_text("event 3: click 2 at 0,0"));
    s.send_keys({"F10"});
    EXPECT_EQ(s.wait_for_exit(), 0);
    EXPECT_EQ(s.terminal_leftovers(), "");
}

TEST_F(TerminalE2E, WithoutMouseReportingTheProgramHasNoMouse) {
    TmuxSession::Options no_mouse_asked;
    no_mouse_asked.env = {{"QVZ_NO_MOUSE", "1"}};
    TmuxSession::Options no_mouse_terminal;
    no_mouse_terminal.term = "vt100";
    for (const auto& o : {no_mouse_asked, no_mouse_terminal}) {
        SCOPED_TRACE(o.term);
        TmuxSession s = start_driver("echo", "key echo", o);
        EXPECT_TRUE(s.wait_for_text("mouse: no"));
        EXPECT_EQ(s.pane_format("#{mouse_standard_flag}#{mouse_button_flag}#{mouse_any_flag}"), "000");
        s.send_keys({"F10"});
        EXPECT_EQ(s.wait_for_exit(), 0);
    }
}

// The title is yellow (14) on magenta (5); "blink" blinks.
TEST_F(TerminalE2E, ColoursFollowWhatTheTerminalCanShow) {
    struct Case {
        std::string term;
        int fg, bg;
        bool bold, reverse;
    } cases[] = {
        {"tmux-256color", 14, 5, false, false},
        {"xterm", 6, 5, true, false},  // eight colours: the bright ones are bold
        {"vt100", -1, -1, true, true},  // no colours: a background shows as reverse
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term);
        TmuxSession::Options o;
        o.term = c.term;
        TmuxSession s = start_driver("echo", "key echo", o);
        Screen scr = s.screen();
        const ScreenCell& title = scr.at(2, 1);
        EXPECT_EQ(title.ch, "Q");
        EXPECT_EQ(title.fg, c.fg);
        EXPECT_EQ(title.bg, c.bg);
        EXPECT_EQ(title.bold, c.bold);
        EXPECT_EQ(title.reverse, c.reverse);
        auto blink = scr.find("blink");
        ASSERT_TRUE(blink);
        EXPECT_TRUE(scr.at(blink->first, blink->second).blink);
    }
}

TEST_F(TerminalE2E, ScreensShowTheirCharactersAndColours) {
    struct Probe {
        std::string text;  // found on the screen; its first cell is checked
        int fg, bg;
    };
    struct Case {
        std::string mode, first_text;
        std::vector<Probe> probes;
    } cases[] = {
        {"box", "The range chart",
         {{"╔═", 0, 7}, {"The range chart", 1, 7}, {"╝", 0, 7}}},
        {"keybar", "Prev (Esc)",
         {{"Esc", 4, 7}, {"Ctrl-Home", 1, 7}, {"F2", 1, 7}, {"F1)", 4, 7}, {"■ Prev", 10, 7}, {"■ Home", 0, 7}}},
        {"error", "ERROR in system_up",
         {{"***** read() ERROR", 14, 2}, {"╔", 0, 2}, {"╝", 0, 2}}},
        {"yesno", "Exit Program?",
         {{"Exit Program?", 15, 4}, {"no", 14, 7}, {"yes", 14, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        TmuxSession s = start_driver(c.mode, c.first_text);
        Screen scr = s.screen();
        EXPECT_EQ(scr.at(80, 1).bg, 3) << "screen background";
        EXPECT_EQ(scr.at(80, 25).bg, c.mode == "keybar" || c.mode == "yesno" ? 7 : 3) << "the bottom right cell too";
        for (const Probe& p : c.probes) {
            auto pos = scr.find(p.text);
            ASSERT_TRUE(pos) << p.text << " not on the screen:\n" << scr.text();
            const ScreenCell& cell = scr.at(pos->first, pos->second);
            EXPECT_EQ(cell.fg, p.fg) << p.text;
            EXPECT_EQ(cell.bg, p.bg) << p.text;
        }
    }
}

// The terminal's cursor is where the model has it, hidden when the model switches it off.
TEST_F(TerminalE2E, CursorFollowsTheModel) {
    TmuxSession shown = start_driver("fatal", "about to fail");  // solid cursor at column 10, row 10
    EXPECT_EQ(shown.pane_format("#{cursor_flag} #{cursor_x} #{cursor_y}"), "1 9 9");
    TmuxSession hidden = start_driver("echo", "key echo");
    EXPECT_EQ(hidden.pane_format("#{cursor_flag}"), "0");
}

TEST_F(TerminalE2E, YesNoQuestionEndsWithTheAnswer) {
    struct Case {
        std::vector<std::string> keys;
        int status;
    } cases[] = {{{"Enter"}, 10}, {{"Down", "Enter"}, 11}};
    for (const Case& c : cases) {
        TmuxSession s = start_driver("yesno", "Exit Program?");
        for (const auto& k : c.keys) {
            s.send_keys({k});
            usleep(100000);  // one key at a time, as a user types
        }
        EXPECT_EQ(s.wait_for_exit(), c.status);
        EXPECT_EQ(s.terminal_leftovers(), "");
    }
}

// Every way out leaves the terminal as it was: main screen, no mouse reporting, the cursor
// shown, line editing and echo on.
TEST_F(TerminalE2E, TerminalIsRestoredOnEveryWayOut) {
    struct Case {
        const char* name;
        std::string mode, first_text;
        std::vector<std::string> keys;
        int sig;  // sent instead of keys when nonzero
        int status;
        std::string after;  // text on the restored screen
    } cases[] = {
        {"normal end", "echo", "key echo", {"F10"}, 0, 0, ""},
        {"Ctrl-C", "echo", "key echo", {"C-c"}, 0, 130, ""},
        {"fatal error", "fatal", "about to fail", {"x"}, 0, 1, "a fatal error was asked for"},
        {"SIGTERM", "echo", "key echo", {}, SIGTERM, 128 + SIGTERM, ""},
        {"SIGHUP", "echo", "key echo", {}, SIGHUP, 128 + SIGHUP, ""},
        {"SIGINT", "echo", "key echo", {}, SIGINT, 128 + SIGINT, ""},
        {"SIGQUIT", "echo", "key echo", {}, SIGQUIT, 128 + SIGQUIT, ""},
        {"crash", "segv", "about to fail", {"x"}, 0, 128 + SIGSEGV, ""},
        {"abort", "abort", "about to fail", {"x"}, 0, 128 + SIGABRT, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TmuxSession s = start_driver(c.mode, c.first_text);
        ASSERT_EQ(s.pane_format("#{alternate_on} #{mouse_button_flag}"), "1 1") << "program mode was on";
        ASSERT_NE(cooked_mode_faults(s.pane_stty()).find("-icanon -echo -isig"), std::string::npos)
            << "raw mode was on";
        if (c.sig) {
            s.signal_program(c.sig);
        } else {
            s.send_keys(c.keys);
        }
        EXPECT_EQ(s.wait_for_exit(), c.status);
        EXPECT_EQ(s.terminal_leftovers(), "");
        if (!c.after.empty()) {
            EXPECT_TRUE(s.wait_for_text(c.after)) << s.screen().text();
        }
    }
}

TEST_F(TerminalE2E, SmallTerminalAsksToBeEnlargedUntilItIs) {
    TmuxSession s = start_driver("echo", "key echo");
    s.resize(60, 20);
    ASSERT_TRUE(s.wait_for_text("Please enlarge the terminal to 80 x 25 (now 60 x 20)")) << s.screen().text();
    s.send_text("x");  // not for a screen nobody sees
    usleep(200000);
    s.resize(100, 30);
    ASSERT_TRUE(s.wait_for_text("key echo"));
    Screen scr = s.screen();
    EXPECT_EQ(scr.find("QVZ test driver"), std::make_pair(2, 1)) << "the screen sits at the top left";
    EXPECT_FALSE(scr.contains("enlarge"));
    EXPECT_EQ(scr.at(81, 1).bg, -1) << "right of the screen stays blank";
    EXPECT_EQ(scr.at(1, 26).bg, -1) << "below the screen stays blank";
    s.send_text("y");
    EXPECT_TRUE(s.wait_for_text("event 1: key 121"));
    s.send_keys({"F10"});
    EXPECT_EQ(s.wait_for_exit(), 0);
}

TEST_F(TerminalE2E, CtrlZSuspendsWithTheTerminalRestoredAndResumeRedraws) {
    TmuxSession s = TmuxSession::shell({});
    ASSERT_TRUE(s.wait_for_text("$"));
    s.send_text(shell_quote(testdriver()) + " echo");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text("key echo")) << s.screen().text();
    s.send_keys({"C-z"});
    ASSERT_TRUE(s.wait_for_text("Stopped")) << s.screen().text();
    EXPECT_EQ(s.terminal_leftovers(false), "");
    s.send_text("stty -a > stty.txt; fg");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text("key echo")) << "redrawn on resume:\n" << s.screen().text();
    EXPECT_EQ(cooked_mode_faults(read_file_text(s.work_dir() + "/stty.txt")), "") << "while stopped";
    EXPECT_EQ(s.pane_format("#{alternate_on} #{mouse_button_flag}"), "1 1");
    s.send_text("k");
    EXPECT_TRUE(s.wait_for_text("event 1: key 107"));
    // A stop signal from outside restores the terminal the same way.
    s.signal_program(SIGTSTP);
    ASSERT_TRUE(s.wait_until([](const Screen& scr) {
        std::string t = scr.text();
        std::size_t first = t.find("Stopped");
        return first != std::string::npos && t.find("Stopped", first + 1) != std::string::npos;
    })) << s.screen().text();
    EXPECT_EQ(s.terminal_leftovers(false), "");
    s.send_text("fg");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text("event 1: key 107")) << "redrawn on resume:\n" << s.screen().text();
    s.send_keys({"F10"});
    ASSERT_TRUE(s.wait_until([](const Screen& scr) { return !scr.contains("key echo"); }));
    s.send_text("echo \"status=$?\"");
    s.send_keys({"Enter"});
    EXPECT_TRUE(s.wait_for_text("status=0"));
    EXPECT_EQ(s.terminal_leftovers(false), "");
}

TEST_F(TerminalE2E, OutsideCommandRunsInNormalModeAndTheScreenComesBack) {
    TmuxSession::Options o;
    o.env = {{"QVZ_SHELL_COMMAND", "stty -a > during.txt; echo outside-command-ran"}};
    TmuxSession s = start_driver("shell", "outside command", o);
    s.send_text("x");
    ASSERT_TRUE(s.wait_for_text("back from the command, status 0")) << s.screen().text();
    EXPECT_EQ(s.pane_format("#{alternate_on} #{mouse_button_flag}"), "1 1") << "program mode is back";
    EXPECT_EQ(cooked_mode_faults(read_file_text(s.work_dir() + "/during.txt")), "");
    s.send_text("x");
    EXPECT_EQ(s.wait_for_exit(), 0);
    EXPECT_EQ(s.terminal_leftovers(), "");
}

}  // namespace

namespace {

// The restoration checks above would pass vacuously if the harness could not see a
// terminal left behind: a program killed outright leaves everything on.
TEST_F(TerminalE2E, HarnessSeesATerminalLeftInProgramMode) {
    TmuxSession s = start_driver("echo", "key echo");
    s.signal_program(SIGKILL);
    EXPECT_EQ(s.wait_for_exit(), 128 + SIGKILL);
    std::string left = s.terminal_leftovers();
    for (const char* what : {"alternate screen on", "mouse reporting on", "cursor hidden", "-icanon", "-echo"})
        EXPECT_NE(left.find(what), std::string::npos) << what << " in: " << left;
}

}  // namespace

namespace {

// Without a terminal the program says why and ends with status 1 (no tmux needed).
TEST(TerminalStart, RefusesToRunWithoutATerminal) {
    std::FILE* p = popen((shell_quote(testdriver()) + " echo < /dev/null 2>&1").c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
    EXPECT_NE(out.find("qvz needs a terminal"), std::string::npos) << out;
    int status = std::system((shell_quote(testdriver()) + " echo < /dev/null > /dev/null 2>&1").c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
}

}  // namespace
