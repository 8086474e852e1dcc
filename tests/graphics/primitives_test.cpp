// Pixel tests of the drawing primitives on small framebuffers.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/display_list.h"
#include "platform/graphics.h"

using namespace platform;

namespace {

using Pixels = std::set<std::pair<int, int>>;

// A small screen-kind device, cleared, with the default state.
void open_small(int w = 64, int h = 48) {
    // The page takes exactly the size asked for, so expected pixels can be counted by hand.
    open_device(DeviceSpec{DeviceKind::screen, w, h, 96, 96});
    ASSERT_EQ(graphresult(), grOk);
}

// Collects the pixels of one colour, or with -1 every pixel that is not 0, the black of an empty
// page. The coordinates are those of the device, not of the viewport, and two drawings can be
// compared as sets.
Pixels lit(int colour = -1) {
    Pixels p;
    const Framebuffer& fb = current_page();
    for (int y = 0; y < fb.height; ++y)
        for (int x = 0; x < fb.width; ++x)
            if (colour < 0 ? fb.at(x, y) != 0 : fb.at(x, y) == colour) p.insert({x, y});
    return p;
}

// The drawn row y from x0 to x1 as a string of '#' (lit) and '.'.
std::string row(int y, int x0, int x1) {
    std::string s;
    for (int x = x0; x <= x1; ++x) s += current_page().at(x, y) ? '#' : '.';
    return s;
}

// The start values are inside out so that the first pixel sets all four sides. With no pixels the
// right and bottom stay at -1, which no drawn page can give.
struct Box {
    int l = 1 << 30, t = 1 << 30, r = -1, b = -1;
};
Box bounds(const Pixels& p) {
    Box b;
    for (auto [x, y] : p) {
        b.l = std::min(b.l, x);
        b.t = std::min(b.t, y);
        b.r = std::max(b.r, x);
        b.b = std::max(b.b, y);
    }
    return b;
}

// Each test gets a newly opened device, so colours, line style, fill and viewport start from their
// defaults. A test that needs a larger page closes this one and opens its own.
class Graphics : public ::testing::Test {
protected:
    void SetUp() override { open_small(); }
    void TearDown() override { closegraph(); }
};

}  // namespace

TEST_F(Graphics, ScreenDeviceIs640By480) {
    closegraph();
    int gd = 0, gm = 0;
    initgraph(&gd, &gm, "");
    EXPECT_EQ(graphresult(), grOk);
    EXPECT_EQ(getmaxx(), 639);
    EXPECT_EQ(getmaxy(), 479);
    EXPECT_EQ(lit().size(), 0u);
    // The driver argument is required: a null pointer is recorded as an error.
    initgraph(nullptr, &gm, "");
    EXPECT_EQ(graphresult(), grError);
    closegraph();
    // That would be 400 million pixels at one byte each.
    open_device(DeviceSpec{DeviceKind::printer, 20000, 20000, 600, 600});
    EXPECT_EQ(graphresult(), grInvalidMode) << "a page too large for memory is refused";
    EXPECT_FALSE(graphics_open());
}

// Closing first makes sure no device is open, whichever test ran before.
TEST(GraphicsClosed, DrawingOutsideGraphicsOnlyRecordsTheError) {
    closegraph();
    line(0, 0, 10, 10);
    EXPECT_EQ(graphresult(), grNoInitGraph);
    EXPECT_EQ(graphresult(), grOk) << "graphresult resets the code";
    // Codes with no text of their own, such as -99, are answered with the number itself.
    EXPECT_EQ(grapherrormsg(-16), "Invalid Printer Initialize");
    EXPECT_EQ(grapherrormsg(-17), "Printer Module Not Linked");
    EXPECT_EQ(grapherrormsg(-18), "Invalid File Version Number");
    EXPECT_EQ(grapherrormsg(-99), "Graphics error (-99)");
}

