// The terminal back end's output, sent to a file instead of a terminal.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/cp437.h"
#include "platform/terminal.h"

using namespace platform;

namespace {

// A terminal console writing to a temporary file; new_output() gives what it wrote since
// the last call.
class TerminalOutput {
public:
    // When the console cannot be opened, the pointer stays null and the reason is in error, so a
    // test must check console before using it. The last call throws away what opening wrote, so a
    // test sees only what its own calls cause.
    explicit TerminalOutput(const char* term = "xterm-256color") {
        file_ = std::tmpfile();
        TerminalOptions o;
        o.own_terminal = false;
        o.output = file_;
        o.term = term;
        console = open_terminal_console(o, &error);
        new_output();
    }
    ~TerminalOutput() {
        // The console was given this stream, so it has to go first. Left to the normal destruction
        // of members, it would go after the stream is closed.
        console.reset();
        std::fclose(file_);
    }
    std::string new_output() {
        // The size is taken from the file itself, which does not yet hold what is still in the
        // stream's buffer.
        std::fflush(file_);
        struct stat st {};
        fstat(fileno(file_), &st);
        std::string s(static_cast<std::size_t>(st.st_size - read_), '\0');
        if (!s.empty()) {
            // Reads at a given offset without moving the file position, so the console's next
            // write still lands at the end.
            ssize_t n = pread(fileno(file_), s.data(), s.size(), read_);
            s.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        }
        read_ = st.st_size;
        return s;
    }
    std::unique_ptr<ConsoleBackend> console;
    std::string error;

private:
    std::FILE* file_;
    // Offset up to which the output has been handed out; the next call returns the bytes from here
    // to the end of the file.
    off_t read_ = 0;
};

// Encodes in one, two or three bytes, which is enough for characters below 0x10000. For example
// 0xE9 becomes C3 A9, and 0x2554 becomes E2 95 94.
std::string utf8(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

TEST(TerminalOutput, WritesOnlyWhatChanged) {
    TerminalOutput t;
    ASSERT_TRUE(t.console) << t.error;
    TextScreen s;
    for (int y = 1; y <= text_rows; ++y)
        for (int x = 1; x <= text_cols; ++x)
            s.at(x, y) = Cell{static_cast<std::uint8_t>('A' + (x + y) % 26), static_cast<std::uint8_t>(0x17)};
    t.console->present(s);
    EXPECT_GT(t.new_output().size(), 2000u);
    t.console->present(s);
    EXPECT_EQ(t.new_output(), "") << "an unchanged screen is not sent again";
    // The fill put 'A' here, as (40 + 12) % 26 is 0, with colours 0x17, so both the character and
    // the colours change. The fill uses only A to Z, so '#' is new to the screen.
    s.at(40, 12) = Cell{'#', 0x1E};
    t.console->present(s);
    std::string one = t.new_output();
    EXPECT_NE(one.find('#'), std::string::npos);
    EXPECT_LT(one.size(), 64u) << "one changed cell: a cursor move, its colours, the character, a reset";
}

TEST(TerminalOutput, EveryCodePageCharacterIsSentAsItsUnicodeCharacter) {
    TerminalOutput t;
    ASSERT_TRUE(t.console) << t.error;
    // Codes go 32 to a line on every second column and row, reaching column 64 and row 16. Code
    // 201, for example, lands at column 20, row 14.
    TextScreen s;
    // The 256 codes, each between blanks.
    for (int code = 0; code < 256; ++code)
        s.at(2 + 2 * (code % 32), 2 + 2 * (code / 32)) = Cell{static_cast<std::uint8_t>(code), 0x07};
    t.console->present(s);
    std::string out = t.new_output();
    for (int code = 1; code < 256; ++code) {
        // The blanks between the codes would make this search succeed whatever code 32 was sent
        // as.
        if (code == ' ') continue;
        std::string ch = utf8(cp437_to_unicode(static_cast<std::uint8_t>(code)));
        EXPECT_NE(out.find(ch), std::string::npos) << "code " << code;
    }
    // Code 0 is a blank: no NUL byte reaches the terminal.
    EXPECT_EQ(out.find('\0'), std::string::npos);
}

TEST(TerminalOutput, ShutdownLeavesTheTerminalUsable) {
    TerminalOutput t;
    ASSERT_TRUE(t.console) << t.error;
    TextScreen s;
    // With the cursor hidden by this screen, shutdown has something to undo.
    s.cursor = CursorShape::off;
    t.console->present(s);
    // Drops what drawing wrote, so that the sequences looked for below can only come from
    // shutdown.
    t.new_output();
    t.console->shutdown();
    std::string out = t.new_output();
    EXPECT_NE(out.find("\x1b[?1000l"), std::string::npos) << "mouse reporting off";
    EXPECT_NE(out.find("\x1b[?25h"), std::string::npos) << "cursor shown";
    EXPECT_NE(out.find("\x1b[?1049l"), std::string::npos) << "alternate screen left";
    EXPECT_NE(out.find("\x1b[0 q"), std::string::npos) << "the terminal's own cursor shape";
    EXPECT_EQ(out.find("\x1b[2 q"), std::string::npos) << "no steady block left behind";
    t.console->shutdown();
    EXPECT_EQ(t.new_output(), "") << "a second shutdown does nothing";
}

TEST(TerminalOutput, BellReachesTheTerminalAtOnce) {
    TerminalOutput t;
    ASSERT_TRUE(t.console) << t.error;
    t.console->present(TextScreen{});
    t.new_output();
    t.console->bell();
    // The whole output is compared, so the bell must not bring a redraw or a cursor move with it.
    EXPECT_EQ(t.new_output(), "\a");
}

TEST(TerminalOutput, AMissingEntryFallsBackToItsFamily) {
    // Fallbacks run from the closest to the most general and leave out the name that was asked
    // for, which is why plain "xterm" has none.
    EXPECT_EQ(terminal_family("xterm-kitty"), (std::vector<std::string>{"xterm-256color", "xterm"}));
    EXPECT_EQ(terminal_family("xterm-256color"), (std::vector<std::string>{"xterm"}));
    EXPECT_TRUE(terminal_family("xterm").empty());
    // A type this machine cannot know, of a family it knows, drives the screen as xterm.
    TerminalOutput t("xterm-qvz-no-such-variant");
    ASSERT_TRUE(t.console) << t.error;
    TextScreen s;
    s.cells[0].ch = 'Q';
    t.console->present(s);
    EXPECT_NE(t.new_output().find('Q'), std::string::npos);
}

TEST(TerminalOutput, UnknownTerminalTypeIsRefusedWithAReason) {
    // Unlike the variant above, this name leads to no known family, so opening fails and the
    // message has to name the type that was asked for.
    TerminalOutput t("no-such-terminal-type");
    EXPECT_FALSE(t.console);
    EXPECT_NE(t.error.find("no-such-terminal-type"), std::string::npos);
}

}  // namespace
