// Every printer language read back into a page and compared with the framebuffer page the
// same drawing made: the raster languages exactly (by decoders of our own), the vector
// languages rendered by Ghostscript and hp2xx within one pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>

#include "platform/display_list.h"
#include "platform/graphics.h"
#include "platform/graphics_testpage.h"
#include "platform/headless.h"
#include "platform/devices/device.h"
#include "platform/devices/printer.h"
#include "support/print_pages.h"

using namespace platform;
using namespace platform::print;
using namespace print_test;

namespace {

struct Drawn {
    PageGeometry g;
    Framebuffer page;
    DisplayList list;
};

// The test page of every drawing operation on the printer's page device.
Drawn draw_on(const PrintSettings& s) {
    Drawn d;
    EXPECT_TRUE(page_geometry(s, d.g));
    DeviceSpec page{DeviceKind::printer, d.g.width, d.g.height, d.g.dpi, d.g.dpi};
    open_device(page);
    EXPECT_EQ(graphresult(), grOk);
    attach_display_list(&d.list);
    draw_test_page();
    d.page = current_page();
    attach_display_list(nullptr);
    closegraph();
    return d;
}

PrintSettings settings(const char* driver, int orientation, int density = 75, int type = 0) {
    PrintSettings s;
    s.driver_name = driver;
    s.orientation = orientation;
    s.density = density;
    s.printer_type = type;
    return s;
}

class Printing : public ::testing::Test {
protected:
    void SetUp() override { use_headless_console(); }
};

}  // namespace

TEST_F(Printing, PageSizesFollowTypeOrientationAndDensity) {
    struct Case {
        const char* driver;
        int orientation, density;
        int dpi, width, height;
        bool sideways;
    } cases[] = {
        {"$FX", 0, 300, 72, 576, 360, false},      // 9-pin: its own 72 dpi whatever is asked
        {"$LQ", 1, 75, 180, 1440, 1800, false},    // 24-pin: 180 dpi
        {"$tsh", 2, 150, 180, 1800, 1440, true},   // names ignore case
        {"$LJ", 0, 75, 75, 600, 375, false},
        {"$LJ", 1, 300, 300, 2400, 3000, false},
        {"$LJ", 2, 150, 150, 1500, 1200, true},
        {"$LJ", 1, 200, 75, 600, 750, false},      // a density PCL is not given falls back to 75
        {"$PS", 1, 75, 300, 2400, 3000, false},    // vector pages ignore the density
        {"$HP7475", 2, 75, 254, 2540, 2032, true},
    };
    for (const Case& c : cases) {
        PageGeometry g;
        ASSERT_TRUE(page_geometry(settings(c.driver, c.orientation, c.density), g)) << c.driver;
        EXPECT_EQ(g.dpi, c.dpi) << c.driver;
        EXPECT_EQ(g.width, c.width) << c.driver << " " << c.orientation;
        EXPECT_EQ(g.height, c.height) << c.driver << " " << c.orientation;
        EXPECT_EQ(g.sideways, c.sideways) << c.driver;
    }
    // Printed text keeps the size it has on a 75-dpi page.
    for (auto [driver, density, height] : {std::tuple{"$FX", 75, 8}, {"$LJ", 75, 8}, {"$LJ", 150, 16},
                                           {"$LQ", 75, 16}, {"$LJ", 300, 32}, {"$PS", 75, 32}}) {
        ASSERT_EQ(printer_open(settings(driver, 0, density), "job"), grOk);
        settextstyle(DEFAULT_FONT, HORIZ_DIR, 0);
        EXPECT_EQ(textheight("X"), height) << driver << " " << density;
        EXPECT_EQ(textwidth("XY"), 2 * height);
        printer_close();
    }
    PageGeometry g;
    EXPECT_FALSE(page_geometry(settings("$XYZ", 0), g));
    EXPECT_FALSE(page_geometry(settings("", 0), g));
    EXPECT_EQ(printer_open(settings("$XYZ", 0), "job"), grInvalidPrinterInit);
    EXPECT_FALSE(graphics_open());
}

TEST_F(Printing, DotMatrixJobsPrintExactlyThePage) {
    for (const DotMatrixType& t : dot_matrix_types()) {
        for (int orientation : {0, 2}) {
            SCOPED_TRACE(std::string(t.driver) + " orientation " + std::to_string(orientation));
            const PrintSettings s = settings(t.driver, orientation);
            const Drawn d = draw_on(s);
            const std::vector<std::uint8_t> job = encode_job(s, d.g, d.page, d.list);
            const Dots want = from_page(d.page, d.g.sideways);
            const Dots got = decode_escp(job, t, want.width);
            ASSERT_GE(got.height, want.height);
            EXPECT_LT(got.height - want.height, t.pins);
            // Rows below the page in the last band are blank; the page itself matches dot for dot.
            EXPECT_EQ(ink_count(crop(got, 0, want.height, want.width, got.height - want.height)), 0);
            const Dots same = crop(got, 0, 0, want.width, want.height);
            EXPECT_TRUE(same.ink == want.ink);
            EXPECT_GT(ink_count(want), 1000);
        }
    }
}