TEST_F(Graphics, LinesCoverBothEndPointsAndTheSamePixelsEitherWay) {
    struct Case {
        int x1, y1, x2, y2;
    } cases[] = {{2, 3, 40, 3},  {5, 1, 5, 30},  {0, 0, 63, 47}, {10, 40, 50, 5},
                 {3, 7, 30, 20}, {30, 2, 33, 45}, {8, 8, 8, 8}};
    // The cases take in level, upright, shallow and steep lines, one that rises and a single
    // point. A line that passes midway between two pixels must choose the same one from either
    // end.
    for (const Case& c : cases) {
        cleardevice();
        line(c.x1, c.y1, c.x2, c.y2);
        Pixels fwd = lit();
        cleardevice();
        line(c.x2, c.y2, c.x1, c.y1);
        Pixels back = lit();
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2);
        EXPECT_EQ(fwd, back);
        EXPECT_TRUE(fwd.count({c.x1, c.y1}));
        EXPECT_TRUE(fwd.count({c.x2, c.y2}));
        // From (10, 40) to (50, 5) the steps are 40 across and 35 down, so 41 pixels are expected;
        // a line from a point to itself gives 1.
        const std::size_t expected = std::max(std::abs(c.x2 - c.x1), std::abs(c.y2 - c.y1)) + 1;
        EXPECT_EQ(fwd.size(), expected) << "one pixel per step of the main direction";
    }
}

TEST_F(Graphics, ViewportOffsetsAndClips) {
    // The viewport is 20 pixels wide and 10 high. Drawing is relative to its corner, so y 5 below
    // is row 15 of the device and x 3 is column 13.
    setviewport(10, 10, 29, 19, 1);
    EXPECT_EQ(graphresult(), grOk);
    line(-20, 5, 100, 5);    // runs out of both sides
    line(3, -50, 3, 50);     // and out of top and bottom
    putpixel(0, 0, RED);
    Pixels p = lit();
    Box b = bounds(p);
    EXPECT_EQ(b.l, 10);
    EXPECT_EQ(b.r, 29);
    EXPECT_EQ(b.t, 10);
    EXPECT_EQ(b.b, 19);
    EXPECT_EQ(current_page().at(10, 10), RED) << "(0, 0) is the viewport's top left";
    EXPECT_EQ(getpixel(0, 0), RED);
    // 20 pixels of the row and 10 of the column, plus the red corner, which lies on neither, minus
    // the crossing counted twice: 30.
    EXPECT_EQ(p.size(), 20u + 10u + 1u - 1u) << "the two lines cross at (13, 15)";

    setviewport(0, 0, 63, 47, 0);
    cleardevice();
    setviewport(10, 10, 29, 19, 0);
    // Lands on device pixels 5 to 10 of row 10, of which 5 to 9 lie left of the viewport.
    line(-5, 0, 0, 0);
    EXPECT_EQ(current_page().at(5, 10), WHITE) << "clipping off: drawing leaves the viewport";

    // The last column is 63, so a right edge of 64 is one too far.
    setviewport(10, 10, 64, 20, 1);
    EXPECT_EQ(graphresult(), grError) << "beyond the device";
    setviewport(30, 10, 20, 20, 1);
    EXPECT_EQ(graphresult(), grError) << "right before left";
    // Left 10 alone would not show which viewport is in force, as the first refused one has it
    // too; the clip flag 0 does.
    ViewportType v;
    getviewsettings(&v);
    EXPECT_EQ(v.left, 10);
    EXPECT_EQ(v.clip, 0) << "a refused viewport leaves the old one";
}

TEST_F(Graphics, ClearViewportPaintsOnlyTheViewport) {
    setfillstyle(SOLID_FILL, WHITE);
    bar(0, 0, 63, 47);
    setbkcolor(BLUE);
    setviewport(4, 4, 7, 5, 1);
    clearviewport();
    // Columns 4 to 7 by rows 4 and 5 make 8 pixels.
    EXPECT_EQ(lit(BLUE).size(), 8u);
    EXPECT_EQ(current_page().at(3, 4), WHITE);
    // cleardevice pays no attention to the viewport, which is still the small one here: the whole
    // page turns blue.
    cleardevice();
    EXPECT_EQ(lit(BLUE).size(), 64u * 48u);
}

