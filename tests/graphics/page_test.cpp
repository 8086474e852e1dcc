// Pages: PNG files, the capture of shown pages, the character-cell viewer, the wait for a
// key or a click, leaving graphics, and one test page per device against its golden image.
//
// The golden images are in tests/data/graphics. After an intended change of the drawing,
// regenerate them with
//     QVZ_UPDATE_GOLDEN=1 build/test_graphics --gtest_filter='TestPage.*'
// and look at them before committing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/exit.h"
#include "platform/graphics.h"
#include "platform/devices/graphics_show.h"
#include "platform/graphics_testpage.h"
#include "platform/headless.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Draws pages on a headless console and checks where they end up: PNG files, numbered captures,
// the notice on row 25, character cells or a printer's sink. The Page fixture opens graphics with
// QVZ_GRAPHICS=png before each of its tests; a test that needs another view closes graphics,
// changes the variable and calls initgraph again. The environment and the capture count belong to
// the whole process, so the fixture sets them back each time. Files written by a test go to a
// directory under the build tree that is emptied first, so leftovers of an earlier run cannot
// satisfy a check.
fs::path temp_dir(const std::string& name) {
    fs::path p = fs::path(QVZ_BINARY_DIR) / "test-tmp" / name;
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

class Page : public ::testing::Test {
protected:
    void SetUp() override {
        // The png setting uses no viewer, so show_page opens no window and its notice can be read
        // from the text screen.
        setenv("QVZ_GRAPHICS", "png", 1);
        // A capture directory set in the caller's shell would otherwise collect the pages of these
        // tests and change the notices.
        unsetenv("QVZ_CAPTURE_DIR");
        // The file names expected below start at 0001, whatever tests ran before.
        gfx::reset_capture_numbering();
        con = &use_headless_console();
        int gd = 0, gm = 0;
        initgraph(&gd, &gm, "");
    }
    void TearDown() override {
        // Some tests have closed graphics themselves by now, so this relies on closegraph
        // accepting a second call.
        closegraph();
        unsetenv("QVZ_GRAPHICS");
        unsetenv("QVZ_CAPTURE_DIR");
    }
    // Borrowed, not owned. KeysAndClicksEndTheWait installs new consoles and works with their
    // references instead of this one.
    HeadlessConsole* con = nullptr;
};

// Outline, hatched area and text together put several colours and single pixels on the page, which
// a plain filled page would not.
void draw_something() {
    setcolor(YELLOW);
    rectangle(10, 10, 100, 50);
    setfillstyle(HATCH_FILL, RED);
    bar(20, 20, 90, 40);
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, 2);
    outtextxy(120, 10, "UCL(12.34)");
}

}  // namespace

TEST_F(Page, PngFilesReadBackAsTheSamePage) {
    draw_something();
    const fs::path dir = temp_dir("png");
    const std::string path = (dir / "page.png").string();
    ASSERT_TRUE(save_page_png(path));
    Framebuffer back;
    ASSERT_TRUE(read_png(path, back));
    EXPECT_EQ(back.width, 640);
    EXPECT_EQ(back.height, 480);
    EXPECT_EQ(back.pixels, current_page().pixels);

    const std::vector<std::uint8_t> bytes = encode_png(current_page());
    ASSERT_GT(bytes.size(), 8u);
    // A PNG file starts with an eight-byte signature whose second to fourth bytes spell the name.
    EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG");

    // Two pixels share a byte of the file: every colour at every place, odd widths too.
    for (const auto& [w, h] : {std::pair{1, 1}, std::pair{3, 2}, std::pair{17, 5}}) {
        Framebuffer small(w, h);
        // 7 and 16 have no common factor, so 16 pixels in a row take all 16 colours: 0, 7, 14, 5
        // and so on. An odd width leaves half of each row's last byte unused.
        for (std::size_t i = 0; i < small.pixels.size(); ++i) small.pixels[i] = static_cast<std::uint8_t>((i * 7) % 16);
        ASSERT_TRUE(write_png(small, path));
        // path and back are used again for each size, so writing must replace the old file and
        // reading must replace the old pixels.
        ASSERT_TRUE(read_png(path, back)) << w << "x" << h;
        EXPECT_EQ(back.pixels, small.pixels) << w << "x" << h;
    }

    // The unnamed stream is closed at the end of this statement, so the file is complete before it
    // is read.
    std::ofstream(dir / "junk.png") << "not a picture";
    EXPECT_FALSE(read_png((dir / "junk.png").string(), back));
    EXPECT_FALSE(read_png((dir / "missing.png").string(), back));
    // write_png reports a missing directory as a failure; it does not create it.
    EXPECT_FALSE(write_png(current_page(), (dir / "no-such-dir" / "x.png").string()));
}

