// The seven diagrams as a user meets them: the sample data named on the command line, the
// diagram checked, set up and drawn from the main menu, with the pattern search not offered.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "e2e/qvz_session.h"
#include "platform/graphics.h"

using namespace e2e;

namespace {

TEST(DiagramsE2E, EachDiagramOfItsSampleIsDrawnAndNotSearched) {
    if (!tmux_available()) GTEST_SKIP() << "tmux is not installed (scripts/install-deps.sh installs it)";
    ASSERT_EQ(access(qvz_program().c_str(), X_OK), 0) << "build qvz first: " << qvz_program();
    struct Case {
        const char* type;
        const char* sample;
    };
    for (const Case& c : {Case{"BAR", "division.bar"}, Case{"PARETO", "division.bar"}, Case{"PIE", "division.bar"},
                          Case{"HISTOGRAM", "hist.dat"}, Case{"POLYGON", "hist.dat"}, Case{"CDF", "hist.dat"},
                          Case{"SCATTER", "weight.sct"}}) {
        SCOPED_TRACE(c.type);
        TmuxSession s = start_qvz(std::string(c.sample) + " " + c.type, {{c.sample, sample_text(c.sample)}});
        ASSERT_TRUE(s.wait_for_text("Valid Chart?                  Yes")) << s.screen().text();
        // A diagram has no patterns to search, view or consult.
        EXPECT_TRUE(s.screen().contains("Pattern Search            N/A")) << s.screen().text();
        s.send_keys({"Enter"});
        ASSERT_TRUE(s.wait_until([&](const Screen&) { return captured_pages(s).size() == 1; })) << s.screen().text();
        s.send_keys({"Space"});
        ASSERT_TRUE(s.wait_for_text("CURRENT STATUS")) << s.screen().text();
        platform::Framebuffer page;
        ASSERT_TRUE(platform::read_png(captured_pages(s).front().string(), page));
        EXPECT_EQ(page.width, 640);
        // Something of the diagram's own colours was drawn beyond the titles.
        int coloured = 0;
        for (int y = 100; y < page.height; ++y)
            for (int x = 0; x < page.width; ++x) coloured += page.at(x, y) != 0;
        EXPECT_GT(coloured, 2000);
        leave_qvz(s);
    }
}

}  // namespace