TEST_F(Graphics, LineStylesFollowTheirDashPatterns) {
    // A pattern is 16 pixels long, so 32 characters show it twice and check that it repeats
    // without a break.
    struct Case {
        int style;
        const char* first32;
    } cases[] = {
        {SOLID_LINE, "################################"},
        {DOTTED_LINE, "##..##..##..##..##..##..##..##.."},
        {CENTER_LINE, "######...####...######...####..."},
        {DASHED_LINE, "#####...#####...#####...#####..."},
    };
    for (const Case& c : cases) {
        cleardevice();
        setlinestyle(c.style, 0, NORM_WIDTH);
        line(0, 10, 40, 10);
        EXPECT_EQ(row(10, 0, 31), c.first32) << "style " << c.style;
        cleardevice();
        line(40, 10, 0, 10);
        // The line ran from x 40 down to 0, so its first 32 pixels are columns 9 to 40, read
        // backwards.
        const std::string back = row(10, 9, 40);
        EXPECT_EQ(std::string(back.rbegin(), back.rend()), c.first32)
            << "the pattern starts at the first point given, style " << c.style;
    }
    // The highest bit is the first pixel. 0xA000 has its first and third bits set, so pixels 0 and
    // 2 light up, and after 16 steps 16 and 18.
    setlinestyle(USERBIT_LINE, 0xA000, NORM_WIDTH);
    cleardevice();
    line(0, 0, 20, 0);
    EXPECT_EQ(row(0, 0, 20), "#.#.............#.#..");
    setlinestyle(7, 0, NORM_WIDTH);
    EXPECT_EQ(graphresult(), grError);
    LineSettingsType ls;
    getlinesettings(&ls);
    EXPECT_EQ(ls.linestyle, USERBIT_LINE) << "a bad style changes nothing";
}

TEST_F(Graphics, LinesFromFarOffThePageDrawTheSamePixelsAsStepByStep) {
    // The steps off the page are skipped, except while a display list records the lines
    // (it takes every step): both must leave the same pixels, dash phase and all.
    struct Line {
        int x1, y1, x2, y2;
    };
    // Some lines cross the page from far away, some miss it and one lies wholly on it. From -32768
    // to 32767 there are 65,536 pixels to step through, and the dashes on the page depend on how
    // many were passed before it.
    const Line lines[] = {{-32768, -20000, 32767, 25000}, {30000, 5, -30000, 40}, {12, -32000, 50, 32000},
                          {-500, 700, 900, -300},        {5, 5, 60, 30},       {-32768, 100, 32767, 101},
                          {2000, 2000, 3000, 3000},     {-40, 20, -10, 20}};
    for (int style : {SOLID_LINE, DOTTED_LINE, DASHED_LINE})
        for (int thickness : {NORM_WIDTH, THICK_WIDTH})
            for (bool viewport : {false, true}) {
                auto draw = [&](DisplayList* list) {
                    cleardevice();
                    attach_display_list(list);
                    // The viewport is set back to the full page first, as the run before may have
                    // left the small one.
                    setviewport(0, 0, getmaxx(), getmaxy(), 1);
                    if (viewport) setviewport(7, 9, 50, 33, 1);
                    setlinestyle(style, 0, thickness);
                    for (const Line& l : lines) line(l.x1, l.y1, l.x2, l.y2);
                    // The list is a local of this round and must not stay attached after it is
                    // gone.
                    attach_display_list(nullptr);
                    // Returns a copy, so the first result outlives the cleardevice of the second
                    // run.
                    return current_page().pixels;
                };
                DisplayList list;
                // The run with a list attached goes through every step and serves as the reference
                // for the run that skips.
                const auto stepped = draw(&list);
                EXPECT_EQ(draw(nullptr), stepped) << "style " << style << " thickness " << thickness
                                                  << (viewport ? " in a viewport" : "");
            }
}