TEST_F(Page, EveryShownPageIsCapturedUnderItsNumberAndChartName) {
    const fs::path dir = temp_dir("capture");
    // Graphics are already open here, so the directory has to be looked up when a page is shown,
    // not when graphics start.
    setenv("QVZ_CAPTURE_DIR", dir.c_str(), 1);
    draw_something();
    show_page("XBAR_R");
    // A copy, because the next line is drawn on the current page itself and file 0001 must still
    // match the page as it was.
    const Framebuffer first = current_page();
    line(0, 400, 600, 400);
    show_page("X-Bar R Chart");
    EXPECT_TRUE(fs::exists(dir / "0001-XBAR_R.png"));
    EXPECT_TRUE(fs::exists(dir / "0002-X-Bar_R_Chart.png")) << "blanks become underscores";
    Framebuffer back;
    ASSERT_TRUE(read_png((dir / "0001-XBAR_R.png").string(), back));
    EXPECT_EQ(back.pixels, first.pixels);

    // A wait on a page drawn on since it was shown shows (and captures) it again under
    // the last name; a wait on an unchanged page does not.
    line(0, 410, 600, 410);
    // The key is queued before the wait, which would otherwise have no input to end it.
    con->key('x');
    EXPECT_EQ(wait_key_or_click(), 'x');
    EXPECT_TRUE(fs::exists(dir / "0003-X-Bar_R_Chart.png"));
    setcolor(RED);  // a setting alone does not change the page
    con->key('y');
    EXPECT_EQ(wait_key_or_click(), 'y');
    EXPECT_FALSE(fs::exists(dir / "0004-X-Bar_R_Chart.png"));
    // The next run goes on after the pages saved there, replacing none of them.
    gfx::reset_capture_numbering();
    line(0, 420, 600, 420);
    // The count begins again but files 0001 to 0003 are there, so this page becomes 0004, even
    // though its name differs from that of 0003.
    show_page("XBAR_R");
    EXPECT_TRUE(fs::exists(dir / "0004-XBAR_R.png"));
    ASSERT_TRUE(read_png((dir / "0001-XBAR_R.png").string(), back));
    EXPECT_EQ(back.pixels, first.pixels);
    // The number is padded to four digits, and a page without a name is called "page".
    EXPECT_EQ(gfx::capture_name(12, ""), "0012-page.png");
    // Slashes and dots each become one underscore, so "/../" turns into four and a chart name
    // cannot lead out of the capture directory.
    EXPECT_EQ(gfx::capture_name(3, "a/../b"), "0003-a____b.png");
}

TEST_F(Page, WithoutAViewerTheBottomRowSaysWhereThePageWentUntilGraphicsClose) {
    show_page("XBAR_R");
    // Rows count from 1. This notice is exactly 80 characters long, so it equals the whole row
    // with no blanks to add.
    EXPECT_EQ(row_text(25), "Chart not shown (QVZ_GRAPHICS=png); QVZ_CAPTURE_DIR=DIR saves it  -  press a key");
    closegraph();
    EXPECT_EQ(row_text(25), std::string(80, ' ')) << "gone with the graphics";

    const fs::path dir = temp_dir("notice");
    setenv("QVZ_CAPTURE_DIR", dir.c_str(), 1);
    int gd = 0, gm = 0;
    initgraph(&gd, &gm, "");
    show_page("XBAR_R");
    // The build directory differs from machine to machine, so only the start and the tail of the
    // notice are compared.
    EXPECT_NE(row_text(25).find("/notice/0001-XBAR_R.png  -  press a key"), std::string::npos) << row_text(25);
    EXPECT_EQ(row_text(25).rfind("Chart saved as ", 0), 0u) << row_text(25);
    EXPECT_EQ(gfx::png_only_notice("cap/0001-XBAR_R.png"), "Chart saved as cap/0001-XBAR_R.png  -  press a key");
    // A long path keeps its end and the line its 80 columns.
    const std::string long_path = std::string(120, 'd') + "/0002-XBAR_R.png";
    // The path alone has 136 characters. The front is given up and marked with "...", since the
    // file's name at the end is what the reader needs.
    const std::string line = gfx::png_only_notice(long_path);
    EXPECT_LE(line.size(), 80u);
    EXPECT_NE(line.find("...d"), std::string::npos);
    EXPECT_NE(line.find("/0002-XBAR_R.png  -  press a key"), std::string::npos);
}

