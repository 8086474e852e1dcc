// The printer menu as a user meets it, and charts printed through the printer device: the
// record as created, edited and saved, mode_bits, one driver registration per type, jobs
// read back into the chart's page, and failures said in a message box with the menu back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "charts/chart_file.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/devices/device.h"
#include "platform/record.h"
#include "screen/paragraph.h"
#include "screen/primitives.h"
#include "screen/screen_state.h"
#include "support/test_kit.h"
#include "settings/config_files.h"
#include "settings/printer_menu.h"
#include "support/cups_scheduler.h"
#include "support/print_pages.h"

namespace fs = std::filesystem;
using namespace print_test;
using namespace platform;

namespace {

// Each test queues its keys first and then calls printer_menu, which works through the script
// until item 8 or Esc leaves it. What the menu needs to know about the chart is handed over in
// work_, and the results are read from the files, the screens shown and printcfg.
class PrinterMenu : public test_kit::ScratchTest {
protected:
    PrinterMenu() : ScratchTest({.system_data = true, .loads_settings = true}) {}
    void SetUp() override {
        ScratchTest::SetUp();
        con_ = &platform::use_headless_console();
        system_up();
        // The buffer is shared by the whole process and kept between tests, so it is allocated
        // only once.
        if (!screen_buffer) screen_buffer = new std::uint8_t[4001];
        ASSERT_GE(index_paragraphs("mlox_scr.pgh", "mlox_scr.ind"), 0);
        ::setenv("QVZ_GRAPHICS", "png", 1);
        // Destinations set in the user's own environment would send the test jobs there. With the
        // variables unset, a job goes to a new file such as XBAR_R.ps.
        for (const char* v : {"QVZ_LPT1", "QVZ_LPT2", "QVZ_COM1", "QVZ_COM2"}) ::unsetenv(v);
        fs::copy_file(fs::path(QVZ_SOURCE_DIR) / "data/samples/shaft.dat", "shaft.dat");
        load_options_cfg();
        load_printer_cfg();
        init_printer_screen();
        loaded_ = 0;
        work_.chart_ready = true;
        work_.chart_type = "XBAR_R";
        work_.raw_data_file = "shaft.dat";
        work_.chart_file = "mlox.cht";
        // Each printer type owns one bit of loaded_, so type 6 sets 64. The counter beside it also
        // shows a second registration of the same type, which the bit alone would hide.
        work_.driver_loaded = [](int t) { return ((loaded_ >> t) & 1) != 0; };
        work_.set_driver_loaded = [](int t) {
            loaded_ |= 1 << t;
            ++registrations_;
        };
        registrations_ = 0;
        // Keeps the page of the last job, so that a test can compare it with what the job's file
        // decodes to.
        platform::print::keep_job_pages(true);
    }
    // Undoes what is shared by the process: kept pages, the simulated full disk and the
    // destinations. It does so even when a failed ASSERT ended the test before its own clean-up.
    void TearDown() override {
        platform::print::keep_job_pages(false);
        platform::simulate_full_disk(false);
        for (const char* v : {"QVZ_LPT1", "QVZ_LPT2", "QVZ_COM1", "QVZ_COM2"}) ::unsetenv(v);
        delete cfg;
        cfg = nullptr;
        ScratchTest::TearDown();
    }
    // A menu item chosen by its key.
    void choose(char key) { con_->key(key).key('\r'); }

    std::vector<std::uint8_t> file_bytes(const char* name) {
        std::vector<std::uint8_t> b;
        EXPECT_EQ(platform::read_file(name, b), platform::ReadError::none) << name;
        return b;
    }

    // These are static because the callbacks in SetUp capture nothing. They outlive a test, which
    // is why SetUp clears them.
    static inline int loaded_ = 0;
    static inline int registrations_ = 0;
    printing_work work_;
};

}  // namespace