TEST_F(Graphics, ThickLinesAreThreePixelsAcross) {
    setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
    line(5, 10, 30, 10);
    // x 5 to 30 is 26 pixels, three rows deep: one above and one below the line itself.
    EXPECT_EQ(lit().size(), 26u * 3u);
    EXPECT_EQ(bounds(lit()).t, 9);
    EXPECT_EQ(bounds(lit()).b, 11);
    cleardevice();
    line(20, 5, 22, 40);  // steep: widened across x
    Box b = bounds(lit());
    EXPECT_EQ(b.t, 5);
    EXPECT_EQ(b.b, 40);
    // The line runs from x 20 to 22 and gains one pixel on each side, while its ends stay at y 5
    // and 40.
    EXPECT_EQ(b.l, 19);
    EXPECT_EQ(b.r, 23);
    // Only the normal and thick widths are accepted; nothing in between is rounded to one of them.
    setlinestyle(SOLID_LINE, 0, 2);
    EXPECT_EQ(graphresult(), grError);
}

TEST_F(Graphics, RectangleIsItsFourSides) {
    rectangle(5, 6, 20, 16);
    Pixels p = lit();
    // Top and bottom have 16 pixels each. The sides add the 9 rows between them, so no corner is
    // counted twice.
    EXPECT_EQ(p.size(), 2u * 16u + 2u * 9u);
    Box b = bounds(p);
    EXPECT_EQ(b.l, 5);
    EXPECT_EQ(b.t, 6);
    EXPECT_EQ(b.r, 20);
    EXPECT_EQ(b.b, 16);
    EXPECT_EQ(current_page().at(10, 10), 0);
}

TEST_F(Graphics, FillPatternsRepeatEveryEightPixelsFromTheDeviceOrigin) {
    setbkcolor(BLACK);
    for (int p = EMPTY_FILL; p <= CLOSE_DOT_FILL; ++p) {
        cleardevice();
        setfillstyle(p, LIGHTRED);
        bar(3, 5, 40, 30);
        // Eight bytes, one for each row, with the highest bit at the left.
        const std::uint8_t* bits = fill_pattern_bits(p);
        int mismatches = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                const bool inside = x >= 3 && x <= 40 && y >= 5 && y <= 30;
                // The pattern is looked up by device position, not from the bar's corner, so that
                // areas side by side join without a seam. At (3, 5), the bar's first pixel, it is
                // byte 5 shifted right by 4.
                const bool on = inside && ((bits[y & 7] >> (7 - (x & 7))) & 1);
                if (current_page().at(x, y) != (on ? LIGHTRED : BLACK)) ++mismatches;
            }
        EXPECT_EQ(mismatches, 0) << "pattern " << p;
    }
    // Every pattern is distinct, and only the empty one has no pixel set.
    std::set<std::vector<std::uint8_t>> seen;
    for (int p = EMPTY_FILL; p <= CLOSE_DOT_FILL; ++p) {
        const std::uint8_t* b = fill_pattern_bits(p);
        seen.insert(std::vector<std::uint8_t>(b, b + 8));
        int bitsum = 0;
        // Counts the set bits over the 8 x 8 pixels; 64 means that all are on.
        for (int i = 0; i < 8; ++i) bitsum += __builtin_popcount(b[i]);
        if (p == EMPTY_FILL) EXPECT_EQ(bitsum, 0);
        else if (p == SOLID_FILL) EXPECT_EQ(bitsum, 64);
        else EXPECT_TRUE(bitsum > 0 && bitsum < 64) << p;
    }
    // A set keeps equal patterns once, so 12 entries mean that no two of the 12 are alike.
    EXPECT_EQ(seen.size(), 12u);
    // Pattern pixels that are off take the background colour.
    setbkcolor(BLUE);
    setfillstyle(LINE_FILL, YELLOW);
    bar(0, 0, 7, 7);
    EXPECT_EQ(current_page().at(0, 0), YELLOW);
    EXPECT_EQ(current_page().at(0, 2), BLUE);
    setfillstyle(13, 1);
    EXPECT_EQ(graphresult(), grError);
    // Only the top left pixel of each 8 x 8 tile is on, and the bar below covers two tiles.
    const std::uint8_t user[8] = {0x80, 0, 0, 0, 0, 0, 0, 0};
    setfillpattern(user, GREEN);
    cleardevice();
    bar(0, 0, 15, 7);
    EXPECT_EQ(lit(GREEN).size(), 2u);
}