TEST_F(Printing, PclJobsPrintExactlyThePage) {
    for (int density : {75, 150, 300}) {
        for (int orientation : {0, 1, 2}) {
            if (density == 300 && orientation != 2) continue;  // one full page at 300 dpi is enough
            SCOPED_TRACE(std::to_string(density) + " dpi, orientation " + std::to_string(orientation));
            const PrintSettings s = settings("$LJ", orientation, density, 5);
            const Drawn d = draw_on(s);
            const std::vector<std::uint8_t> job = encode_job(s, d.g, d.page, d.list);
            const Dots want = from_page(d.page, d.g.sideways);
            const Dots got = decode_pcl(job, want.width, density);
            ASSERT_EQ(got.height, want.height);
            EXPECT_TRUE(got.ink == want.ink);
        }
    }
}

TEST_F(Printing, PostScriptRendersToThePage) {
    if (!have_program("gs")) GTEST_SKIP() << "Ghostscript (gs) is not installed";
    struct Case {
        int type, orientation;
    } cases[] = {{6, 0}, {7, 0}, {8, 0}, {6, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " orientation " + std::to_string(c.orientation));
        const PrintSettings s = settings("$PS", c.orientation, 75, c.type);
        const Drawn d = draw_on(s);
        const std::vector<std::uint8_t> job = encode_job(s, d.g, d.page, d.list);
        const std::string text(job.begin(), job.end());
        EXPECT_EQ(text.find("rectfill") == std::string::npos, c.type == 7) << "type 7 keeps to level 1";
        EXPECT_EQ(text.find("setrgbcolor") != std::string::npos, c.type == 8) << "only type 8 prints colour";
        // A Letter sheet at the page's density; the drawing's top left a quarter inch from
        // the left and half an inch from the top.
        const int sheet_w = 85 * d.g.dpi / 10, sheet_h = 11 * d.g.dpi;
        const Dots sheet = render_postscript(job, d.g.dpi, sheet_w, sheet_h);
        const Dots want = from_page(d.page, d.g.sideways);
        const int top = sheet_h - static_cast<int>((d.g.origin_y_pt * d.g.dpi) / 72) - want.height;
        const Dots got = crop(sheet, d.g.dpi / 4, top, want.width, want.height);
        EXPECT_GE(covered(want, got, 1), 0.99);
        EXPECT_GE(covered(got, want, 1), 0.99);
        EXPECT_EQ(ink_count(sheet), ink_count(got)) << "ink outside the drawing";
    }
}

TEST_F(Printing, HpglRendersToThePageWithPensByColour) {
    if (!have_program("hp2xx")) GTEST_SKIP() << "hp2xx is not installed";
    const PrintSettings s = settings("$HP7475", 0, 75, 0);
    const Drawn d = draw_on(s);
    const std::vector<std::uint8_t> job = encode_job(s, d.g, d.page, d.list);
    const std::string text(job.begin(), job.end());
    EXPECT_EQ(text.rfind("IN;", 0), 0u);
    for (int pen = 1; pen <= 7; ++pen) EXPECT_NE(text.find("SP" + std::to_string(pen) + ";"), std::string::npos) << pen;
    // The plotter-unit range of the page: hp2xx draws it at the page's density.
    const long xmax = std::lround((d.g.width - 1) * 1016.0 / d.g.dpi), ymax = std::lround((d.g.height - 1) * 1016.0 / d.g.dpi);
    const Dots got = render_hpgl(job, d.g.dpi, xmax, ymax);
    const Dots want = from_page(d.page, false);
    // hp2xx adds a margin of its own around the drawing: the two are laid on each other
    // where they overlap best.
    Dots drawn;
    long best = -1;
    for (int oy = -3; oy <= 3; ++oy)
        for (int ox = -3; ox <= 3; ++ox) {
            const Dots c = crop(got, ox, oy, want.width, want.height);
            long same = 0;
            for (std::size_t i = 0; i < c.ink.size(); ++i) same += c.ink[i] && want.ink[i];
            if (same > best) best = same, drawn = c;
        }
    // Every dot of the page is drawn; the pen's width (0.1 mm, more than a pixel) closes some
    // of the one-pixel gaps of the fine fill patterns, hence the lower bound the other way.
    EXPECT_GE(covered(want, drawn, 1), 0.99);
    EXPECT_GE(covered(drawn, want, 1), 0.96);
}

TEST(PrinterTexts, StatusesGiveTheKitsTexts) {
    struct Case {
        FailureKind kind;
        int detail;
        const char* text;
    } cases[] = {
        {FailureKind::port_io, 5, "I/O Port Error 0x05 (device not online?)"},
        {FailureKind::port_io, 0x1ab, "I/O Port Error 0xab (device not online?)"},
        {FailureKind::open_work_file, 0, "Error opening work file"},
        {FailureKind::write_work_file, 28, "Error writing work file (disk full?)"},
        {FailureKind::read_work_file, 0, "Error reading work file"},
        {FailureKind::user_escape, 0, "User ESCAPE"},
        {FailureKind::no_memory, 0, "Insufficient memory for this mode"},
        {FailureKind::no_prologue, 0, "Postscript prologue not found"},
    };
    for (const Case& c : cases) {
        const int status = failure_status(c.kind, c.detail);
        EXPECT_LT(status, 0);
        EXPECT_EQ(printer_error_text(status), c.text);
    }
    EXPECT_EQ(printer_error_text(0), "No Error");
    EXPECT_EQ(plotter_init_string(),
              std::string_view("\x1b.Y\x1b.J\x1b.K\x1b.R\x1b.@;0:\x1b.I80;;17:\x1b.N;19:"));
    EXPECT_EQ(plotter_init_string().size(), 35u);
}