TEST(ModeBits, FollowTypeOrientationAndDensity) {
    // The field before is the value stored on entry. Where the result has to be replaced it
    // differs from the expected one, as 9 does from 0; where the combination is not offered the
    // two are equal, since the old value has to stay.
    struct Case {
        int type, orientation, density, before, mode_bits;
    } cases[] = {
        {7, 2, 75, 0, 5},  {7, 2, 300, 0, 5}, {1, 1, 300, 0, 5},  // the density does not enter for PostScript
        {0, 0, 75, 9, 0},  {5, 2, 150, 0, 7}, {6, 1, 300, 0, 1},  {8, 0, 75, 0, 6},
        {8, 2, 150, 0, 8}, {3, 1, 75, 0, 3},
        {2, 1, 100, 4, 4},  // a density the menu does not offer keeps the value
        {2, 3, 75, 4, 4},   // so does an orientation
        {6, -1, 75, 2, 2},
    };
    for (const Case& c : cases) {
        printer_config p{};
        p.printer_type = static_cast<std::int16_t>(c.type);
        p.orientation = static_cast<std::int16_t>(c.orientation);
        p.density = static_cast<std::int16_t>(c.density);
        p.mode_bits = static_cast<std::int16_t>(c.before);
        EXPECT_EQ(compute_mode_bits(p), c.mode_bits) << c.type << " " << c.orientation << " " << c.density;
    }
}

TEST_F(PrinterMenu, SettingsChosenAndSavedByteForByte) {
    // The menu has not run yet, so the status lines are formatted by hand to check how the
    // defaults look.
    format_printer_status(printer_work_record(), printcfg);
    EXPECT_STREQ(printer_status_line(printer_work_record(), 1), "     CURRENT PRINTER SETTINGS");
    EXPECT_STREQ(printer_status_line(printer_work_record(), 4), "Printer Type  Epson FX/IBM Pro Printer");
    EXPECT_STREQ(printer_status_line(printer_work_record(), 6), "Orientation                 Half Page");
    EXPECT_STREQ(printer_status_line(printer_work_record(), 10), "I/O Port                         LPT1");
    // Type H, full page sideways, 300 dpi, COM2, saved; then type B, which is not saved.
    choose('3');
    // The letters count from A as 0, so H is stored as printer type 7, the C chosen for the
    // orientation as 2, and the later B as type 1.
    choose('H');
    choose('4');
    choose('C');
    choose('5');
    choose('C');
    choose('6');
    choose('D');
    choose('7');
    choose('3');
    choose('B');
    choose('8');
    printer_menu(work_);
    // A menu that left too early, or skipped a question, would leave keys in the script.
    EXPECT_TRUE(con_->script_empty());
    const auto b = file_bytes("qvzprint.cfg");
    ASSERT_EQ(b.size(), 176u);
    EXPECT_EQ(rec::get_i16(b, 20), 160);
    EXPECT_EQ(rec::get_text(b, 22, 10), "$PS");
    EXPECT_EQ(rec::get_i16(b, 32), 5) << "mode_bits of type H sideways";
    // The choice of a COM port leaves this serial parameter at its default.
    EXPECT_EQ(rec::get_i16(b, 36), 163);
    EXPECT_EQ(rec::get_text(b, 40, 40), "PostScript (Alt. Mode)");
    EXPECT_EQ(rec::get_i16(b, 80), 2);
    EXPECT_EQ(rec::get_text(b, 82, 40), "Full Page Sideways");
    EXPECT_EQ(rec::get_i16(b, 122), 300);
    EXPECT_EQ(rec::get_text(b, 124, 40), "300 dpi");
    EXPECT_EQ(rec::get_text(b, 164, 10), "COM2");
    EXPECT_EQ(rec::get_i16(b, 174), 7);
    // In memory the later choice holds.
    EXPECT_STREQ(printcfg->driver_name, "$LQ");
    EXPECT_EQ(printcfg->printer_type, 1);
    // This looks back through the screens shown, so the line counts although type B has replaced
    // it by the end.
    EXPECT_TRUE(con_->shown("Printer Type  PostScript (Alt. Mode)"));
}