TEST_F(Graphics, Bar3dDrawsFrontSideAndTopFaces) {
    setfillstyle(SOLID_FILL, RED);
    setcolor(WHITE);
    // A depth of 8 moves the back 8 to the right and 6 up, three quarters of the depth. The
    // front's top right corner (20, 20) therefore has its back corner at (28, 14), and the
    // slanting edge passes (24, 17) halfway.
    bar3d(10, 20, 20, 40, 8, 1);
    // A reference to the live page, so it also shows what is drawn after each cleardevice below.
    const Framebuffer& fb = current_page();
    EXPECT_EQ(fb.at(15, 30), RED) << "front face filled";
    EXPECT_EQ(fb.at(10, 20), WHITE) << "front outline";
    EXPECT_EQ(fb.at(28, 14), WHITE) << "back top right corner: depth 8 right, 6 up";
    EXPECT_EQ(fb.at(28, 34), WHITE) << "back bottom right corner";
    EXPECT_EQ(fb.at(18, 14), WHITE) << "top face back edge";
    EXPECT_EQ(fb.at(24, 17), WHITE) << "top face diagonal";
    EXPECT_EQ(fb.at(24, 30), 0) << "the side face is not filled";
    cleardevice();
    bar3d(10, 20, 20, 40, 8, 0);
    EXPECT_EQ(fb.at(18, 14), 0) << "no top face without the flag";
    EXPECT_EQ(fb.at(28, 14), WHITE) << "the side still reaches the back corner";
    cleardevice();
    bar3d(10, 20, 20, 40, 0, 1);
    EXPECT_EQ(bounds(lit()).r, 20) << "depth 0: a flat outlined bar";
}

TEST_F(Graphics, CirclesAreSymmetricAndExactlyTheirRadius) {
    // Radius 0 must give a single pixel. Radius 20 reaches from y 4 to 44 and still fits the page,
    // so nothing is clipped.
    for (int r : {0, 1, 5, 12, 20}) {
        cleardevice();
        circle(32, 24, r);
        Pixels p = lit();
        Box b = bounds(p);
        EXPECT_EQ(b.l, 32 - r);
        EXPECT_EQ(b.r, 32 + r);
        EXPECT_EQ(b.t, 24 - r);
        EXPECT_EQ(b.b, 24 + r);
        for (auto [x, y] : p) {
            // Each pixel must have its mirror image left to right and top to bottom, and its
            // partner with the two axes exchanged about the centre (32, 24). Together these give
            // the symmetry of all eight octants.
            EXPECT_TRUE(p.count({64 - x, y}) && p.count({x, 48 - y}) && p.count({32 + (y - 24), 24 + (x - 32)}))
                << "r " << r << " at " << x << "," << y;
            const double d = std::hypot(x - 32, y - 24);
            // No pixel may lie more than three quarters of a pixel from the true circle.
            EXPECT_NEAR(d, r, 0.75);
        }
    }
    setlinestyle(DOTTED_LINE, 0, NORM_WIDTH);
    cleardevice();
    circle(32, 24, 10);
    Pixels dotted = lit();
    setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
    cleardevice();
    circle(32, 24, 10);
    EXPECT_EQ(dotted, lit()) << "circles ignore the dotted style";
}

