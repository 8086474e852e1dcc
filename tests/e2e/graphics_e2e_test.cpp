// Graphics pages on a real terminal: the character-cell picture through the terminal
// console, a key ending the wait, and the terminal left as it was found.
#include <gtest/gtest.h>
#include <unistd.h>

#include "e2e/tmux_session.h"

using namespace e2e;

TEST(GraphicsE2E, TheCellPictureShowsThePageUntilAKey) {
    if (!tmux_available()) GTEST_SKIP() << "tmux is not installed (scripts/install-deps.sh installs it)";
    const std::string demo = std::string(QVZ_BINARY_DIR) + "/qvz_gfxdemo";
    ASSERT_EQ(access(demo.c_str(), X_OK), 0) << "build qvz_gfxdemo first: " << demo;
    TmuxSession::Options o;
    o.env = {{"QVZ_GRAPHICS", "text"}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};
    TmuxSession s({demo}, o);
    // The test page's yellow frame runs round the whole screen in block characters.
    ASSERT_TRUE(s.wait_until([](const Screen& sc) {
        return sc.at(1, 1).ch == "\u2588" && sc.at(40, 25).ch == "\u2584" && sc.at(40, 25).fg == 14;
    })) << s.screen().text();
    const Screen shown = s.screen();
    EXPECT_EQ(shown.at(40, 1).ch, "\u2580") << "the frame's top edge is an upper half block";
    EXPECT_EQ(shown.at(40, 1).fg, 14);
    s.send_text("x");
    ASSERT_TRUE(s.wait_for_text("answer 120")) << s.screen().text();
    EXPECT_EQ(s.wait_for_exit(), 0);
    EXPECT_EQ(s.terminal_leftovers(), "");
}