TEST(CellPicture, TheHighlightIsWidenedAndTheLineBelowSaysHowToSave) {
    Framebuffer page(64, 48, BLUE);
    // Pixels are stored row by row, so x 10, y 10 on a page 64 wide is index 650.
    page.pixels[10 * 64 + 10] = YELLOW;
    const std::vector<std::uint8_t> rgba = gfx::highlight_widened_rgba(page);
    // Packs red, green and blue as palette_rgb gives them and leaves out the fourth byte, alpha.
    // For (12, 12) the bytes start at (12 * 64 + 12) * 4 = 3120.
    auto rgb = [&](int x, int y) {
        const std::size_t i = (static_cast<std::size_t>(y) * 64 + x) * 4;
        return (std::uint32_t{rgba[i]} << 16) | (std::uint32_t{rgba[i + 1]} << 8) | rgba[i + 2];
    };
    // The yellow pixel at (10, 10) spreads two pixels each way, over 8 to 12; x 13 is the first to
    // stay blue.
    EXPECT_EQ(rgb(12, 12), palette_rgb(YELLOW));
    EXPECT_EQ(rgb(8, 8), palette_rgb(YELLOW));
    EXPECT_EQ(rgb(13, 10), palette_rgb(BLUE));
    EXPECT_EQ(rgb(0, 0), palette_rgb(BLUE));
    EXPECT_EQ(page.at(12, 12), BLUE) << "the page itself is left alone";
    EXPECT_EQ(gfx::picture_notice(""), "Press a key.  QVZ_CAPTURE_DIR=DIR saves every chart as a PNG file in DIR.");
    EXPECT_EQ(gfx::picture_notice("cap/0001-X.png"), "Press a key.  Saved as cap/0001-X.png");
}

TEST_F(Page, AViewQvzGraphicsAsksForInVainIsSaidUnderThePicture) {
    struct Case {
        const char* forced;
        PageView chosen;
        const char* note;
    };
    // A note appears only when the wish was not met. A window in answer to "inline" needs none, as
    // the page is still seen as a picture; a word that is no view at all is quoted back with the
    // list of valid ones.
    const Case cases[] = {
        {"", PageView::text, ""},
        {"text", PageView::text, ""},
        {"window", PageView::window, ""},
        {"inline", PageView::window, ""},
        {"window", PageView::text, "QVZ_GRAPHICS=window: no window can be opened here; text instead"},
        {"inline", PageView::text, "QVZ_GRAPHICS=inline: no pictures in this terminal; text instead"},
        {"sixel", PageView::text, "QVZ_GRAPHICS=sixel is not inline, window, text or png"},
    };
    for (const Case& c : cases) EXPECT_EQ(gfx::forced_view_note(c.forced, c.chosen), c.note) << c.forced;

    // Without a display the window asked for gives way to the character cells, and the
    // line under the picture says why, within the screen's 80 columns.
    closegraph();
    setenv("QVZ_GRAPHICS", "window", 1);
    const char* display = std::getenv("DISPLAY");
    // Copied as a string because the pointer from getenv need not stay valid once the environment
    // changes.
    const std::string saved_display = display ? display : "";
    // Both variables have to go, since either could let a window open.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    int gd = 0, gm = 0;
    initgraph(&gd, &gm, "");
    EXPECT_EQ(page_view(), PageView::text);
    const std::string line = gfx::picture_notice("");
    // The note takes the place of the hint about QVZ_CAPTURE_DIR; with it the line has 78
    // characters, and both would not fit in 80.
    EXPECT_EQ(line, "QVZ_GRAPHICS=window: no window can be opened here; text instead.  Press a key.");
    EXPECT_LE(line.size(), 80u);
    if (!saved_display.empty()) setenv("DISPLAY", saved_display.c_str(), 1);
}