TEST_F(PrinterMenu, ANarrowerSettingsBlockLeavesNoOldFrameBehind) {
    // The first type's name widens the block by one column; PostScript's does not.
    choose('3');
    choose('G');
    con_->key(27);
    printer_menu(work_);
    const TextScreen* s = con_->last_screen_with("Printer Type               PostScript");
    // The loop below reads through this pointer, so a missing screen has to end the test here.
    ASSERT_NE(s, nullptr);
    for (int y = 1; y <= 25; ++y)
        for (int x = 1; x < 80; ++x) {
            // A leftover of the wider block shows as the same frame character in two neighbouring
            // columns. The loop stops at column 79 because the pair reaches one further.
            const int a = s->at(x, y).ch, b = s->at(x + 1, y).ch;
            EXPECT_FALSE(a == b && (a == 186 || a == 187 || a == 188)) << "two frames side by side at column " << x
                                                                       << " of row " << y;
        }
}

TEST_F(PrinterMenu, PrintAndShowNeedAChart) {
    work_.chart_ready = false;
    // 1 and 2 are dimmed: their keys choose nothing, and Esc leaves.
    con_->key('1').key('\r').key('2').key('\r').key(27);
    printer_menu(work_);
    // This is the chart file made for the printer, so its absence shows that key 1 did not even
    // begin a job.
    EXPECT_FALSE(fs::exists("mloxprt.cht"));
    EXPECT_EQ(registrations_, 0);
}

TEST_F(PrinterMenu, APostScriptChartRendersToItsPageAndTheScreenChartStays) {
    if (!have_program("gs")) GTEST_SKIP() << "Ghostscript (gs) is not installed";
    // A marker instead of a real chart: if printing wrote to the screen's chart file, the text
    // would be gone afterwards.
    std::ofstream("mlox.cht") << "the screen's chart";
    choose('3');
    choose('G');
    choose('1');
    con_->key(' ');  // the message box that says where the job went
    choose('8');
    printer_menu(work_);
    EXPECT_TRUE(con_->shown("The chart was printed to the file \"XBAR_R.ps\""));
    EXPECT_EQ(last_print_destination(), "the file \"XBAR_R.ps\"");
    std::ifstream screen_chart("mlox.cht");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(screen_chart), {}), "the screen's chart");
    EXPECT_EQ(fs::file_size("mloxprt.cht"), 6365u);

    const auto job = file_bytes("XBAR_R.ps");
    const platform::Framebuffer& page = platform::print::last_job_page();
    const platform::print::PageGeometry& g = platform::print::last_job_geometry();
    ASSERT_EQ(page.width, g.width);
    // A sheet of 8.5 by 11 inches, with the width in tenths to stay in whole numbers. At 300 dpi
    // that is 2550 by 3300 dots.
    const int sheet_w = 85 * g.dpi / 10, sheet_h = 11 * g.dpi;
    const Dots sheet = render_postscript(job, g.dpi, sheet_w, sheet_h);
    const Dots want = from_page(page, g.sideways);
    // PostScript measures upwards from the bottom edge in points of 1/72 inch, while rows count
    // down from the top. At 300 dpi an origin of 72 pt is 300 dots, so a picture 2000 dots high
    // starts at row 3300 - 300 - 2000 = 1000.
    const int top = sheet_h - static_cast<int>(g.origin_y_pt * g.dpi / 72) - want.height;
    const Dots got = crop(sheet, g.dpi / 4, top, want.width, want.height);
    // Comparing two blank pages would prove nothing, so the page must hold a fair amount of ink
    // first.
    EXPECT_GT(ink_count(want), 2000);
    // The comparison runs both ways, since one direction alone would miss either lost or added
    // ink. It is not exact because the page went through another program's rasterizer.
    EXPECT_GE(covered(want, got, 1), 0.99);
    EXPECT_GE(covered(got, want, 1), 0.99);
    // The chart keeps the tenth of the page as margin on every side.
    EXPECT_EQ(ink_count(crop(want, 0, 0, want.width, want.height / 10 - 1)), 0);
}

