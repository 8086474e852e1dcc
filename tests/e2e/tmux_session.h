// End-to-end harness: a real program in a pseudo-terminal of a private tmux server. Keys go
// in as a terminal sends them; the screen comes back through `capture-pane -e`, cell by
// cell with its colours.
//
//   e2e::TmuxSession s(e2e::program_command({e2e::testdriver(), "echo"}));
//   ASSERT_TRUE(s.wait_for_text("key echo"));
//   s.send_keys({"Up"});
//   EXPECT_TRUE(s.wait_for_text("event 1: key 0 72"));
//
// The server is killed when the session object goes, whatever the test's outcome.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

// One character cell as the terminal shows it. Colours are DOS colour numbers (foreground
// 0-15, background 0-15), or -1 for the terminal's default colour.
struct ScreenCell {
    std::string ch = " ";  // UTF-8
    int fg = -1, bg = -1;
    bool bold = false, blink = false, reverse = false;
};

struct Screen {
    int cols = 0, rows = 0;
    std::vector<ScreenCell> cells;  // row by row

    // 1-based column and row.
    const ScreenCell& at(int x, int y) const { return cells[static_cast<std::size_t>((y - 1) * cols + (x - 1))]; }
    // Row y (1-based) as UTF-8 text.
    std::string row_text(int y) const;
    std::string text() const;  // all rows, each ending in '\n'
    bool contains(std::string_view s) const;
    // 1-based column and row of the first occurrence of s, or nullopt.
    std::optional<std::pair<int, int>> find(std::string_view s) const;
};

// Parses `capture-pane -p -e -N` output (text with SGR colour sequences) into cells.
Screen parse_capture(std::string_view capture, int cols, int rows);

// True when tmux can be run.
bool tmux_available();

// The test driver built beside the tests (QVZ_BINARY_DIR/qvz_testdriver).
std::string testdriver();

// Quotes a word for /bin/sh.
std::string shell_quote(std::string_view s);

// What `stty -a` output shows of a terminal not in its normal (cooked) mode, such as
// "terminal in -icanon -echo"; empty when none.
std::string cooked_mode_faults(const std::string& stty);

// A whole file, or "" when it cannot be read.
std::string read_file_text(const std::string& path);

using namespace std::chrono_literals;

class TmuxSession {
public:
    struct Options {
        int cols = 80, rows = 25;
        std::string term = "tmux-256color";  // TERM inside the pane
        std::vector<std::pair<std::string, std::string>> env;  // more variables for the program
    };

    // Starts argv in a fresh tmux server's only pane, in a fresh working directory. When the
    // program ends, its exit status (128 + n for signal n) and the terminal's modes
    // (`stty -a`) are recorded; the pane stays open so its state can be read.
    explicit TmuxSession(const std::vector<std::string>& argv);
    TmuxSession(const std::vector<std::string>& argv, const Options& options);
    // An interactive shell with job control instead of one program (type commands with
    // send_text and send_keys({"Enter"})).
    static TmuxSession shell(const Options& options);
    ~TmuxSession();
    TmuxSession(TmuxSession&&) noexcept;
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    // tmux key names: "Up", "F1", "Escape", "C-Home", "Enter", "C-z" …
    void send_keys(const std::vector<std::string>& keys);
    // Literal text, UTF-8.
    void send_text(std::string_view text);
    // Bytes exactly as a terminal writes them to the program.
    void send_bytes(std::string_view bytes);
    // A mouse click as an xterm in SGR mode reports it: press and release at a 1-based
    // column and row; button 0 left, 1 middle, 2 right (the terminal's numbering).
    void click(int col, int row, int button = 0);
    void resize(int cols, int rows);
    // Sends a signal to the program (not in a shell session).
    void signal_program(int sig);

    Screen screen();
    // Polls the screen until pred holds; false at the timeout.
    bool wait_until(const std::function<bool(const Screen&)>& pred,
                    std::chrono::milliseconds timeout = 10s);
    bool wait_for_text(std::string_view text, std::chrono::milliseconds timeout = 10s);

    // A tmux format of the pane, such as "#{alternate_on}".
    std::string pane_format(const std::string& format);

    // Waits for the program to end; its exit status (128 + n for signal n), or nullopt.
    std::optional<int> wait_for_exit(std::chrono::milliseconds timeout = 10s);
    // `stty -a` of the pane's terminal now (while the program runs).
    std::string pane_stty();
    // `stty -a` in the pane after the program ended.
    std::string stty_after_exit() const;
    // The pane's modes that a program may leave behind: alternate screen, mouse reporting
    // and a hidden cursor, and with with_stty the modes recorded after the program's end
    // (raw mode, no echo). Empty when none is left; else a description of each.
    std::string terminal_leftovers(bool with_stty = true);

    const std::string& work_dir() const { return dir_; }
    // Runs tmux on this session's server; its standard output.
    std::string tmux(const std::vector<std::string>& args, int* status = nullptr) const;

private:
    TmuxSession() = default;
    void start(const std::string& command, const Options& options);

    std::string socket_;
    std::string dir_;
    std::string target_ = "qvz";
    int cols_ = 80, rows_ = 25;
    bool live_ = false;
};

}  // namespace e2e
