#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/exit.h"
#include "platform/headless.h"
#include "platform/record.h"

using namespace platform;

TEST(Console, CputsWrapsAndScrollsAtTheBottomRight) {
    use_headless_console();
    textattr(0x1E);
    clrscr();
    gotoxy(79, 25);
    cputs("ab");
    EXPECT_EQ(text_at(79, 24, 2), "ab") << "writing past column 80 of row 25 scrolls the screen";
    EXPECT_EQ(wherex(), 1);
    EXPECT_EQ(wherey(), 25);
    EXPECT_EQ(attr_at(79, 24), 0x1E);
}

TEST(Console, ExtendedKeyLeavesItsScanCodeWaiting) {
    auto& con = use_headless_console();
    con.ext(scan::up).key('x');
    EXPECT_EQ(getch(), 0);
    EXPECT_TRUE(kbhit());
    EXPECT_EQ(getch(), scan::up);
    EXPECT_EQ(getch(), 'x');
    EXPECT_THROW(getch(), ScriptExhausted);
}

TEST(Console, CtrlCEndsTheProgramUnlessTheCallerTakesIt) {
    auto& con = use_headless_console();
    con.key(3);
    EXPECT_THROW(getch(), ProgramExit);
    set_break_mode(BreakMode::as_key);
    con.key(3);
    EXPECT_EQ(getch(), 3);
    set_break_mode(BreakMode::ignore);
    con.key(3).key('a');
    EXPECT_EQ(getch(), 'a');
}

TEST(Console, ReadLineEditsAndEscEmptiesTheField) {
    auto& con = use_headless_console();
    gotoxy(7, 10);
    con.keys("abc").key(8).keys("d").key('\r');
    EXPECT_EQ(read_line(), "abd");
    gotoxy(7, 10);
    con.keys("xyz").key(27).keys("ok").key('\r');
    EXPECT_EQ(read_line(), "ok");
    gotoxy(7, 10);
    con.keys("abcdef").key('\r');
    EXPECT_EQ(read_line(3), "abc") << "characters past the field's limit are refused";
}

TEST(Console, SaveAndRestoreRectangle) {
    use_headless_console();
    textattr(0x4F);
    gotoxy(1, 1);
    cputs("hello");
    std::uint8_t buf[4001];
    gettext(1, 1, 80, 25, buf);
    EXPECT_EQ(buf[0], 'h');
    EXPECT_EQ(buf[1], 0x4F);
    clrscr();
    puttext(1, 1, 80, 25, buf);
    EXPECT_EQ(text_at(1, 1, 5), "hello");
}

TEST(MouseDriver, PressCountersAndLastPressPosition) {
    auto& con = use_headless_console(true);
    int ax = 0, bx = 0, cx = 0, dx = 0;
    mouse_driver(ax, bx, cx, dx);
    EXPECT_EQ(ax, -1) << "reset answers -1 when a driver is present";
    con.click(0, 10, 5).click(0, 12, 6).click(1, 3, 4);
    ax = 5, bx = 0;
    mouse_driver(ax, bx, cx, dx);
    EXPECT_EQ(bx, 2) << "two left presses";
    EXPECT_EQ(cx, 12 * 8);
    EXPECT_EQ(dx, 6 * 8);
    ax = 5, bx = 0;
    mouse_driver(ax, bx, cx, dx);
    EXPECT_EQ(bx, 0) << "the counter is emptied by reading it";
    ax = 5, bx = 1;
    mouse_driver(ax, bx, cx, dx);
    EXPECT_EQ(bx, 1);
    EXPECT_EQ(cx, 3 * 8);
}

TEST(MouseDriver, AbsentDriverAnswersZeroToReset) {
    use_headless_console(false);
    int ax = 0, bx = 0, cx = 0, dx = 0;
    mouse_driver(ax, bx, cx, dx);
    EXPECT_EQ(ax, 0);
}

TEST(Cp437, BoxCharactersAndSigma) {
    EXPECT_EQ(cp437_to_unicode(201), U'╔');
    EXPECT_EQ(cp437_to_unicode(254), U'■');
    EXPECT_EQ(cp437_to_unicode(251), U'√');
    EXPECT_EQ(cp437_to_unicode(229), U'σ');
    EXPECT_EQ(cp437_to_unicode(24), U'↑');
    for (int c = 1; c < 256; ++c) EXPECT_EQ(unicode_to_cp437(cp437_to_unicode(static_cast<std::uint8_t>(c))), c);
}

TEST(Record, LittleEndianFieldsAtTheirOffsets) {
    std::uint8_t r[16] = {};
    rec::put_i16(r, 1, -2);
    rec::put_i32(r, 3, 0x01020304);
    rec::put_f32(r, 7, 1.0f);
    EXPECT_EQ(r[1], 0xFE);
    EXPECT_EQ(r[2], 0xFF);
    EXPECT_EQ(r[3], 0x04);
    EXPECT_EQ(r[6], 0x01);
    EXPECT_EQ(r[10], 0x3F);
    EXPECT_EQ(rec::get_i16(r, 1), -2);
    EXPECT_FALSE(rec::put_text(r, 11, 5, "hello")) << "no room for the terminator";
    EXPECT_TRUE(rec::put_text(r, 11, 5, "hell"));
    EXPECT_EQ(rec::get_text(r, 11, 5), "hell");
}