TEST_F(PrinterMenu, EachLanguagePrintsTheChartAndEachTypeRegistersOnce) {
    struct Case {
        char type;
        const char* file;
    } cases[] = {{'A', "XBAR_R.prn"}, {'F', "XBAR_R.pcl"}, {'G', "XBAR_R.ps"}, {'H', "XBAR_R-2.ps"},
                 {'I', "XBAR_R-3.ps"}, {'A', "XBAR_R-2.prn"}};
    // The keys for all six jobs are queued and one run of the menu prints them. Type A comes
    // twice, to show that its second job makes a new file but no new registration.
    for (const Case& c : cases) {
        choose('3');
        con_->key(c.type).key('\r');
        choose('1');
        con_->key(' ');
    }
    choose('8');
    printer_menu(work_);
    for (const Case& c : cases) EXPECT_TRUE(fs::exists(c.file)) << c.file;
    EXPECT_EQ(registrations_, 5) << "A, F, G, H and I once each";
    // The 9-pin job decodes to the page it was made from.
    const auto job = file_bytes("XBAR_R-2.prn");
    // The kept page and geometry belong to the last job, so they match only XBAR_R-2.prn.
    const platform::print::PageGeometry& g = platform::print::last_job_geometry();
    const Dots want = from_page(platform::print::last_job_page(), g.sideways);
    const Dots got = decode_escp(job, *platform::print::find_dot_matrix("$FX"), want.width);
    // The decoded picture is cut to the size of the page before the comparison, and then every dot
    // has to agree.
    EXPECT_TRUE(crop(got, 0, 0, want.width, want.height).ink == want.ink);
}

TEST_F(PrinterMenu, AChartReachesACupsQueueThroughLp) {
    if (!test_support::CupsScheduler::installed()) GTEST_SKIP() << "CUPS (cupsd and lp) is not installed";
    // The job the chart makes, as a file first.
    choose('3');
    choose('G');
    choose('1');
    con_->key(' ');
    choose('8');
    printer_menu(work_);
    // With no destination set the job lands in a file. Its bytes are the reference for what has to
    // come out of the queue later.
    const auto job = file_bytes("XBAR_R.ps");
    ASSERT_GT(job.size(), 1000u);

    test_support::CupsScheduler cups;
    ASSERT_TRUE(cups.start("Office")) << cups.failure();
    // A destructor unsets the variables even when an ASSERT leaves the test early. The object is
    // made after the scheduler, whose socket it needs, and is destroyed before it.
    struct Environment {
        explicit Environment(const std::string& server) {
            ::setenv("CUPS_SERVER", server.c_str(), 1);
            ::setenv("QVZ_LPT1", "|lp -d Office -t 'X-bar R chart'", 1);
        }
        ~Environment() {
            ::unsetenv("CUPS_SERVER");
            ::unsetenv("QVZ_LPT1");
        }
    } environment(cups.socket());
    // Type G still stands in printcfg from the first run, so item 1 alone makes the same job
    // again.
    choose('1');
    con_->key(' ');
    choose('8');
    printer_menu(work_);
    EXPECT_TRUE(con_->shown("The chart was printed to the command lp")) << cups.failure();
    EXPECT_EQ(last_print_destination(), "the command lp");
    EXPECT_TRUE(cups.wait_for_output(std::string(job.begin(), job.end()))) << cups.failure();
    EXPECT_FALSE(fs::exists("XBAR_R-2.ps")) << "the job went to a file instead of the queue";

    // A queue the scheduler does not know: lp's refusal is said, nothing is left behind.
    ::setenv("QVZ_LPT1", "|lp -d Nowhere", 1);
    choose('1');
    con_->key(' ');
    choose('8');
    printer_menu(work_);
    // The number in the message is the exit status of the command: 1 gives 0x01 here, as 4 gives
    // 0x04 in the next test.
    EXPECT_TRUE(con_->shown("I/O Port Error 0x01 (device not online?): lp ended with exit status 1"));
    EXPECT_FALSE(fs::exists("XBAR_R-2.ps"));
}