TEST_F(Page, ACaptureThatCannotBeWrittenDoesNotStopTheChart) {
    setenv("QVZ_CAPTURE_DIR", "/nonexistent/capture", 1);
    draw_something();
    // The page is shown twice so that a failed write is also seen not to disturb the next one; the
    // wait must then still take its key.
    show_page("PIE");
    show_page("PIE");
    con->key(13);
    EXPECT_EQ(wait_key_or_click(), 13);
}

TEST_F(Page, KeysAndClicksEndTheWait) {
    // A plain key answers with its code, a left or middle click with 1 and a right click with 2,
    // although the console numbers the right button 1 and the middle one 2. An extended key
    // answers 0.
    struct Case {
        const char* what;
        std::function<void(HeadlessConsole&)> script;
        int answer;
    } cases[] = {
        {"a key", [](HeadlessConsole& c) { c.key('q'); }, 'q'},
        {"Esc", [](HeadlessConsole& c) { c.key(27); }, 27},
        {"left click", [](HeadlessConsole& c) { c.click(0, 10, 5); }, 1},
        {"middle click", [](HeadlessConsole& c) { c.click(2, 10, 5); }, 1},
        {"right click", [](HeadlessConsole& c) { c.click(1, 10, 5); }, 2},
        {"an extended key", [](HeadlessConsole& c) { c.ext(scan::f1); }, 0},
    };
    for (const Case& c : cases) {
        // A new console for each case, so input left over from one cannot answer the next.
        HeadlessConsole& h = use_headless_console();
        h.paced();
        c.script(h);
        EXPECT_EQ(wait_key_or_click(), c.answer) << c.what;
    }
    // An extended key comes in two parts: the wait takes the 0, and the next getch takes the scan
    // code.
    use_headless_console().ext(scan::up);
    EXPECT_EQ(wait_key_or_click(), 0);
    EXPECT_EQ(getch(), scan::up) << "the scan code of a terminal key stays waiting";
}

TEST_F(Page, TheCharacterCellViewerDrawsTheSpaceInHalfBlocks) {
    closegraph();
    setenv("QVZ_GRAPHICS", "text", 1);
    int gd = 0, gm = 0;
    initgraph(&gd, &gm, "");
    EXPECT_EQ(page_view(), PageView::text);
    setfillstyle(SOLID_FILL, WHITE);
    bar(0, 0, 15, 19);     // cells 1-2 of row 1, full height (a row is 19.2 pixels)
    setfillstyle(SOLID_FILL, RED);
    bar(32, 0, 39, 8);     // the top half of cell 5 only
    setcolor(GREEN);
    line(0, 239, 639, 239);  // a thin line stays visible
    show_page("TEST");
    // Cells are 8 pixels wide, so x 0 to 15 fill cells 1 and 2. In the PC character set 0xDB is
    // the full block, 0xDF the upper half and 0xDC the lower half.
    EXPECT_EQ(text_at(1, 1, 2), "\xDB\xDB");
    // The low four bits are the foreground colour; the background does not show behind a full
    // block and is left open.
    EXPECT_EQ(attr_at(1, 1) & 15, WHITE);
    // x 32 to 39 is cell 5, and y 0 to 8 stays within the upper 9.6 pixels of the row.
    EXPECT_EQ(text_at(5, 1, 1), "\xDF");
    EXPECT_EQ(attr_at(5, 1), RED);
    EXPECT_EQ(text_at(3, 1, 1), " ");
    // y 239 counts to the lower half of its row, and one line of pixels is enough to light all 80
    // half cells.
    EXPECT_EQ(row_text(13), std::string(80, '\xDC')) << "row 13 holds y 230..249";
    EXPECT_EQ(attr_at(40, 13), GREEN);

    // Leaving graphics leaves a blank text screen.
    con->key(' ');
    closegraph();
    for (int y = 1; y <= 25; ++y) EXPECT_EQ(row_text(y), std::string(80, ' ')) << y;
    // 0x07 is light grey on black, so the green of the chart is gone from the attributes as well
    // as the characters.
    EXPECT_EQ(attr_at(40, 13), 0x07);
    EXPECT_FALSE(graphics_open());
}

