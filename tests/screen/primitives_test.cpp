#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/console.h"
#include "platform/record.h"
#include "screen/mouse.h"
#include "screen/paragraph.h"
#include "screen/primitives.h"
#include "screen/screen_state.h"
#include "settings/current_settings.h"
#include "support/test_kit.h"

using namespace test_kit;
using platform::attr_at;
using platform::row_text;
using platform::text_at;
namespace rec = platform::rec;

namespace {

int attr(int fg, int bg) { return fg | (bg << 4); }

const std::int16_t default_colours[29] = {3, 7, 0, 1, 4, 14, 15, 9, 0, 14, 7, 7, 10, 1, 4,
                                          7, 1, 4, 7, 0, 1, 5, 0, 14, 2, 0, 14, 5, 14};

class Primitives : public ::testing::Test {
protected:
    void SetUp() override {
        delete cfg;
        cfg = nullptr;
        banner_on = 0;
        replay_delay = 0;
        optcfg = nullptr;
    }
    void TearDown() override { optcfg = nullptr; }
    test_kit::Scratch dir;
};

TEST_F(Primitives, MissingConfigurationIsCreatedWithTheDefaults) {
    auto& con = platform::use_headless_console(true);
    EXPECT_EQ(system_up(), 1);
    ASSERT_NE(cfg, nullptr);
    auto b = read_bytes("intface.cfg");
    ASSERT_EQ(b.size(), 73u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 15), std::string("intface.cfg\0\0\0\0", 15));
    for (int i = 0; i < 29; ++i) EXPECT_EQ(rec::get_i16(b, 15 + 2 * i), default_colours[i]) << "field " << i;
    EXPECT_FALSE(con.shown("Mouse")) << "with a mouse there is no warning";
    EXPECT_EQ(mouse_present, 1);
}

TEST_F(Primitives, EveryFieldIsReadFromItsOffset) {
    std::vector<std::uint8_t> b(73, 0);
    rec::put_text(b, 0, 15, "intface.cfg");
    for (int i = 0; i < 29; ++i) rec::put_i16(b, 15 + 2 * i, static_cast<std::int16_t>(100 + i));
    write_text("intface.cfg", std::string(b.begin(), b.end()));
    platform::use_headless_console(true);
    system_up();
    const std::int16_t got[] = {cfg->screen_bg,    cfg->info_bg,         cfg->info_frame,     cfg->info_text,
                                cfg->menu_text_bg, cfg->menu_text_frame, cfg->menu_text_text, cfg->response_bg,
                                cfg->response_frame, cfg->response_text, cfg->highlight_bg,   cfg->keybar_bg,
                                cfg->keybar_marker, cfg->keybar_text,    cfg->keybar_active,  cfg->reserved[0],
                                cfg->reserved[1],  cfg->reserved[2],     cfg->reserved[3],    cfg->reserved[4],
                                cfg->reserved[5],  cfg->input_bg,        cfg->input_frame,    cfg->input_prompt,
                                cfg->message_bg,   cfg->message_frame,   cfg->message_text,   cfg->banner_bg,
                                cfg->banner_text};
    for (int i = 0; i < 29; ++i) EXPECT_EQ(got[i], 100 + i) << "field at offset " << 15 + 2 * i;
    // And written back byte for byte.
    std::vector<std::uint8_t> again(73);
    encode_interface_config(*cfg, again.data());
    EXPECT_EQ(again, b);
}

TEST_F(Primitives, ShortConfigurationKeepsTheDefaultsForTheMissingBytes) {
    std::vector<std::uint8_t> b(20, 0);  // the name, the screen background, info bg, half a field
    rec::put_text(b, 0, 15, "intface.cfg");
    rec::put_i16(b, 15, 6);
    rec::put_i16(b, 17, 2);
    b[19] = 9;
    write_text("intface.cfg", std::string(b.begin(), b.end()));
    platform::use_headless_console(true);
    system_up();
    EXPECT_EQ(cfg->screen_bg, 6);
    EXPECT_EQ(cfg->info_bg, 2);
    EXPECT_EQ(cfg->info_frame, 0) << "a field the file only half holds keeps its default";
    EXPECT_EQ(cfg->banner_text, 14);
    EXPECT_EQ(read_bytes("intface.cfg").size(), 20u) << "the file is not rewritten";
}

