/*
 * Checks how raw terminal bytes are cut into key and mouse events. A decoding call gets a buffer
 * and answers with a status, the number of bytes it used and, where there is one, the event. One
 * table of key sequences serves two tests: a whole row must give its key, and a row cut short must
 * ask for more bytes. The other tests cover bytes left after a first event, Esc with and without
 * the timeout, input that has no meaning here, and mouse reports.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/key_decoder.h"

using namespace platform;

namespace {

// Marks a key that has no character of its own, so that it cannot be mistaken for one: Ctrl-C is
// plain 3, while Ctrl-@ is X | 3.
constexpr int X = extended_key;

// A row must be exactly one event, with no shorter event at its start, because the prefix test
// cuts the same rows. A lone Esc therefore cannot be a row: without the timeout it only asks for
// more.
struct KeyCase {
    const char* name;
    // A string built from a literal ends at the first NUL, which is why the Ctrl-@ row gives a
    // length instead.
    std::string bytes;
    int key;  // the DOS key of the whole byte string
};

// Terminal input as xterm, tmux, rxvt and the Linux console send it.
const std::vector<KeyCase> key_cases = {
    {"letter", "a", 'a'},
    {"Enter", "\r", 13},
    {"Tab", "\t", 9},
    {"Backspace as ^H", "\b", 8},
    {"Backspace as DEL", "\x7f", 8},
    {"Ctrl-C", "\x03", 3},
    {"Ctrl-@", std::string(1, '\0'), X | 3},
    {"e acute in UTF-8", "\xc3\xa9", 130},
    {"sigma in UTF-8", "\xcf\x83", 229},
    {"box corner in UTF-8", "\xe2\x95\x94", 201},
    {"a UTF-8 character code page 437 lacks (euro)", "\xe2\x82\xac", X | scan::untypable},
    {"a CJK character", "\xe6\x97\xa5", X | scan::untypable},
    {"a code page picture of a control code (smiley)", "\xe2\x98\xba", X | scan::untypable},
    {"Up", "\x1b[A", X | scan::up},
    {"Down", "\x1b[B", X | scan::down},
    {"Right", "\x1b[C", X | scan::right},
    {"Left", "\x1b[D", X | scan::left},
    {"Up in application mode", "\x1bOA", X | scan::up},
    {"Left in application mode", "\x1bOD", X | scan::left},
    {"Home", "\x1b[H", X | scan::home},
    {"End", "\x1b[F", X | scan::end},
    {"Home in application mode", "\x1bOH", X | scan::home},
    {"Home as 1~", "\x1b[1~", X | scan::home},
    {"Home as 7~ (rxvt)", "\x1b[7~", X | scan::home},
    {"End as 4~", "\x1b[4~", X | scan::end},
    {"Insert", "\x1b[2~", X | scan::insert},
    {"Delete", "\x1b[3~", X | scan::del},
    {"PgUp", "\x1b[5~", X | scan::pgup},
    {"PgDn", "\x1b[6~", X | scan::pgdn},
    {"Shift-Tab", "\x1b[Z", X | scan::shift_tab},
    {"F1", "\x1bOP", X | scan::f1},
    {"F2", "\x1bOQ", X | scan::f2},
    {"F3", "\x1bOR", X | scan::f3},
    {"F1 as 11~ (rxvt)", "\x1b[11~", X | scan::f1},
    {"F2 on the Linux console", "\x1b[[B", X | scan::f2},
    {"F5", "\x1b[15~", X | 63},
    {"F10", "\x1b[21~", X | 68},
    {"F12", "\x1b[24~", X | 134},
    {"Shift-F1", "\x1b[1;2P", X | 84},
    {"Ctrl-Home", "\x1b[1;5H", X | scan::ctrl_home},
    {"Ctrl-End", "\x1b[1;5F", X | scan::ctrl_end},
    {"Ctrl-Up", "\x1b[1;5A", X | scan::ctrl_up},
    {"Ctrl-Down", "\x1b[1;5B", X | scan::ctrl_down},
    {"Ctrl-Left", "\x1b[1;5D", X | scan::ctrl_left},
    {"Ctrl-Right", "\x1b[1;5C", X | scan::ctrl_right},
    {"Ctrl-PgUp", "\x1b[5;5~", X | scan::ctrl_pgup},
    {"Ctrl-PgDn", "\x1b[6;5~", X | scan::ctrl_pgdn},
    {"Ctrl-Shift-Up counts as Ctrl", "\x1b[1;6A", X | scan::ctrl_up},
    {"Shift-Up is Up", "\x1b[1;2A", X | scan::up},
    {"Alt-Up", "\x1b[1;3A", X | 152},
    {"Ctrl-Up in SS3 form", "\x1bO5A", X | scan::ctrl_up},
    {"Ctrl-Up (rxvt)", "\x1bOa", X | scan::ctrl_up},
    {"Shift-Left (rxvt) is Left", "\x1b[d", X | scan::left},
    {"F4 with Ctrl", "\x1b[1;5S", X | 97},
    {"Ctrl-Home (rxvt)", "\x1b[7^", X | scan::ctrl_home},
    {"keypad Enter", "\x1bOM", 13},
};

TEST(KeyDecoder, KeysAndSequencesBecomeDosCodes) {
    for (const KeyCase& c : key_cases) {
        SCOPED_TRACE(c.name);
        DecodeResult r = decode_input(c.bytes);
        // Fatal, so the first row that gives no event ends the test and the rows after it are not
        // tried.
        ASSERT_EQ(r.status, DecodeStatus::event);
        EXPECT_EQ(r.used, c.bytes.size());
        EXPECT_EQ(r.event.kind, InputEvent::Kind::key);
        EXPECT_EQ(r.event.key, c.key);
    }
}

TEST(KeyDecoder, EveryProperPrefixOfASequenceAsksForMoreBytes) {
    for (const KeyCase& c : key_cases) {
        // Starts at 1, so the empty buffer is not tried, and stops short of the full length.
        // One-byte rows add nothing here; the six bytes of Ctrl-Home give five prefixes.
        for (std::size_t n = 1; n < c.bytes.size(); ++n) {
            SCOPED_TRACE(std::string(c.name) + ", first " + std::to_string(n) + " bytes");
            EXPECT_EQ(decode_input(c.bytes.substr(0, n)).status, DecodeStatus::need_more);
        }
    }
}

TEST(KeyDecoder, DecodesOnlyTheFirstEventOfABuffer) {
    DecodeResult r = decode_input("\x1b[Ax");
    EXPECT_EQ(r.event.key, X | scan::up);
    // Esc, [ and A are used and the x stays in the buffer for the next call.
    EXPECT_EQ(r.used, 3u);
    r = decode_input("ab");
    EXPECT_EQ(r.event.key, 'a');
    EXPECT_EQ(r.used, 1u);
}

TEST(KeyDecoder, LoneEscAndEscBeforeOtherBytes) {
    // A single Esc waits for the timeout; then it is the Esc key.
    EXPECT_EQ(decode_input("\x1b").status, DecodeStatus::need_more);
    // The same single byte as above gives a different answer only because the caller says that the
    // wait is over.
    DecodeResult r = decode_input_timed_out("\x1b");
    EXPECT_EQ(r.status, DecodeStatus::event);
    EXPECT_EQ(r.event.key, 27);
    EXPECT_EQ(r.used, 1u);
    // An unfinished sequence when the timeout passes: the Esc is a key, the rest follows.
    r = decode_input_timed_out("\x1b[1;");
    EXPECT_EQ(r.event.key, 27);
    // Only the Esc is used up, so the three bytes "[1;" are left to be decoded as input of their
    // own.
    EXPECT_EQ(r.used, 1u);
    // Esc Esc, and Esc before a letter (Alt-x): the first Esc stands alone at once.
    for (std::string s : {"\x1b\x1b[A", "\x1bx"}) {
        r = decode_input(s);
        // This status differs from a plain event, yet the key and the byte count are filled in as
        // for one. With one byte used, the "\x1b[A" left over from the first string still decodes
        // as Up.
        EXPECT_EQ(r.status, DecodeStatus::not_sequence);
        EXPECT_EQ(r.event.key, 27);
        EXPECT_EQ(r.used, 1u);
    }
}

TEST(KeyDecoder, MeaninglessInputIsSkippedWhole) {
    struct Case {
        const char* name;
        std::string bytes;
        // How many bytes the caller must drop. In the row cut by a control byte it is 3 of 4: the
        // \r is not swallowed and can still arrive as Enter.
        std::size_t used;
    } cases[] = {
        {"focus in", "\x1b[I", 3},
        {"bracketed paste start", "\x1b[200~", 6},
        {"F13", "\x1b[25~", 5},
        {"a private-mode report", "\x1b[?1;2c", 7},
        {"wheel up", "\x1b[<64;10;5M", 11},
        {"a stray continuation byte", "\x80", 1},
        {"a sequence cut by a control byte", "\x1b[1\r", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecodeResult r = decode_input(c.bytes);
        EXPECT_EQ(r.status, DecodeStatus::ignored);
        EXPECT_EQ(r.used, c.used);
    }
    // An endless parameter list is given up rather than waited for.
    std::string endless = "\x1b[" + std::string(100, '1');
    DecodeResult r = decode_input(endless);
    EXPECT_EQ(r.status, DecodeStatus::ignored);
    // The exact count is left open, but it must not be 0, or a caller that drops the used bytes
    // and tries again would never get past this input.
    EXPECT_GT(r.used, 0u);
}

TEST(KeyDecoder, MouseReports) {
    using K = MouseEvent::Kind;
    struct Case {
        const char* name;
        std::string bytes;
        K kind;
        // Buttons are in DOS order, so the report's 2 (right) becomes 1 and its 1 (middle) becomes
        // 2; -1 means no button is known. Columns and rows count from 0, while reports count from
        // 1: "5;3" becomes column 4, row 2. X10 bytes carry 32 on top: 0x25 is 37, less 32 is 5,
        // so column 4.
        int button, col, row;
    } cases[] = {
        {"SGR left press", "\x1b[<0;5;3M", K::press, 0, 4, 2},
        {"SGR left release", "\x1b[<0;5;3m", K::release, 0, 4, 2},
        {"SGR right press is DOS button 1", "\x1b[<2;80;25M", K::press, 1, 79, 24},
        {"SGR middle press is DOS button 2", "\x1b[<1;1;1M", K::press, 2, 0, 0},
        {"SGR drag with the left button", "\x1b[<32;12;7M", K::move, 0, 11, 6},
        {"SGR motion with no button", "\x1b[<35;40;13M", K::move, -1, 39, 12},
        {"SGR press with Ctrl held", "\x1b[<16;2;2M", K::press, 0, 1, 1},
        {"SGR beyond column 223", "\x1b[<0;300;2M", K::press, 0, 299, 1},
        {"X10 left press", "\x1b[M\x20\x25\x23", K::press, 0, 4, 2},
        {"X10 release", "\x1b[M\x23\x25\x23", K::release, -1, 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecodeResult r = decode_input(c.bytes);
        ASSERT_EQ(r.status, DecodeStatus::event);
        EXPECT_EQ(r.used, c.bytes.size());
        // Checked before the mouse fields are read, since they only matter for a mouse event.
        ASSERT_EQ(r.event.kind, InputEvent::Kind::mouse);
        EXPECT_EQ(r.event.mouse.kind, c.kind);
        EXPECT_EQ(r.event.mouse.button, c.button);
        EXPECT_EQ(r.event.mouse.col, c.col);
        EXPECT_EQ(r.event.mouse.row, c.row);
        // For X10 this includes "\x1b[M", which looks finished but must wait for its three data
        // bytes.
        for (std::size_t n = 1; n < c.bytes.size(); ++n)
            EXPECT_EQ(decode_input(c.bytes.substr(0, n)).status, DecodeStatus::need_more) << n;
    }
}

}  // namespace