TEST_F(Graphics, ArcEndPointsLieOnTheDrawnCircleAtTheirAngles) {
    closegraph();
    // The largest radius is 90 about (100, 100), which the fixture's small page could not hold.
    open_small(200, 200);
    struct Case {
        int start, end;
    } cases[] = {{0, 90}, {30, 150}, {90, 234}, {234, 324}, {324, 360}, {300, 45}, {90, 90}, {0, 359}};
    for (int r : {10, 45, 90}) {
        for (const Case& c : cases) {
            cleardevice();
            arc(100, 100, c.start, c.end, r);
            ArcCoordsType ac;
            getarccoords(&ac);
            Pixels p = lit();
            SCOPED_TRACE(testing::Message() << "r " << r << " " << c.start << ".." << c.end);
            EXPECT_EQ(ac.x, 100);
            EXPECT_EQ(ac.y, 100);
            // The reported end points must be pixels that were really drawn, so that a line to
            // them meets the arc without a gap.
            EXPECT_TRUE(p.count({ac.xstart, ac.ystart}));
            EXPECT_TRUE(p.count({ac.xend, ac.yend}));
            const double t0 = c.start * M_PI / 180, t1 = c.end * M_PI / 180;
            EXPECT_NEAR(ac.xstart, 100 + r * std::cos(t0), 1.0);
            // Angles run counterclockwise while y grows downwards, so the sine is subtracted.
            EXPECT_NEAR(ac.ystart, 100 - r * std::sin(t0), 1.0);
            EXPECT_NEAR(ac.xend, 100 + r * std::cos(t1), 1.0);
            EXPECT_NEAR(ac.yend, 100 - r * std::sin(t1), 1.0);
            // Nothing outside the angle range (with a pixel's slack at the ends).
            const int span = ((c.end - c.start) % 360 + 360) % 360;
            for (auto [x, y] : p) {
                double a = std::atan2(100.0 - y, x - 100.0) * 180 / M_PI;
                // Adding 720 keeps the value positive before fmod, as atan2 can give down to -180
                // and the start is up to 324. For the arc from 300 to 45 a pixel at 10 degrees
                // gives 430, so 70 past the start, within the span of 105.
                double from_start = std::fmod(a - c.start + 720.0, 360.0);
                // A pixel at radius r covers about 57 / r degrees, so this allows about one and a
                // half pixels: 9 degrees at radius 10, 1 degree at 90. The second half of the test
                // below accepts pixels just before the start.
                const double slack = 90.0 / r;
                EXPECT_TRUE(from_start <= span + slack || from_start >= 360 - slack)
                    << x << "," << y << " at " << a;
            }
        }
    }
    circle(100, 100, 30);
    ArcCoordsType after;
    getarccoords(&after);
    EXPECT_EQ(after.x, 100) << "a circle leaves the last arc's coordinates";
}

TEST_F(Graphics, PiesliceFillsOnlyItsSector) {
    closegraph();
    open_small(120, 120);
    setcolor(WHITE);
    setfillstyle(SOLID_FILL, GREEN);
    pieslice(60, 60, 0, 90, 40);
    const Framebuffer& fb = current_page();
    EXPECT_EQ(fb.at(75, 45), GREEN) << "inside the first quadrant";
    EXPECT_EQ(fb.at(45, 45), 0) << "second quadrant untouched";
    EXPECT_EQ(fb.at(75, 75), 0) << "fourth quadrant untouched";
    EXPECT_EQ(fb.at(100, 60), WHITE) << "outline reaches the rim at 0 degrees";
    EXPECT_EQ(fb.at(80, 60), WHITE) << "radius along 0 degrees";
    EXPECT_EQ(fb.at(60, 40), WHITE) << "radius along 90 degrees";
    ArcCoordsType ac;
    getarccoords(&ac);
    EXPECT_EQ(ac.xstart, 100);
    EXPECT_EQ(ac.ystart, 60);
    EXPECT_EQ(ac.xend, 60);
    EXPECT_EQ(ac.yend, 20);
    // A slice of more than half the circle.
    cleardevice();
    // The end is smaller than the start, so the slice runs on through 360 and covers 315 degrees.
    // (45, 75) lies at 225 degrees; (85, 55), at about 11, is in the part left out.
    pieslice(60, 60, 45, 0, 40);
    EXPECT_EQ(fb.at(45, 75), GREEN);
    EXPECT_EQ(fb.at(85, 55), 0) << "the missing wedge between 0 and 45 degrees";
    // Slices of a pie meet without gaps: every pixel inside the circle is filled.
    cleardevice();
    const int cuts[] = {0, 180, 288, 360};
    for (int i = 0; i < 3; ++i) {
        // The colours are 1 to 3, never 0, so a pixel that is still 0 belongs to no slice.
        setfillstyle(SOLID_FILL, i + 1);
        pieslice(60, 60, cuts[i], cuts[i + 1], 40);
    }
    int holes = 0;
    for (int y = 21; y < 100; ++y)
        for (int x = 21; x < 100; ++x)
            if (std::hypot(x - 60, y - 60) < 39 && fb.at(x, y) == 0) ++holes;
    EXPECT_EQ(holes, 0);
    // The same for slivers of a degree and for slices of an ellipse, each crossing axes and
    // lying between them: every pixel of the filled whole is filled by one of them.
    for (const int step : {1, 7, 37, 95}) {
        for (const auto& [xr, yr] : {std::pair{40, 40}, std::pair{50, 25}, std::pair{20, 45}}) {
            cleardevice();
            // Starting at 3 keeps the cuts off the axes for most steps. The last slice is
            // shortened to end at 363, the starting angle again: with step 95 the slices start at
            // 3, 98, 193 and 288.
            for (int a = 3; a < 363; a += step) {
                setfillstyle(SOLID_FILL, a % 14 + 1);
                // Outline and fill share one colour from 1 to 14, so a pixel covered by either
                // counts as filled.
                setcolor(a % 14 + 1);
                sector(60, 60, a, std::min(a + step, 363), xr, yr);
            }
            // fb follows the live page, so the slices are copied before the whole ellipse is drawn
            // over a cleared one.
            std::vector<std::uint8_t> slices = fb.pixels;
            cleardevice();
            setcolor(WHITE);
            setfillstyle(SOLID_FILL, WHITE);
            fillellipse(60, 60, xr, yr);
            int missing = 0;
            // Looks only for pixels of the whole that no slice reached; a slice going beyond the
            // outline would not be counted here.
            for (std::size_t i = 0; i < slices.size(); ++i) missing += fb.pixels[i] != 0 && slices[i] == 0;
            EXPECT_EQ(missing, 0) << "step " << step << ", radii " << xr << " x " << yr;
        }
    }
}