TEST_F(Page, AFatalGraphicsErrorEndsTheProgramWithStatusOne) {
    // fatal_exit ends the program by throwing ProgramExit, which lets the test read the status and
    // message and carry on.
    try {
        fatal_exit(grapherrormsg(grNotDetected));
        FAIL() << "fatal_exit returned";
    } catch (const ProgramExit& e) {
        EXPECT_EQ(e.status, 1);
        EXPECT_NE(e.message.find("Graphics hardware not detected"), std::string::npos);
    }
}

// ---- one test page per device ------------------------------------------------------------------
namespace {

// Compares the current page with the stored image, or writes that image when QVZ_UPDATE_GOLDEN
// starts with 1. A failed ASSERT, FAIL and GTEST_SKIP return only from this function, so the
// calling test still goes on to its closegraph.
void check_golden(const std::string& name) {
    const fs::path golden = fs::path(QVZ_TEST_DATA) / "graphics" / (name + ".png");
    const char* update = std::getenv("QVZ_UPDATE_GOLDEN");
    if (update && *update == '1') {
        fs::create_directories(golden.parent_path());
        ASSERT_TRUE(save_page_png(golden.string()));
        GTEST_SKIP() << "wrote " << golden;
    }
    Framebuffer want;
    ASSERT_TRUE(read_png(golden.string(), want)) << golden << " is missing: see the top of this file";
    const Framebuffer& got = current_page();
    // The sizes must match before the loop below, which indexes both pixel arrays by the length of
    // the wanted one.
    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);
    std::size_t differ = 0;
    for (std::size_t i = 0; i < want.pixels.size(); ++i) differ += got.pixels[i] != want.pixels[i];
    if (differ) {
        // The page is kept next to the build's files so that it can be compared with the golden
        // image by eye.
        const fs::path actual = fs::path(QVZ_BINARY_DIR) / (name + "-actual.png");
        save_page_png(actual.string());
        FAIL() << differ << " pixels differ from " << golden << "; this run's page is " << actual;
    }
}

}  // namespace

TEST(TestPage, ScreenDevice) {
    use_headless_console();
    int gd = 0, gm = 0;
    initgraph(&gd, &gm, "");
    draw_test_page();
    check_golden("testpage-screen");
    closegraph();
}

TEST(PrinterDevice, CleardeviceHandsEachPageToItsSink) {
    use_headless_console();
    std::vector<Framebuffer> sent;
    // The sink has to copy the page, as push_back does here, because cleardevice empties it right
    // after handing it over.
    open_device(DeviceSpec{DeviceKind::printer, 300, 200, 150, 150},
                [&](const Framebuffer& page) { sent.push_back(page); });
    EXPECT_EQ(getmaxx(), 299);
    EXPECT_EQ(getmaxy(), 199);
    setcolor(WHITE);
    // The far corner tells the two pages apart: lit on the one sent, black on the new one.
    line(0, 0, 299, 199);
    cleardevice();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].at(299, 199), WHITE);
    EXPECT_EQ(current_page().at(299, 199), BLACK) << "the next page starts empty";
    closegraph();
    // A caller therefore has to end its last page with cleardevice too, or that page never reaches
    // the sink.
    EXPECT_EQ(sent.size(), 1u) << "closing does not send a page";
}

TEST(TestPage, PrinterSizedDevice) {
    // A printer page: 8 x 10.5 inches at 100 dots per inch.
    use_headless_console();
    // 8 x 100 by 10.5 x 100 dots. No sink is given, as this page is only compared and not sent.
    open_device(DeviceSpec{DeviceKind::printer, 800, 1050, 100, 100});
    ASSERT_EQ(graphresult(), grOk);
    draw_test_page();
    check_golden("testpage-printer");
    show_page("printer");  // a printer page is not shown
    closegraph();
}
