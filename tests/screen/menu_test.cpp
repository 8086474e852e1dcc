/*
 * Runs the selection menu on a scripted headless console and checks both what it returns and what
 * it leaves on the screen. MenuRun holds the items and settings; its run() sets up the console,
 * queues the script's keys or clicks, calls the menu and packs the answer, cursor, result entries
 * and bell count into an Outcome. The tests compare that Outcome and read cells back with text_at
 * and attr_at, which has to happen before a further run draws over them. Cells in those checks
 * count from 1, while scripted clicks count from 0.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/console.h"
#include "screen/menu.h"
#include "screen/mouse.h"
#include "support/test_kit.h"

using namespace test_kit;
using platform::attr_at;
using platform::text_at;
namespace scan = platform::scan;

namespace {

// A background keeps only its low three bits, so attr(14, 9) is 14 | (1 << 4) = 30, the same as
// with background 1.
int attr(int fg, int bg) { return fg | ((bg & 7) << 4); }
constexpr int menu_col = 5, menu_row = 5;

// What one run leaves behind, copied out because the result array is local to run().
struct Outcome {
    int result;
    int cursor;
    // Without an "&" entry this grows to all 510 slots, so a check of its size also shows that the
    // menu ended its list.
    std::vector<std::string> entries;  // up to and including the "&" entry
    int bells;
};

// Runs a menu over items (a leading '~' makes an item disabled) with a description of
// one nine-character row, so that the responses start at column 5 + 9 + 10 = 24.
struct MenuRun {
    MenuRun(std::vector<std::string> items_, int cursor_ = 0, const char* mode_ = "single", int visible_ = -1)
        : items(std::move(items_)), cursor(cursor_), mode(mode_), visible(visible_) {}
    std::vector<std::string> items;
    // Counted from 0. A value past the last item is allowed, as one of the Keys cases shows.
    int cursor;
    const char* mode;
    int visible;  // -1: all
    // Kept after run() so that tests can see what the menu did to the row texts, such as padding
    // them. Each run builds them anew from items, so changes do not carry over.
    std::unique_ptr<text_row[]> rows;

    // The script only queues its input, before the menu is called; steps after a pause() arrive
    // once the menu waits. A script has to end with something that leaves the menu, such as Enter,
    // Esc or a click that chooses.
    Outcome run(const std::function<void(platform::HeadlessConsole&)>& script, bool mouse = true) {
        auto& con = platform::use_headless_console(mouse);
        mouse_init();
        rows = std::make_unique<text_row[]>(items.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            // Each item must fit in a text_row together with its terminator.
            std::strcpy(rows[i], items[i].c_str());
            if (rows[i][0] == '~') rows[i][0] = static_cast<char>(disabled_key);
        }
        text_row text[1] = {"Main menu"};
        text_row help[2] = {"help.ind", "HELP"};
        menu_result result[510];
        // The 'x' filling tells entries that the menu did not write from entries that it wrote as
        // empty.
        std::memset(result, 'x', sizeof result);
        // The menu moves a 16-bit cursor through a pointer. It gets a copy, so the member still
        // holds the start position for the next run.
        std::int16_t c = static_cast<std::int16_t>(cursor);
        script(con);
        int n = static_cast<int>(items.size());
        int r = visible < 0 ? select_menu(&c, menu_col, menu_row, text, 1, rows.get(), n, help, -1, result, mode)
                            : select_menu_scrolled(&c, menu_col, menu_row, text, 1, rows.get(), n, help, -1,
                                                   result, mode, visible);
        Outcome o{r, c, {}, con.bells};
        for (int i = 0; i < 510; ++i) {
            // An entry that was not written is all 'x' with no terminator, so the length has to be
            // bounded by the entry size.
            o.entries.emplace_back(result[i], strnlen(result[i], menu_result_bytes));
            if (result[i][0] == '&') break;
        }
        return o;
    }
};

// The item box begins two columns left of its texts and one row above them: texts from column 24,
// row 5 put the corner at 22, 4. The widest item has 13 characters, columns 24 to 36, so the right
// edge is column 38, and three rows put the bottom edge at row 8.
TEST(Menu, LayoutOfTheBoxesBarAndArrows) {
    MenuRun m{{"A first", "~ second item", "C third"}};
    Outcome o = m.run([](platform::HeadlessConsole& con) { con.key('\r'); });
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(text_at(5, 5, 9), "Main menu");
    EXPECT_EQ(attr_at(5, 5), attr(15, 4));
    EXPECT_EQ(attr_at(3, 4), attr(14, 4)) << "description frame";
    EXPECT_EQ(text_at(24, 5, 13), "A first      ");
    EXPECT_EQ(attr_at(24, 5), attr(14, 7)) << "highlight bar";
    EXPECT_EQ(attr_at(36, 5), attr(14, 7)) << "the bar spans the widest row";
    // run() turned the '~' into disabled_key, and the screen shows \xFE there. The 14th character
    // read is the blank column between the bar and the frame.
    EXPECT_EQ(text_at(24, 6, 14), "\xFE second item ");
    EXPECT_EQ(attr_at(24, 6), attr(0, 9)) << "a disabled item is in the frame colour";
    EXPECT_EQ(attr_at(24, 7), attr(14, 9));
    EXPECT_EQ(text_at(22, 4, 1), "\xC9");
    EXPECT_EQ(text_at(38, 8, 1), "\xBC");
    EXPECT_EQ(text_at(23, 4, 1), "\x18");
    EXPECT_EQ(text_at(23, 8, 1), "\x19");
    EXPECT_EQ(attr_at(23, 4), attr(10, 9));
    // A PgUp label would start at column 24 + 13 - 3 = 34, by the same sum that ScrollingWindow
    // uses for its width of 6.
    EXPECT_EQ(text_at(34, 4, 4), "\xCD\xCD\xCD\xCD") << "no PgUp label when every item shows";
    EXPECT_EQ(std::string(m.rows[0]), "A first      ") << "rows are padded to the widest";
    // In single mode the entry carries the padding of its row: seven characters and six blanks.
    EXPECT_EQ(o.entries, (std::vector<std::string>{"A first      ", "&"}));
    EXPECT_EQ(attr_at(63, 25), attr(4, 7)) << "F1 active";
    EXPECT_EQ(attr_at(48, 25), attr(4, 7)) << "F2 active";
    EXPECT_EQ(attr_at(10, 25), attr(1, 7)) << "Esc not";
}

TEST(Menu, Keys) {
    // Extended keys are written as negated scan codes, so one list can hold them beside plain
    // characters, which are positive.
    const int up = -scan::up, down = -scan::down, home = -scan::home, end = -scan::end, pgup = -scan::pgup,
              pgdn = -scan::pgdn, f2 = -scan::f2, other = -scan::insert;
    // Unless a case says otherwise the cursor starts on an enabled item. All items show here, so
    // the window is as high as the list: with four items PgDn moves 4 - 1 = 3, from 0 to 3.
    struct Case {
        const char* what;
        std::vector<std::string> items;
        int cursor;
        std::vector<int> keys;  // negative: an extended key
        // final_cursor is the caller's cursor after the call. Leaving without a choice keeps the
        // start value: Home and then Esc from item 1 still gives 1.
        int result, final_cursor;
        std::string entry0;
        int bells;
    } cases[] = {
        {"cursor on a disabled item starts on the next", {"A", "~B", "C"}, 1, {'\r'}, 1, 2, "C", 0},
        {"a disabled last item wraps to the first", {"A", "B", "~C"}, 2, {'\r'}, 1, 0, "A", 0},
        {"a cursor past the end starts on the last", {"A", "B"}, 7, {'\r'}, 1, 1, "B", 0},
        {"Down skips a disabled item", {"A", "~B", "C"}, 0, {down, '\r'}, 1, 2, "C", 0},
        {"Up skips a disabled item", {"A", "~B", "C"}, 2, {up, '\r'}, 1, 0, "A", 0},
        {"Up on the first item beeps", {"A", "B"}, 0, {up, '\r'}, 1, 0, "A", 1},
        {"Down on the last item beeps", {"A", "B"}, 1, {down, '\r'}, 1, 1, "B", 1},
        {"Up over a disabled first item wraps to the end", {"~A", "B", "C"}, 1, {up, '\r'}, 1, 2, "C", 0},
        {"Home and End do not skip disabled items", {"A", "B", "~C"}, 1, {home, end, '\r'}, 1, 2, "\xFE", 0},
        {"a letter moves to its item without choosing", {"A", "B", "C"}, 0, {'C', '\r'}, 1, 2, "C", 0},
        {"letters are case-sensitive", {"A", "B", "C"}, 0, {'c', '\r'}, 1, 0, "A", 0},
        {"the search starts after the current item", {"Ax", "Ay", "B"}, 0, {'A', '\r'}, 1, 1, "Ay", 0},
        {"the search wraps around", {"Ax", "B", "Ay"}, 2, {'A', '\r'}, 1, 0, "Ax", 0},
        {"the current item alone is not found again", {"Ax", "B"}, 0, {'A', '\r'}, 1, 0, "Ax", 0},
        {"a blank is searched like a letter in single mode", {"A", " b"}, 0, {' ', '\r'}, 1, 1, " b", 0},
        {"Esc leaves without a choice", {"A", "B"}, 1, {home, 27}, -1, 1, "", 0},
        {"F2 leaves without a choice", {"A", "B"}, 1, {home, f2}, -1, 1, "", 0},
        {"other extended keys do nothing", {"A", "B"}, 0, {other, '\r'}, 1, 0, "A", 0},
        {"PgUp on the first item beeps", {"A", "B"}, 0, {pgup, '\r'}, 1, 0, "A", 1},
        {"PgDn on the last item beeps", {"A", "B"}, 1, {pgdn, '\r'}, 1, 1, "B", 1},
        {"PgDn moves a window less one", {"A", "B", "C", "D"}, 0, {pgdn, '\r'}, 1, 3, "D", 0},
    };
    for (const auto& c : cases) {
        MenuRun m{c.items, c.cursor};
        Outcome o = m.run([&](platform::HeadlessConsole& con) {
            for (int k : c.keys) {
                if (k < 0) con.ext(-k);
                else con.key(k);
            }
        });
        EXPECT_EQ(o.result, c.result) << c.what;
        EXPECT_EQ(o.cursor, c.final_cursor) << c.what;
        // The checks below index both entries, so a wrong size has to stop here. It ends the whole
        // test, and the later cases do not run.
        ASSERT_EQ(o.entries.size(), 2u) << c.what;
        // Only the beginning is compared, since entries may be padded. An empty entry0 would match
        // anything, which is why a run without a choice gets its own check below.
        EXPECT_EQ(o.entries[0].substr(0, c.entry0.size()), c.entry0) << c.what;
        if (c.result < 0) {
            EXPECT_EQ(o.entries[0], "") << c.what;
        }
        EXPECT_EQ(o.entries[1], "&") << c.what;
        EXPECT_EQ(o.bells, c.bells) << c.what;
    }
}

// In this mode a blank toggles the mark of the highlighted item instead of searching for it, and
// Enter returns the marked items. The first run marks item 2, goes Home and marks item 0.
TEST(Menu, MultipleChoice) {
    MenuRun m{{"1 one", "2 two  long", "3 three"}, 2, "multiple"};
    Outcome o = m.run([](platform::HeadlessConsole& con) { con.key(' ').ext(scan::home).key(' ').key('\r'); });
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(o.entries, (std::vector<std::string>{"1 one", "3 three", "&"})) << "in item order, blanks trimmed";
    // Marks stand just right of the widest row, which has 11 characters, so in column 35.
    EXPECT_EQ(text_at(24 + 11, 5, 1), "\xFB");
    EXPECT_EQ(attr_at(35, 5), attr(14, 9));
    EXPECT_EQ(text_at(35, 7, 1), "\xFB");
    EXPECT_EQ(text_at(35, 6, 1), " ");
    EXPECT_EQ(std::string(m.rows[0]), "1 one") << "chosen rows lose their blanks";
    EXPECT_EQ(std::string(m.rows[1]), "2 two  long");
    EXPECT_EQ(o.cursor, 0);

    // The run starts on item 2 again, and the second blank takes away the mark set by the first.
    // The entry then keeps its padding to 11 characters, unlike the marked entries above.
    o = m.run([](platform::HeadlessConsole& con) { con.key(' ').key(' ').key('\r'); });
    EXPECT_EQ(o.entries, (std::vector<std::string>{"3 three    ", "&"})) << "unmarked: the highlighted item alone";
    EXPECT_EQ(text_at(35, 7, 1), " ");
}

TEST(Menu, ScrollingWindow) {
    std::vector<std::string> items;
    for (int i = 0; i < 12; ++i) items.push_back(std::string(1, static_cast<char>('a' + i)) + " item");
    MenuRun m{items, 0, "single", 10};
    // PgDn moves by the window less one, 10 - 1 = 9, so the cursor reaches item 9 on the bottom
    // row and nothing has to scroll.
    Outcome o = m.run([](platform::HeadlessConsole& con) { con.ext(scan::pgdn).key('\r'); });
    EXPECT_EQ(o.cursor, 9);
    // The labels stand in the frame lines, row 4 above and row 5 + 10 = 15 below, both from column
    // 27.
    EXPECT_EQ(text_at(24 + 6 - 3, 4, 4), "PgUp");
    EXPECT_EQ(text_at(27, 15, 4), "PgDn");
    EXPECT_EQ(text_at(24, 5, 6), "a item") << "no scroll while the item shows";

    // 9 + 9 = 18 is past the end, so the cursor stops at 11. The window then begins at item 11 - 9
    // = 2, the "c item".
    o = m.run([](platform::HeadlessConsole& con) { con.ext(scan::pgdn).ext(scan::pgdn).key('\r'); });
    EXPECT_EQ(o.cursor, 11);
    EXPECT_EQ(text_at(24, 5, 6), "c item") << "scrolled so that the last item is at the bottom";
    EXPECT_EQ(text_at(24, 14, 6), "l item");
    EXPECT_EQ(attr_at(24, 14), attr(14, 7));
    EXPECT_EQ(attr_at(24, 13), attr(14, 9));

    m.cursor = 11;
    o = m.run([](platform::HeadlessConsole& con) { con.ext(scan::home).key('\r'); });
    EXPECT_EQ(text_at(24, 5, 6), "a item") << "a cursor below the window starts scrolled; Home scrolls back";
    EXPECT_EQ(text_at(24, 14, 6), "j item");
    EXPECT_EQ(o.cursor, 0);

    MenuRun marked{items, 0, "multiple", 10};  // a mark scrolls with its item
    o = marked.run([](platform::HeadlessConsole& con) { con.key(' ').ext(scan::end).key('\r'); });
    // After End the top row shows "c item", which has no mark, so its mark column 24 + 6 = 30 is
    // blank although "a item" is still marked.
    EXPECT_EQ(text_at(30, 5, 1), " ");
    EXPECT_EQ(o.entries, (std::vector<std::string>{"a item", "&"}));
    o = marked.run([](platform::HeadlessConsole& con) { con.key(' ').ext(scan::end).ext(scan::home).key('\r'); });
    EXPECT_EQ(text_at(30, 5, 1), "\xFB");

    MenuRun small{{"a", "b", "c"}, 0, "single", 7};  // more visible than items: reduced
    o = small.run([](platform::HeadlessConsole& con) { con.key('\r'); });
    // Three rows put the bottom frame line at 5 + 3 = 8; a window of seven would have put it at
    // 12.
    EXPECT_EQ(text_at(23, 8, 1), "\x19");
}

TEST(Menu, Mouse) {
    // Responses at column 24 (0-based 23), rows 5-7 (0-based 4-6); the script holds its
    // clicks until the menu waits, as the menu empties the button counters when it starts.
    struct Case {
        const char* what;
        std::vector<std::string> items;
        // click() takes the button, then the column and the row. With two items the lower frame
        // line is screen row 7, so the down arrow is clicked at 22, 6 and the up arrow at 22, 3.
        std::function<void(platform::HeadlessConsole&)> script;
        int result, cursor;
    } cases[] = {
        {"a click on another item moves there, a second click chooses", {"A", "B", "C"},
         [](platform::HeadlessConsole& c) { c.pause().click(0, 23, 6).pause().click(0, 23, 6); }, 1, 2},
        {"a click past the text of a row still hits it", {"A   wide", "B", "C"},
         [](platform::HeadlessConsole& c) { c.pause().click(0, 30, 5).pause().key('\r'); }, 1, 1},
        {"a click on the highlighted item chooses it", {"A", "B"}, [](platform::HeadlessConsole& c) { c.pause().click(0, 23, 4); }, 1, 0},
        {"the middle button is the left one", {"A", "B"}, [](platform::HeadlessConsole& c) { c.pause().click(2, 23, 5).pause().click(2, 23, 5); }, 1, 1},
        {"a click on a disabled item is ignored", {"A", "~B", "C"},
         [](platform::HeadlessConsole& c) { c.pause().click(0, 23, 5).pause().key('\r'); }, 1, 0},
        {"the right button leaves from anywhere", {"A", "B"}, [](platform::HeadlessConsole& c) { c.pause().click(1, 23, 5); }, -1, 0},
        {"the down arrow is Down", {"A", "B"}, [](platform::HeadlessConsole& c) { c.pause().click(0, 22, 6).pause().key('\r'); }, 1, 1},
        {"the up arrow is Up", {"A", "B"}, [](platform::HeadlessConsole& c) { c.pause().ext(scan::end).pause().click(0, 22, 3).pause().key('\r'); }, 1, 0},
        {"the F2 marker leaves", {"A", "B"}, [](platform::HeadlessConsole& c) { c.pause().click(0, 39, 24); }, -1, 0},
        {"the Esc marker leaves", {"A", "B"}, [](platform::HeadlessConsole& c) { c.pause().click(0, 0, 24); }, -1, 0},
        {"a click elsewhere does nothing", {"A", "B"}, [](platform::HeadlessConsole& c) { c.pause().click(0, 60, 10).pause().key('\r'); }, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MenuRun m{c.items};
        Outcome o = m.run(c.script);
        EXPECT_EQ(o.result, c.result) << c.what;
        // Leaving without a choice keeps the start position, which is 0 for each case here.
        EXPECT_EQ(o.cursor, c.result < 0 ? 0 : c.cursor) << c.what;
    }
}

TEST(Menu, MouseOnAScrolledWindow) {
    std::vector<std::string> items;
    for (int i = 0; i < 12; ++i) items.push_back(std::string(1, static_cast<char>('a' + i)) + " item");
    items[3][0] = '~';
    MenuRun m{items, 11, "single", 10};  // shows items 2-11 on rows 5-14
    // Row 6 (0-based 5) now holds item 3, which is disabled; row 7 holds item 4.
    Outcome o = m.run([](platform::HeadlessConsole& c) { c.pause().click(0, 24, 5).pause().click(0, 24, 6).pause().key('\r'); });
    // The first click falls on the disabled item and changes nothing; the second moves to item 4,
    // which Enter then chooses.
    EXPECT_EQ(o.cursor, 4);
    // The PgUp label (row 4, columns 27-30) acts as PgUp.
    o = m.run([](platform::HeadlessConsole& c) { c.pause().click(0, 28, 3).pause().key('\r'); });
    // One window less one back from the start: 11 - 9 = 2.
    EXPECT_EQ(o.cursor, 2);
}

TEST(Menu, EmptyAndOversizedMenus) {
    auto& con = platform::use_headless_console();
    std::int16_t cursor = 3;
    // Two entries are enough, as single mode writes one choice and the "&" after it.
    menu_result result[2];
    text_row help[2] = {"h.ind", "H"};
    // With no items the menu returns without reading a key, so none is scripted. It still writes
    // an empty entry and the "&", and a caller can walk the list as usual.
    EXPECT_EQ(select_menu(&cursor, 5, 5, nullptr, 0, nullptr, 0, help, -1, result, "single"), -1);
    EXPECT_EQ(result[0][0], '\0');
    EXPECT_STREQ(result[1], "&");
    EXPECT_EQ(cursor, 3);
    EXPECT_TRUE(con.script_empty());

    auto many = std::make_unique<text_row[]>(600);
    for (int i = 0; i < 600; ++i) std::snprintf(many[i], row_bytes, "%c%03d", 'a' + i % 26, i);
    // End goes to the last item the menu takes, position 500 - 1 = 499, and not to 599.
    con.ext(scan::end).key('\r');
    cursor = 0;
    EXPECT_EQ(select_menu_scrolled(&cursor, 5, 5, nullptr, 0, many.get(), 600, help, -1, result, "single", 10), 1);
    EXPECT_EQ(cursor, 499) << "the first 500 show";
}

}  // namespace