TEST_F(PrinterMenu, FailuresAreSaidAndTheMenuComesBack) {
    struct Case {
        const char* lpt1;  // the destination of LPT1, or null for a new file
        bool full_disk;
        const char* said;
    } cases[] = {
        {"/nonexistent/lp0", false, "I/O Port Error 0x02 (device not online?): /nonexistent/lp0"},
        {"|sh -c 'exit 4'", false, "I/O Port Error 0x04 (device not online?): sh ended with exit status 4"},
        // A full disk stops the printer's chart file first (the job's own file on a full disk:
        // Destinations.AFullDiskLeavesNoFileBehind).
        {nullptr, true, "chart file \"mloxprt.cht\" could not be written (the disk is full)"},
    };
    for (const Case& c : cases) {
        if (c.lpt1) ::setenv("QVZ_LPT1", c.lpt1, 1);
        else ::unsetenv("QVZ_LPT1");
        // Set in every round, so the full disk of one case cannot reach into another.
        platform::simulate_full_disk(c.full_disk);
        choose('3');
        choose('F');
        choose('1');
        con_->key(' ');
        choose('3');  // the menu is back and answers
        choose('G');
        choose('8');
        printer_menu(work_);
        EXPECT_TRUE(con_->shown(c.said)) << c.said;
        // F was chosen before the failure and G after it, so $PS shows that the menu took a choice
        // once the box was closed.
        EXPECT_STREQ(printcfg->driver_name, "$PS") << "the settings in memory are kept";
        EXPECT_FALSE(platform::graphics_open());
    }
    platform::simulate_full_disk(false);
    for (const auto& e : fs::directory_iterator(".")) {
        const std::string name = e.path().filename().string();
        // Neither a partly written job nor a temporary file whose name starts with .qvz may
        // remain.
        EXPECT_TRUE(name.find("XBAR_R") == std::string::npos && name.rfind(".qvz", 0) != 0) << name << " left behind";
    }
}

TEST_F(PrinterMenu, ADamagedRecordIsSaidWhenPrinting) {
    struct Case {
        std::size_t offset;
        int value;
        const char* said;
    } cases[] = {
        {80, 7, "the page orientation 7 is none of the menu's"},
        {122, 600, "the print density 600 dpi is none of the menu's"},
        {20, 99, "the port code 99 names no port"},
    };
    for (const Case& c : cases) {
        std::uint8_t bytes[printer_record_bytes];
        // Each case starts from the defaults, so only the one patched field is wrong.
        set_printer_defaults(*printcfg);
        encode_printer(*printcfg, bytes);
        // The low byte comes first: 600 is 0x0258 and goes in as 0x58, 0x02.
        bytes[c.offset] = static_cast<std::uint8_t>(c.value & 0xff);
        bytes[c.offset + 1] = static_cast<std::uint8_t>(c.value >> 8);
        // The decoding lets these values through, so it is the print job that has to refuse them.
        decode_printer(bytes, sizeof bytes, *printcfg);
        choose('1');
        con_->key(' ');
        choose('8');
        printer_menu(work_);
        EXPECT_TRUE(con_->shown(c.said)) << c.said;
    }
    std::snprintf(printcfg->driver_name, sizeof printcfg->driver_name, "%s", "garbage");
    choose('1');
    con_->key(' ');
    choose('8');
    printer_menu(work_);
    // The record still holds the port code 99 of the last case, yet the driver is what gets
    // reported.
    EXPECT_TRUE(con_->shown("the printer driver \"garbage\" is none this system can print with"));
    EXPECT_FALSE(fs::exists("mloxprt.cht"));
}