TEST_F(Primitives, ConfigurationThatCannotBeWrittenKeepsTheDefaultsInMemory) {
    std::filesystem::create_directory("intface.cfg");
    auto& con = platform::use_headless_console(true);
    con.key(' ');
    system_up();
    EXPECT_TRUE(con.shown("***** ERROR!  Could not open file \"intface.cfg\" in create_config() *****"));
    EXPECT_EQ(cfg->screen_bg, 3);
    EXPECT_EQ(cfg->message_bg, 2);
    EXPECT_TRUE(std::filesystem::is_directory("intface.cfg"));
}

TEST_F(Primitives, WithoutAMouseTheWarningWaitsForOneKey) {
    auto& con = platform::use_headless_console(false);
    con.key('x').key('y');
    EXPECT_EQ(system_up(), 0);
    EXPECT_TRUE(con.shown("Error Initiating Mouse!"));
    EXPECT_TRUE(con.shown("Mouse Capability Not Available."));
    EXPECT_TRUE(con.shown("Press Any Key To Continue."));
    EXPECT_EQ(platform::getch(), 'y') << "one key dismisses it";
    EXPECT_EQ(mouse_present, 0);
}

TEST_F(Primitives, TextBoxFrameAndPlacement) {
    platform::use_headless_console();
    text_row rows[2] = {"ab", "abcd"};
    EXPECT_EQ(draw_text_box(-1, -1, 0, 1, 14, 15, rows, 2), 4);
    EXPECT_EQ(text_at(38, 12, 2), "ab");
    EXPECT_EQ(text_at(38, 13, 4), "abcd");
    EXPECT_EQ(text_at(36, 11, 8), "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xBB");
    EXPECT_EQ(text_at(36, 12, 8), "\xBA ab   \xBA");
    EXPECT_EQ(text_at(36, 14, 8), "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xBC");
    EXPECT_EQ(text_at(35, 12, 1), " ");
    EXPECT_EQ(text_at(44, 12, 1), " ");
    EXPECT_EQ(attr_at(36, 11), attr(15, 1));
    EXPECT_EQ(attr_at(38, 12), attr(14, 1));

    // "Press Any Key": on the frame of a wide box, at the bottom right of the screen otherwise.
    text_row wide[1] = {"fourteen chars"};
    draw_text_box(10, 5, 1, 2, 14, 0, wide, 1);
    EXPECT_EQ(text_at(10 + 14 - 13, 6, 13), "Press Any Key");
    EXPECT_EQ(attr_at(11, 6), attr(0, 2));
    text_row narrow[1] = {"thirteen char"};
    platform::clrscr();
    draw_text_box(10, 5, 1, 2, 14, 0, narrow, 1);
    EXPECT_EQ(text_at(65, 25, 13), "Press Any Key");
    EXPECT_EQ(attr_at(65, 25), attr(15, 1));
}

TEST_F(Primitives, BannerOf79IsShownAnd80IsRefused) {
    auto& con = platform::use_headless_console();
    std::string b79(79, 'B');
    EXPECT_EQ(show_banner(1, b79.c_str()), 0);
    EXPECT_EQ(text_at(1, 1, 79), b79);
    EXPECT_EQ(attr_at(1, 1), attr(14, 5));
    EXPECT_EQ(show_banner(1, "QVZ"), 0);
    EXPECT_EQ(text_at(38, 1, 3), "QVZ") << "centred at (80 - 3) / 2";
    EXPECT_EQ(attr_at(1, 1), attr(14, 5));
    std::string b80(80, 'X');
    con.key(' ');
    EXPECT_EQ(show_banner(1, b80.c_str()), -1);
    EXPECT_TRUE(con.shown("***** ERROR!  Banner is too long for line *****"));
    EXPECT_EQ(text_at(38, 1, 3), "QVZ") << "the row stays as it was";
    show_banner(0, "");
    EXPECT_EQ(row_text(1), std::string(80, ' '));
    EXPECT_EQ(attr_at(1, 1) >> 4, 3);
}

