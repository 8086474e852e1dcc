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
    // The picture in the terminal-graphics library's symbols fills the rows above the last,
    // which says how to save pages; the test page's frame runs along the top row.
    ASSERT_TRUE(s.wait_for_text("Press a key.  QVZ_CAPTURE_DIR=DIR saves every chart")) << s.screen().text();
    const Screen shown = s.screen();
    EXPECT_EQ(shown.row_text(25).rfind("Press a key.", 0), 0u) << shown.row_text(25);
    int marked_top = 0, marked_middle = 0;
    for (int x = 1; x <= 80; ++x) {
        // An empty braille pattern is a blank cell too.
        marked_top += shown.at(x, 1).ch != " " && shown.at(x, 1).ch != "\u2800";
        marked_middle += shown.at(x, 12).ch != " " && shown.at(x, 12).ch != "\u2800";
    }
    EXPECT_GT(marked_top, 60) << shown.text();
    EXPECT_GT(marked_middle, 0) << shown.text();
    s.send_text("x");
    ASSERT_TRUE(s.wait_for_text("answer 120")) << s.screen().text();
    EXPECT_EQ(s.wait_for_exit(), 0);
    EXPECT_EQ(s.terminal_leftovers(), "");
}