TEST_F(PrinterMenu, EveryChartTypeBuiltPrintsThroughTheSamePath) {
    struct Case {
        const char* type;
        const char* sample;
    } cases[] = {{"XBAR_R", "shaft.dat"}, {"XBAR_S", "xs.gph"}, {"XMR", "xmr.gph"}, {"RUN", "run.gph"},
                 {"P", "ptest.gph"},      {"U", "utest.gph"},  {"PN", "pntest.gph"}, {"C", "ctest.gph"}};
    // The driver and its type are set directly and belong together; the menu is not used in this
    // test.
    std::snprintf(printcfg->driver_name, sizeof printcfg->driver_name, "%s", "$LJ");
    printcfg->printer_type = 5;
    int printed = 0;
    for (const Case& c : cases) {
        // A chart type that is not built in is passed over. The count at the end makes sure that
        // not all of them were.
        if (!chart_type_available(c.type)) continue;
        SCOPED_TRACE(c.type);
        // SetUp has already copied shaft.dat, and copying onto an existing file would throw.
        if (!fs::exists(c.sample)) fs::copy_file(fs::path(QVZ_SOURCE_DIR) / "data/samples" / c.sample, c.sample);
        ASSERT_EQ(check_raw_data(c.sample, c.type), 1);
        work_.chart_type = c.type;
        work_.raw_data_file = c.sample;
        con_->key(' ');
        ASSERT_TRUE(print_current_chart(work_));
        const std::string file = std::string(c.type) + ".pcl";
        const platform::print::PageGeometry& g = platform::print::last_job_geometry();
        const Dots want = from_page(platform::print::last_job_page(), g.sideways);
        const Dots got = decode_pcl(file_bytes(file.c_str()), want.width, g.dpi);
        // PCL carries the dots themselves, so the decoded job must match exactly, unlike the
        // PostScript page above.
        EXPECT_TRUE(got.ink == want.ink);
        EXPECT_GT(ink_count(want), 1000);
        ++printed;
    }
    EXPECT_GE(printed, 1);
}

TEST_F(PrinterMenu, ADamagedPrinterFileIsSaidAndLoadsWithoutHarm) {
    std::uint8_t sound[printer_record_bytes];
    encode_printer(*printcfg, sound);
    struct Case {
        std::vector<std::uint8_t> bytes;
        const char* said;  // empty: nothing to say
    } cases[] = {
        {std::vector<std::uint8_t>(sound, sound + 176), ""},
        {std::vector<std::uint8_t>(sound, sound + 100), "qvzprint.cfg is 100 bytes long, not 176: the settings it does not hold are the defaults"},
        {std::vector<std::uint8_t>(300, 0x41), "qvzprint.cfg is 300 bytes long, not 176: only its first 176 bytes are read"},
        {{}, "qvzprint.cfg is 0 bytes long"},
    };
    // Only the low byte of the printer type changes, which makes it 12 in a record of the right
    // length.
    cases[0].bytes[174] = 12;
    std::string twelve = "names the printer type 12, which is none of 0 to 8";
    for (int i = 0; i < 4; ++i) {
        const Case& c = cases[i];
        ASSERT_TRUE(platform::write_file_atomic("qvzprint.cfg", c.bytes.data(), c.bytes.size()));
        const std::string problem = printer_file_problem("qvzprint.cfg");
        if (i == 0) {
            EXPECT_NE(problem.find(twelve), std::string::npos) << problem;
        } else {
            // Searching backwards from position 0 can match only at the start, so this tests for a
            // prefix and lets the message go on after it.
            EXPECT_EQ(problem.rfind(c.said, 0), 0u) << problem;
        }
        delete printcfg;
        // With the pointer cleared, the check after the load proves that a new record was made.
        printcfg = nullptr;
        load_printer_cfg();
        ASSERT_NE(printcfg, nullptr);
        // This holds for the file of 0x41 bytes too, where the type field reads 0x4141, or 16705.
        EXPECT_GE(printcfg->printer_type, 0);
        EXPECT_LE(printcfg->printer_type, 8);
        // Printing with what was read either works or says why; it never ends the program.
        con_->key(' ').key(' ');
        print_current_chart(work_);
        EXPECT_FALSE(platform::graphics_open());
    }
    fs::remove("qvzprint.cfg");
    // A missing file is no damage: loading creates it with the defaults.
    EXPECT_EQ(printer_file_problem("qvzprint.cfg"), "");
}