TEST_F(Primitives, ClearScreenRedrawsTheBannerWhenItIsOn) {
    platform::use_headless_console();
    std::strcpy(banner_text, "QVZ");
    banner_on = 1;
    platform::gotoxy(5, 5);
    platform::cputs("old");
    clear_screen();
    EXPECT_EQ(text_at(38, 1, 3), "QVZ");
    EXPECT_EQ(text_at(5, 5, 3), "   ");
    EXPECT_EQ(attr_at(5, 5) >> 4, 3);
    banner_on = 0;
    clear_screen();
    EXPECT_EQ(text_at(38, 1, 3), "   ");
}

TEST_F(Primitives, KeyBarShowsTheActiveKeys) {
    platform::use_headless_console();
    const std::string bar = "   Prev (Esc)      Home (Ctrl-Home)      Exit (F2)      Help (F1)";
    struct Key {
        int flag, name_col, marker_col;
    } keys[] = {{key_esc, 10, 2}, {key_ctrl_home, 26, 18}, {key_f2, 48, 40}, {key_f1, 63, 55}};
    for (int flags : {0, key_f2 | key_f1, key_esc | key_ctrl_home, 15}) {
        draw_key_bar(flags);
        std::string expected = bar + std::string(80 - bar.size(), ' ');
        for (const Key& k : keys) expected[k.marker_col - 1] = '\xFE';
        EXPECT_EQ(row_text(25), expected) << flags;
        for (const Key& k : keys) {
            bool active = flags & k.flag;
            EXPECT_EQ(attr_at(k.name_col, 25), active ? attr(4, 7) : attr(1, 7)) << flags << " " << k.name_col;
            EXPECT_EQ(text_at(k.marker_col, 25, 1), "\xFE");
            EXPECT_EQ(attr_at(k.marker_col, 25), active ? attr(10, 7) : attr(0, 7)) << flags;
        }
        EXPECT_EQ(attr_at(80, 25), attr(1, 7));
    }
}

TEST_F(Primitives, PromptAndScan) {
    auto& con = platform::use_headless_console();
    con.keys("42").key('\r');
    int value = 0;
    EXPECT_EQ(prompt_and_scan(10, "Enter a number", "%d", &value), 1);
    EXPECT_EQ(value, 42);
    EXPECT_EQ(text_at(1, 10, 80), "\xC9" + std::string(78, '\xCD') + "\xBB");
    EXPECT_EQ(text_at(33, 11, 14), "Enter a number") << "at 40 - 14 / 2";
    EXPECT_EQ(text_at(1, 11, 1), "\xBA");
    EXPECT_EQ(text_at(80, 11, 1), "\xBA");
    EXPECT_EQ(text_at(1, 12, 9), "\xBA    >42 ");
    EXPECT_EQ(attr_at(7, 12) >> 4, 0) << "the field is on black";
    EXPECT_EQ(attr_at(75, 12) >> 4, 0);
    EXPECT_EQ(attr_at(76, 12) >> 4, 5);
    EXPECT_EQ(text_at(1, 13, 80), "\xC8" + std::string(78, '\xCD') + "\xBC");
    EXPECT_EQ(attr_at(2, 10), attr(0, 5));
    EXPECT_EQ(attr_at(33, 11), attr(14, 5));
    EXPECT_EQ(row_text(25).substr(0, 13), " \xFE Prev (Esc)");
    EXPECT_EQ(attr_at(10, 25), attr(1, 7)) << "no active key";
    EXPECT_EQ(platform::screen().cursor, platform::CursorShape::off);

    con.keys("abc").key('\r');
    EXPECT_EQ(prompt_and_scan(10, "Enter a number", "%d", &value), 0);
    con.key('\r');
    EXPECT_EQ(prompt_and_scan(10, "Enter a number", "%d", &value), 0) << "an empty line scans nothing";
    char name[20];
    con.keys("a_much_longer_name_than_fits").key('\r');
    EXPECT_EQ(prompt_and_scan(10, "Name", "%19s", name), 1);
    EXPECT_STREQ(name, "a_much_longer_name_");

    // An answer longer than the field stops at its last column (75): the frame and the
    // blanks before it are never written over; the keys past the end only beep.
    const std::string digits(82, '7');
    con.keys(digits).key('\r');
    char field[100] = {};
    const int bells = con.bells;
    EXPECT_EQ(prompt_and_scan(10, "Enter a number", "%99s", field), 1);
    EXPECT_EQ(std::string(field), std::string(69, '7'));
    EXPECT_EQ(con.bells - bells, 82 - 69);
    EXPECT_EQ(text_at(7, 12, 69), std::string(69, '7'));
    EXPECT_EQ(text_at(76, 12, 5), "    \xBA");
    EXPECT_EQ(attr_at(80, 12), attr(0, 5)) << "the frame keeps its colour";
}

