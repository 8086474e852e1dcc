/*
 * Checks the mouse calls on a console with scripted clicks and moves, with and without a driver.
 * Scripted events give the column before the row, while the mouse calls use row before column;
 * mouse_get_position() instead gives x and y in pixels, eight to a cell.
 */
#include <gtest/gtest.h>

#include "screen/mouse.h"
#include "support/test_kit.h"

using namespace test_kit;

namespace {

TEST(Mouse, WithoutADriverEveryOperationReturnsZero) {
    auto& con = platform::use_headless_console(false);
    // A click is waiting, yet mouse_get_click() has to report none and leave the 7 in place.
    con.click(0, 5, 5);
    std::int16_t a = 7, b = 7, c = 7;
    EXPECT_EQ(mouse_init(), 0);
    EXPECT_EQ(mouse_present, 0);
    EXPECT_EQ(mouse_show(), 0);
    EXPECT_EQ(mouse_hide(), 0);
    EXPECT_EQ(mouse_get_position(&a, &b), 0);
    EXPECT_EQ(mouse_set_position(1, 1), 0);
    EXPECT_EQ(mouse_button_pressed(0, &a, &b, &c), 0);
    EXPECT_EQ(mouse_set_window(0, 0, 24, 79), 0);
    EXPECT_EQ(mouse_set_text_cursor(0, 1, 0), 0);
    EXPECT_EQ(mouse_moved(&a, &b), 0);
    EXPECT_EQ(mouse_clear_buttons(), 0);
    EXPECT_EQ(mouse_get_click(&a, &b, &c), 0);
    EXPECT_EQ(a, 7) << "nothing is reported";
}

TEST(Mouse, ClicksOfSeveralButtonsComeOutOnePerCall) {
    auto& con = platform::use_headless_console(true);
    ASSERT_EQ(mouse_init(), 1);
    // The steps after pause() are held back until kbhit() below, so the first three clicks form
    // one group.
    con.click(1, 70, 20).click(0, 10, 3).click(2, 40, 12).pause().click(0, 1, 1).click(0, 2, 2);
    std::int16_t button = -1, row = -1, col = -1;
    struct Expected {
        int button, row, col;
    } expected[] = {{0, 3, 10}, {1, 20, 70}, {0, 12, 40}};  // left first, then right, then middle as left
    for (const auto& e : expected) {
        ASSERT_EQ(mouse_get_click(&button, &row, &col), 1);
        EXPECT_EQ(button, e.button);
        EXPECT_EQ(row, e.row);
        EXPECT_EQ(col, e.col);
    }
    EXPECT_EQ(mouse_get_click(&button, &row, &col), 0);
    platform::kbhit();  // the program waits: the rest of the script arrives
    ASSERT_EQ(mouse_get_click(&button, &row, &col), 1) << "two presses between polls are one click";
    // Of the two presses the position of the later one is reported.
    EXPECT_EQ(row, 2);
    EXPECT_EQ(col, 2);
    EXPECT_EQ(mouse_get_click(&button, &row, &col), 0);
}

TEST(Mouse, PositionsAreCellsAndTheWindowHoldsTheCursor) {
    auto& con = platform::use_headless_console(true);
    ASSERT_EQ(mouse_init(), 1);
    mouse_set_position(10, 20);
    std::int16_t x = 0, y = 0, row = 0, col = 0;
    mouse_get_position(&x, &y);
    EXPECT_EQ(x, 160);
    EXPECT_EQ(y, 80);
    // Rows 5 to 6 and columns 10 to 30. The cursor is stopped at the last pixel of the corner
    // cell: x = 247, y = 55.
    mouse_set_window(5, 10, 6, 30);
    mouse_set_position(24, 79);
    mouse_get_position(&x, &y);
    EXPECT_EQ(x, 30 * 8 + 7);
    EXPECT_EQ(y, 6 * 8 + 7);
    mouse_set_window(0, 0, 24, 79);
    // Takes up the movement made so far, so that the next call reports only con.move().
    mouse_moved(&row, &col);
    con.move(33, 4);
    EXPECT_EQ(mouse_moved(&row, &col), 1);
    EXPECT_EQ(row, 4);
    EXPECT_EQ(col, 33);
    EXPECT_EQ(mouse_moved(&row, &col), 0);

    con.click(0, 9, 9).click(1, 9, 9);
    mouse_clear_buttons();
    std::int16_t b = 0;
    EXPECT_EQ(mouse_get_click(&b, &row, &col), 0) << "cleared presses are gone";
}

}  // namespace
