// Printing as a user meets it: the printer menu of the real program in a pseudo-terminal,
// PostScript chosen, the chart printed, the user told where the job went, and the job
// rendered by Ghostscript.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "e2e/qvz_session.h"
#include "support/print_pages.h"

using namespace e2e;
namespace fs = std::filesystem;

TEST(PrintE2E, APostScriptChartIsWrittenToAFileNamedAfterTheJob) {
    if (!tmux_available()) GTEST_SKIP() << "tmux is not installed (scripts/install-deps.sh installs it)";
    if (!print_test::have_program("gs")) GTEST_SKIP() << "Ghostscript (gs) is not installed";
    ASSERT_EQ(access(qvz_program().c_str(), X_OK), 0) << "build qvz first: " << qvz_program();
    TmuxSession s = start_qvz("shaft.dat XBAR_R");
    ASSERT_TRUE(s.wait_for_text("Valid Chart?                  Yes")) << s.screen().text();
    s.send_text("H");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text("CURRENT PRINTER SETTINGS")) << s.screen().text();
    EXPECT_TRUE(s.screen().contains("Epson FX/IBM Pro Printer")) << s.screen().text();
    s.send_text("3");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text("Select your printer")) << s.screen().text();
    s.send_text("G");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text("Printer Type               PostScript")) << s.screen().text();
    s.send_text("1");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text("The chart was printed to the file \"XBAR_R.ps\"")) << s.screen().text();
    EXPECT_TRUE(s.screen().contains("Print Density")) << "the message stands over the printer menu";
    s.send_keys({"Space"});
    ASSERT_TRUE(s.wait_until([](const Screen& sc) { return !sc.contains("was printed"); })) << s.screen().text();
    EXPECT_TRUE(s.screen().contains("CURRENT PRINTER SETTINGS")) << "back in the printer menu";
    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_for_text("CURRENT STATUS")) << s.screen().text();
    leave_qvz(s);

    const fs::path job = fs::path(s.work_dir()) / "XBAR_R.ps";
    ASSERT_TRUE(fs::exists(job));
    std::vector<std::uint8_t> bytes;
    {
        std::ifstream f(job, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(f), {});
    }
    // Rendered on a Letter sheet at 300 dpi: the chart lies in its frame a quarter inch from
    // the left and half an inch from the top (8 by 5 inches, half page), inside the tenth of
    // it kept as margin above and below.
    const print_test::Dots sheet = print_test::render_postscript(bytes, 300, 2550, 3300);
    const print_test::Dots frame = print_test::crop(sheet, 75, 150, 2400, 1500);
    EXPECT_EQ(print_test::ink_count(sheet), print_test::ink_count(frame)) << "ink outside the chart's frame";
    // (Ghostscript may place a line one pixel off its page pixel.)
    EXPECT_EQ(print_test::ink_count(print_test::crop(frame, 0, 0, 2400, 149)), 0) << "ink in the top margin";
    EXPECT_EQ(print_test::ink_count(print_test::crop(frame, 0, 1351, 2400, 149)), 0) << "ink in the bottom margin";
    EXPECT_GT(print_test::ink_count(frame), 5000) << "a chart: titles, axes, limits and points";
    EXPECT_FALSE(fs::exists(fs::path(s.work_dir()) / "XBAR_R-2.ps"));
    EXPECT_TRUE(fs::exists(fs::path(s.work_dir()) / "mloxprt.cht"));
}
