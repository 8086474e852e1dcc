// Text on the graphics device: metrics per font and size, where text lands, upright text,
// the fonts read from the system's files and what happens when one is missing.
#include <gtest/gtest.h>

#include <cctype>

#include <cstdlib>
#include <string>

#include "platform/graphics.h"
#include "platform/graphics_fonts.h"

using namespace platform;

namespace {

// Text is drawn or measured through the public drawing calls and then checked against the pixels:
// drawn_box scans the current page, and the tests compare its edges with textwidth and textheight.
// The fixture gives each of its tests a 640 by 480 device and a font state that does not depend on
// the caller's environment. Tests of missing fonts set a variable first and call reset_fonts after
// it, before any text is set. The last two tests need no device and check the stroke data and the
// font file parsers directly.
struct Box {
    // The edges start inverted so that the first lit pixel replaces all four. r stays at -1 only
    // if no pixel was lit, which is why empty() can look at r alone.
    int l = 1 << 30, t = 1 << 30, r = -1, b = -1;
    bool empty() const { return r < 0; }
};

// The edges are inclusive, so a width is r - l + 1. Every nonzero pixel on the page counts, so a
// test that draws repeatedly has to call cleardevice before each drawing.
Box drawn_box() {
    Box b;
    const Framebuffer& fb = current_page();
    for (int y = 0; y < fb.height; ++y)
        for (int x = 0; x < fb.width; ++x)
            if (fb.at(x, y)) {
                b.l = std::min(b.l, x);
                b.t = std::min(b.t, y);
                b.r = std::max(b.r, x);
                b.b = std::max(b.b, y);
            }
    return b;
}

class Text : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("QVZ_FONT_DIR");
        unsetenv("QVZ_CONSOLE_FONT");
        gfx::reset_fonts();
        open_device(DeviceSpec{DeviceKind::screen, 640, 480, 96, 96});
    }
    // Runs after a failed ASSERT too, so a font path set by one test cannot leak into the next.
    void TearDown() override {
        closegraph();
        unsetenv("QVZ_FONT_DIR");
        unsetenv("QVZ_CONSOLE_FONT");
        gfx::reset_fonts();
    }
};

}  // namespace

TEST_F(Text, BitmapFontMetricsMultiplyTheEightByEightCell) {
    for (int size : {0, 1, 2, 5, 10}) {
        settextstyle(DEFAULT_FONT, HORIZ_DIR, size);
        // Size 0 counts as 1 for the bitmap font, unlike the stroked fonts, where it means 4. At
        // size 2 the 13 characters measure 13 * 8 * 2 = 208 by 16.
        const int s = size == 0 ? 1 : size;
        EXPECT_EQ(textwidth("Press Any Key"), 13 * 8 * s) << size;
        EXPECT_EQ(textheight("Press Any Key"), 8 * s) << size;
        EXPECT_EQ(textwidth(""), 0);
        settextstyle(DEFAULT_FONT, VERT_DIR, size);
        EXPECT_EQ(textwidth("abc"), 24 * s) << "the width runs along y for upright text";
    }
}

TEST_F(Text, StrokedFontMetricsScaleWithTheSize) {
    for (int font = TRIPLEX_FONT; font <= GOTHIC_FONT; ++font) {
        // Height per size step: at size 4 the small font is 24 high and the others 32.
        const int unit = font == SMALL_FONT ? 6 : 8;
        settextstyle(font, HORIZ_DIR, 0);
        const int w0 = textwidth("Sample Title"), h0 = textheight("Sample Title");
        settextstyle(font, HORIZ_DIR, 4);
        EXPECT_EQ(textwidth("Sample Title"), w0) << "size 0 is the default size 4, font " << font;
        EXPECT_EQ(textheight("Sample Title"), h0);
        for (int size = 1; size <= 10; ++size) {
            settextstyle(font, HORIZ_DIR, size);
            SCOPED_TRACE(testing::Message() << "font " << font << " size " << size);
            EXPECT_EQ(textheight("x"), unit * size);
            EXPECT_EQ(textheight(""), unit * size) << "the same height for every string";
            // Widths add up, up to the truncation of the total.
            const int a = textwidth("Mean"), b = textwidth(" of X"), ab = textwidth("Mean of X");
            // Each width is cut to a whole number, so the parts can lose up to one pixel against
            // the whole. With 10.6 and 5.7 the parts give 10 + 5 = 15, the joined text 16.
            EXPECT_GE(ab, a + b);
            EXPECT_LE(ab, a + b + 1);
            EXPECT_LT(textwidth("i"), textwidth("W"));
            // Twice the size, twice the width (within truncation).
            if (size <= 5) {
                // Sizes stop at 5 here so that the doubled one stays within 10. A true width of
                // 50.6 gives w = 50 but 101 when doubled, hence the tolerance of 1.
                const int w = textwidth("Sample Title");
                settextstyle(font, HORIZ_DIR, 2 * size);
                EXPECT_NEAR(textwidth("Sample Title"), 2 * w, 1);
            }
        }
    }
}