TEST_F(Graphics, FillEllipseFillsInsideItsOutline) {
    setcolor(WHITE);
    setfillstyle(SOLID_FILL, CYAN);
    fillellipse(32, 24, 20, 10);
    Box b = bounds(lit());
    EXPECT_EQ(b.l, 12);
    EXPECT_EQ(b.r, 52);
    EXPECT_EQ(b.t, 14);
    EXPECT_EQ(b.b, 34);
    EXPECT_EQ(current_page().at(32, 24), CYAN);
    EXPECT_EQ(current_page().at(12, 24), WHITE);
    // For (14, 16) the ellipse sum is (18/20)² + (8/10)² = 1.45, more than 1 and so outside.
    EXPECT_EQ(current_page().at(14, 16), 0) << "outside near the corner of the bounding box";
}

TEST_F(Graphics, FloodFillStopsAtTheBorderColour) {
    setcolor(WHITE);
    rectangle(10, 10, 30, 30);
    setcolor(RED);
    line(11, 20, 29, 20);  // another colour inside is filled over, not a border
    setfillstyle(SOLID_FILL, BLUE);
    // The fill ends only at white, so the red line across the middle is painted over and the lower
    // half is reached as well.
    floodfill(20, 15, WHITE);
    const Framebuffer& fb = current_page();
    EXPECT_EQ(fb.at(20, 15), BLUE);
    EXPECT_EQ(fb.at(20, 25), BLUE);
    EXPECT_EQ(fb.at(20, 20), BLUE);
    EXPECT_EQ(fb.at(5, 5), 0);
    EXPECT_EQ(fb.at(10, 10), WHITE);
    // The inside runs from 11 to 29 both ways, 19 x 19 pixels, with the red line's row among them.
    EXPECT_EQ(lit(BLUE).size(), 19u * 19u);
    floodfill(10, 10, WHITE);  // seed on the border: nothing
    EXPECT_EQ(lit(BLUE).size(), 19u * 19u);
}

TEST_F(Graphics, FillPolyFillsTheInside) {
    // Three points as x, y pairs; fillpoly takes the number of points, not of values, and the
    // first need not be repeated. On the slanting side x + y is 50, so (15, 15) is inside, (35,
    // 35) outside and (25, 25) on the outline.
    const int tri[] = {10, 10, 40, 10, 10, 40};
    setcolor(WHITE);
    setfillstyle(SOLID_FILL, MAGENTA);
    fillpoly(3, tri);
    EXPECT_EQ(current_page().at(15, 15), MAGENTA);
    EXPECT_EQ(current_page().at(35, 35), 0);
    EXPECT_EQ(current_page().at(25, 25), WHITE) << "the closing edge is outlined";
}