TEST_F(Primitives, ErrorBoxRestoresTheScreenAndLeavesAnArrowsScanCodeWaiting) {
    auto& con = platform::use_headless_console();
    platform::gotoxy(1, 12);
    platform::cputs("under the box");
    con.ext(platform::scan::up);
    show_error_box("\n***** ERROR!  something *****\n");
    EXPECT_TRUE(con.shown("***** ERROR!  something *****"));
    EXPECT_EQ(text_at(1, 12, 13), "under the box");
    EXPECT_TRUE(platform::kbhit());
    EXPECT_EQ(platform::getch(), platform::scan::up) << "the next reader takes it as an ordinary character";
}

TEST_F(Primitives, ErrorBoxOfAnyLengthKeepsItsFrameAndTextOnTheScreen) {
    auto& con = platform::use_headless_console();
    const std::string name = "/home/quality/measurements/line4/incoming";
    struct Case {
        std::string message;
        int rows;  // rows of text inside the frame
    };
    const Case cases[] = {
        {std::string(76, 'x'), 1},  // exactly as wide as a framed row can be
        {"\n***** ERROR!  Cannot open index file " + name + "/mlox_scr.ind in retrieve_paragraph() *****\n", 3},
        {std::string(200, 'y'), 3},  // no blank to break at
    };
    for (const Case& c : cases) {
        con.key(' ');
        con.screens.clear();
        show_error_box(c.message.c_str());
        ASSERT_FALSE(con.screens.empty());
        const std::string& shown = con.screens.back();
        auto row = [&](int y) { return shown.substr(static_cast<std::size_t>(y - 1) * 81, 80); };
        int top = 0;
        for (int y = 1; y <= 25 && !top; ++y)
            if (row(y).find('\xC9') != std::string::npos) top = y;
        ASSERT_NE(top, 0) << "no top-left corner for: " << c.message;
        const std::size_t left = row(top).find('\xC9'), right = row(top).find('\xBB');
        ASSERT_NE(right, std::string::npos) << "the top-right corner is off the screen: " << c.message;
        for (int i = 1; i <= c.rows; ++i) {
            EXPECT_EQ(row(top + i)[left], '\xBA') << c.message << " row " << i;
            EXPECT_EQ(row(top + i)[right], '\xBA') << c.message << " row " << i;
        }
        EXPECT_EQ(row(top + c.rows + 1)[left], '\xC8') << c.message;
        std::string all_text;
        for (int i = 1; i <= c.rows; ++i) all_text += row(top + i).substr(left + 1, right - left - 1);
        std::string want = c.message;
        std::erase(want, '\n');
        std::erase(want, ' ');
        std::erase(all_text, ' ');
        EXPECT_EQ(all_text, want) << "every character of the message is inside the box";
    }
}