TEST_F(Text, HorizontalTextFillsItsBoxFromTheTopLeft) {
    for (int font = DEFAULT_FONT; font <= GOTHIC_FONT; ++font) {
        for (int size : {1, 4, 7}) {
            cleardevice();
            settextstyle(font, HORIZ_DIR, size);
            outtextxy(100, 50, "HIH");
            const int w = textwidth("HIH"), h = textheight("HIH");
            Box b = drawn_box();
            SCOPED_TRACE(testing::Message() << "font " << font << " size " << size);
            // A blank page would satisfy the left and right checks below, because an empty box has
            // a huge l and a negative r.
            ASSERT_FALSE(b.empty());
            EXPECT_GE(b.l, 100);
            EXPECT_LE(b.r, 100 + w - 1);
            EXPECT_EQ(b.t, 50) << "capitals reach the top of the box";
            EXPECT_LE(b.b, 50 + h - 1);
            EXPECT_GE(b.b - b.t + 1, h * 6 / 10) << "capitals use most of the height";
        }
    }
}

TEST_F(Text, UprightTextIsTheQuarterTurnOfHorizontalText) {
    // Mixes a descender, a digit and a code above 127, so a wrong turn or mirroring shows up.
    const std::string s = "Fq7\xE5";
    for (int font = DEFAULT_FONT; font <= GOTHIC_FONT; ++font) {
        for (int size : {1, 3}) {
            settextstyle(font, HORIZ_DIR, size);
            const int w = textwidth(s), h = textheight(s);
            cleardevice();
            outtextxy(10, 10, s);
            // This must be a copy: the page is cleared and drawn again below, and a reference
            // would compare the upright text with itself.
            const Framebuffer horizontal = current_page();
            settextstyle(font, VERT_DIR, size);
            ASSERT_EQ(textwidth(s), w);
            ASSERT_EQ(textheight(s), h);
            cleardevice();
            const int x = 300, y = 100;
            outtextxy(x, y, s);
            const Framebuffer& upright = current_page();
            SCOPED_TRACE(testing::Message() << "font " << font << " size " << size);
            Box b = drawn_box();
            EXPECT_GE(b.l, x - h + 1);
            EXPECT_LE(b.r, x);
            EXPECT_GE(b.t, y);
            EXPECT_LE(b.b, y + w - 1);
            // (u, v) of the horizontal box lands at (x - h + 1 + v, y + w - 1 - u): the
            // first character at the bottom, the tops of the characters to the left.
            int lit = 0, differ = 0;
            for (int u = 0; u < w; ++u)
                for (int v = 0; v < h; ++v) {
                    const bool a = horizontal.at(10 + u, 10 + v) != 0;
                    // For the bitmap font at size 1, w is 32 and h is 8: (0, 0) lands at (293,
                    // 131) and (31, 7) at (300, 100).
                    const bool c = upright.at(x - h + 1 + v, y + w - 1 - u) != 0;
                    lit += a;
                    differ += a != c;
                }
            ASSERT_GT(lit, 0);
            // The bitmap font must match exactly. For strokes, one pixel that moves to an unlit
            // place counts twice in differ, once where it is absent and once where it is extra.
            if (font == DEFAULT_FONT) EXPECT_EQ(differ, 0);
            else EXPECT_LE(differ, lit / 5) << "stroked lines may step differently when turned";
        }
    }
}

