// The menu engine end to end: the test driver's menu in a real pseudo-terminal under tmux,
// chosen by keys and by mouse clicks.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "e2e/tmux_session.h"

using namespace e2e;

namespace {

class MenuE2E : public ::testing::Test {
protected:
    void SetUp() override {
        if (!tmux_available()) GTEST_SKIP() << "tmux is not installed (scripts/install-deps.sh installs it)";
        ASSERT_EQ(access(testdriver().c_str(), X_OK), 0) << "build qvz_testdriver first: " << testdriver();
    }
};

// The driver's menu: "Test menu" at column 5 of row 5, so the responses start at column 24,
// rows 5-7 showing three of "A Alpha", "■ Beta" (disabled), "C Gamma", "D Delta", "E Epsilon".
// It ends with 10 + the chosen item, 9 when left without a choice.
TEST_F(MenuE2E, ChosenByKeysAndByClicks) {
    struct Step {
        std::string key;  // a tmux key name, or empty for a click
        int col = 0, row = 0, button = 0;
    };
    auto key = [](const char* k) { return Step{k}; };
    auto click = [](int col, int row, int button = 0) { return Step{"", col, row, button}; };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        int status;
        const char* shown;  // text on the screen before the last step, or null
    } cases[] = {
        {"Down skips the disabled item", {key("Down"), key("Enter")}, 12, nullptr},
        {"End scrolls to the last item", {key("End"), key("Enter")}, 14, "E Epsilon"},
        {"Esc leaves", {key("Escape")}, 9, nullptr},
        {"a click moves, a second click chooses", {click(24, 7), click(24, 7)}, 12, nullptr},
        {"a click on the disabled item is ignored", {click(24, 6), key("Enter")}, 10, nullptr},
        {"the PgDn label pages down", {click(31, 8), key("Enter")}, 12, nullptr},
        {"the right button leaves", {click(50, 15, 2)}, 9, nullptr},
        {"the F2 marker leaves", {click(40, 25)}, 9, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TmuxSession s({testdriver(), "menu"});
        ASSERT_TRUE(s.wait_for_text("Test menu")) << s.screen().text();
        Screen scr = s.screen();
        auto a = scr.find("A Alpha");
        ASSERT_TRUE(a);
        EXPECT_EQ(*a, (std::pair<int, int>{24, 5}));
        EXPECT_EQ(scr.at(24, 5).bg, 7) << "highlight bar";
        EXPECT_EQ(scr.at(24, 6).ch, "\u25A0") << "disabled key character";
        EXPECT_EQ(scr.at(24, 6).fg, 0) << "disabled item in the frame colour";
        EXPECT_TRUE(scr.contains("PgDn"));
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& st = c.steps[i];
            if (i + 1 == c.steps.size() && c.shown) {
                EXPECT_TRUE(s.wait_for_text(c.shown)) << s.screen().text();
            }
            if (st.key.empty()) s.click(st.col, st.row, st.button);
            else s.send_keys({st.key});
            usleep(150000);  // one step at a time, as a user acts
        }
        EXPECT_EQ(s.wait_for_exit(), c.status) << s.screen().text();
        EXPECT_EQ(s.terminal_leftovers(), "");
    }
}

}  // namespace