TEST_F(Primitives, WaitKeyOrClick) {
    auto& con = platform::use_headless_console(true);
    mouse_init();
    con.key('a').pause().click(0, 3, 3).pause().click(1, 3, 3).pause().click(2, 3, 3).pause().ext(platform::scan::f1);
    EXPECT_EQ(wait_key_or_click(), 'a');
    EXPECT_EQ(wait_key_or_click(), 1);
    EXPECT_EQ(wait_key_or_click(), 2);
    EXPECT_EQ(wait_key_or_click(), 1) << "the middle button acts as the left one";
    EXPECT_EQ(wait_key_or_click(), 0);
    EXPECT_EQ(platform::getch(), platform::scan::f1);
}

TEST_F(Primitives, BeepFollowsTheSoundOption) {
    auto& con = platform::use_headless_console();
    beep();
    EXPECT_EQ(con.bells, 1) << "before the options are loaded the sound is on";
    options_config options{};
    optcfg = &options;
    beep();
    EXPECT_EQ(con.bells, 1);
    options.sound = 1;
    beep();
    EXPECT_EQ(con.bells, 2);
}

TEST_F(Primitives, YesNoQuestion) {
    struct Case {
        int default_answer;
        std::vector<int> keys;  // negative: an extended key
        int answer;
    } cases[] = {
        {0, {'\r'}, 0},
        {1, {'\r'}, 1},
        {0, {-platform::scan::down, '\r'}, 1},
        {0, {27, 'y', '\r'}, 1},  // Esc leaves the question on screen
        {1, {-platform::scan::f2, -platform::scan::up, '\r'}, 0},
    };
    for (const auto& c : cases) {
        auto& con = platform::use_headless_console();
        platform::gotoxy(1, 12);
        platform::cputs("under the question");
        for (int k : c.keys) k < 0 ? con.ext(-k) : con.key(k);
        EXPECT_EQ(ask_yes_no("Exit Program?", c.default_answer), c.answer);
        EXPECT_TRUE(con.shown("Exit Program?"));
        EXPECT_TRUE(con.script_empty());
        EXPECT_EQ(text_at(1, 12, 18), "under the question") << "the screen comes back";
    }
    auto& con = platform::use_headless_console();
    con.key('\r');
    EXPECT_EQ(confirm_exit(), 0);
    EXPECT_TRUE(con.shown("Select a response") == false) << "help shows only on F1";
}

TEST_F(Primitives, ParagraphBox) {
    std::string text = "@\nSHORT\nline one\nline two\n@\nLONG\n";
    for (int i = 0; i < 30; ++i) text += "row " + std::to_string(i) + "\n";
    write_text("p.pgh", text);
    auto& con = platform::use_headless_console();
    ASSERT_EQ(index_paragraphs("p.pgh", "p.ind"), 0);
    con.key(' ');
    EXPECT_EQ(show_paragraph_box(5, 3, 1, 7, 1, 0, "p.ind", "SHORT"), 2);
    EXPECT_EQ(text_at(5, 3, 8), "line one");
    EXPECT_TRUE(con.script_empty()) << "the wait flag waits for a key";
    EXPECT_EQ(show_paragraph_box(5, 1, 0, 7, 1, 0, "p.ind", "LONG"), 25) << "at most 25 lines";
    EXPECT_EQ(text_at(5, 25, 6), "row 24");
    platform::clrscr();
    EXPECT_LT(show_paragraph_box(5, 3, 0, 7, 1, 0, "p.ind", "MISSING"), 0);
    EXPECT_EQ(text_at(3, 2, 3), "   ") << "nothing is drawn";
}

}  // namespace