TEST_F(Text, JustificationMovesTheBox) {
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 2);
    // At size 2 the three blocks measure 48 by 16. Centring takes off half the width, 200 - 24 =
    // 176, and the vertical value 1 takes off half the height, 100 - 8 = 92.
    struct Case {
        int h, v, left, top;
    } cases[] = {
        {LEFT_TEXT, TOP_TEXT, 200, 100},
        {CENTER_TEXT, TOP_TEXT, 200 - 24, 100},
        {RIGHT_TEXT, TOP_TEXT, 200 - 48, 100},
        {LEFT_TEXT, BOTTOM_TEXT, 200, 100 - 16},
        {RIGHT_TEXT, 1, 200 - 48, 100 - 8},
    };
    for (const Case& c : cases) {
        cleardevice();
        settextjustify(c.h, c.v);
        outtextxy(200, 100, "\xDB\xDB\xDB");  // full blocks fill the box exactly
        Box b = drawn_box();
        EXPECT_EQ(b.l, c.left) << c.h << "," << c.v;
        EXPECT_EQ(b.t, c.top) << c.h << "," << c.v;
        EXPECT_EQ(b.r - b.l + 1, 48);
        EXPECT_EQ(b.b - b.t + 1, 16);
    }
    // 3 is outside the horizontal values 0 to 2, and the refusal is reported through graphresult.
    settextjustify(3, 0);
    EXPECT_EQ(graphresult(), grError);
}

TEST_F(Text, OuttextMovesTheCurrentPosition) {
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    moveto(10, 20);
    outtext("abc");
    // Three characters of 8 pixels move x from 10 to 34; y stays.
    EXPECT_EQ(getx(), 34);
    EXPECT_EQ(gety(), 20);
}

TEST_F(Text, TextIsClippedToTheViewport) {
    setviewport(100, 100, 139, 139, 1);
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 4);
    // Coordinates count from the viewport's corner, so the text starts at (90, 90) on the page. It
    // is 4 * 8 * 4 = 128 wide and crosses the left, top and right edges.
    outtextxy(-10, -10, "WWWW");
    Box b = drawn_box();
    EXPECT_GE(b.l, 100);
    EXPECT_GE(b.t, 100);
    EXPECT_LE(b.r, 139);
    EXPECT_LE(b.b, 139);
}

TEST_F(Text, TheBitmapFontCoversCodePage437) {
    // Box drawing from the font file, the sigma of our own (the file's table sends it to
    // a less-or-equal sign), and nothing at all for a blank.
    const gfx::Glyph8& sigma = gfx::bitmap_glyph(229);
    const gfx::Glyph8& le = gfx::bitmap_glyph(243);
    EXPECT_NE(sigma, le);
    EXPECT_EQ(sigma[0], 0x00) << "a lower-case letter: the top row is empty";
    EXPECT_EQ(gfx::bitmap_glyph(' '), gfx::Glyph8{});
    const gfx::Glyph8& vbar = gfx::bitmap_glyph(179);  // a vertical line through the cell
    // Equal, nonzero rows make the line run unbroken from one cell to the cell below.
    for (auto r : vbar) EXPECT_EQ(r, vbar[0]);
    EXPECT_NE(vbar[0], 0);
    const gfx::Glyph8& a = gfx::bitmap_glyph('A');
    const gfx::Glyph8& b = gfx::bitmap_glyph('B');
    EXPECT_NE(a, b);
    EXPECT_TRUE(gfx::font_messages().empty() ||
                gfx::font_messages().back().find("8x8") == std::string::npos);
}

TEST_F(Text, AMissingStrokedFontFallsBackToTheBitmapFontWithOneMessage) {
    setenv("QVZ_FONT_DIR", "/nonexistent-font-dir", 1);
    gfx::reset_fonts();
    // The count is taken after the reset, so the check further down is relative and does not
    // depend on earlier messages.
    const std::size_t before = gfx::font_messages().size();
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, 3);
    EXPECT_EQ(graphresult(), grOk) << "the fallback is not an error the charts would stop on";
    // These are bitmap font metrics: 8 * 3 = 24 high and 2 * 8 * 3 = 48 wide.
    EXPECT_EQ(textheight("X"), 24);
    EXPECT_EQ(textwidth("XY"), 48);
    // Selecting the same font again, with another direction and size, must not add a second
    // message.
    settextstyle(TRIPLEX_FONT, VERT_DIR, 0);
    outtextxy(100, 100, "still drawn");
    EXPECT_FALSE(drawn_box().empty());
    // An ASSERT, because back() on an empty list is undefined.
    ASSERT_EQ(gfx::font_messages().size(), before + 1) << "one message for the font";
    EXPECT_NE(gfx::font_messages().back().find("rowmant.jhf"), std::string::npos);
}

TEST_F(Text, AMissingBitmapFontDrawsBoxes) {
    setenv("QVZ_CONSOLE_FONT", "/nonexistent/font.psf.gz", 1);
    gfx::reset_fonts();
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    outtextxy(0, 0, "A");
    EXPECT_FALSE(drawn_box().empty());
    // With the font present these two glyphs differ, so equality shows that a common placeholder
    // is in use.
    EXPECT_EQ(gfx::bitmap_glyph('A'), gfx::bitmap_glyph('B'));
}

TEST(FontFiles, EveryLetterOfEveryStrokedFontAdvancesPastItsStrokes) {
    // A glyph whose advance is narrower than its drawing runs into the next letter.
    for (int font = 1; font <= 4; ++font) {
        const gfx::StrokeFont* f = gfx::stroke_font(font);
        if (!f) continue;
        for (int c = 'A'; c <= 'z'; ++c) {
            // Six punctuation codes lie between 'Z' and 'a' and are passed over.
            if (!std::isalpha(c)) continue;
            const gfx::StrokeGlyph& g = *f->glyph(static_cast<std::uint8_t>(c));
            // A glyph without strokes keeps these starting values and passes both checks.
            int lo = 1000, hi = -1000;
            for (const auto& st : g.strokes)
                for (auto [x, y] : st) {
                    lo = std::min(lo, x);
                    hi = std::max(hi, x);
                }
            EXPECT_LE(g.left, lo) << "font " << font << " letter " << static_cast<char>(c);
            EXPECT_GE(g.right, hi) << "font " << font << " letter " << static_cast<char>(c);
        }
    }
}

TEST(FontFiles, DamagedFontDataIsRefused) {
    gfx::StrokeFont f;
    EXPECT_FALSE(gfx::parse_jhf("", f));
    EXPECT_FALSE(gfx::parse_jhf("12345  9G]KFK[ RYFY[ RKPYP\n", f)) << "one glyph is not a font";
    EXPECT_FALSE(gfx::parse_jhf(std::string(5000, '\x01'), f));
    EXPECT_FALSE(gfx::parse_jhf("12345999G]KF\n", f)) << "a record shorter than its count";
    std::array<gfx::Glyph8, 256> table;
    EXPECT_FALSE(gfx::parse_psf1({}, table));
    // The fourth byte is the glyph height, here 16; only 8 fits a Glyph8.
    EXPECT_FALSE(gfx::parse_psf1({0x36, 0x04, 0x00, 0x10}, table)) << "8 x 16 glyphs";
    // The header calls for at least 256 * 8 = 2048 glyph bytes, and three follow.
    EXPECT_FALSE(gfx::parse_psf1({0x36, 0x04, 0x02, 0x08, 1, 2, 3}, table)) << "truncated";
    // A table-less PSF1 is taken in CP437 order.
    std::vector<std::uint8_t> psf{0x36, 0x04, 0x00, 0x08};
    // Every byte holds the number of its own glyph. Bytes 1600 to 1607 are 200, so row 3 of glyph
    // 200, byte 1603, must read 200; a shift in offset or order by a whole glyph would change it.
    for (int i = 0; i < 256 * 8; ++i) psf.push_back(static_cast<std::uint8_t>(i / 8));
    ASSERT_TRUE(gfx::parse_psf1(psf, table));
    EXPECT_EQ(table[200][3], 200);
}
