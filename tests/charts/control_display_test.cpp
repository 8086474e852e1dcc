// The shared control-chart display: a chart type overrides only the steps it draws in its
// own way, and every step it leaves out is drawn as the X-bar R chart draws it.
#include <gtest/gtest.h>

#include "chart_fixture.h"
#include "charts/chart_file.h"
#include "charts/control/xbar_r.h"
#include "charts/control_chart.h"

namespace {

int count_colour(const platform::Framebuffer& page, int colour) {
    int n = 0;
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x) n += page.at(x, y) == colour;
    return n;
}

platform::Framebuffer shown(const std::vector<std::filesystem::path>& pages) {
    platform::Framebuffer page;
    EXPECT_TRUE(platform::read_png(pages.back().string(), page));
    return page;
}

void no_limits(const control_panel&) {}
int white_ring(const control_panel&) { return platform::WHITE; }
int cyan_points(const control_panel&) { return platform::CYAN; }

}  // namespace

TEST_F(ChartDir, OverriddenStepsReplaceOnlyTheirOwnDrawing) {
    write("good.dat", raw_data("4", sample_values(80)));
    ASSERT_EQ(setup_chart("XBAR_R", "good.dat", "mlox.cht", 0), 1);
    auto draw = [&](const control_display_steps* steps) {
        const control_display d{"XBAR_R", "showcht_X", &xbar_r::chart_fields(), 'X', 'R',
                                [](const ChartRecord&) { return true; }, steps};
        console->key(' ');
        EXPECT_EQ(show_control_chart(d, "mlox.cht", 2, 6, "X", "run", 0), 1);
        return shown(pages());
    };
    const platform::Framebuffer common = draw(nullptr);
    console->key(' ');
    ASSERT_EQ(show_chart("XBAR_R", "mlox.cht", 2, 6, "X", "run", 0), 1);
    EXPECT_EQ(shown(pages()).pixels, common.pixels) << "no steps is the X-bar R chart itself";

    control_display_steps own;
    own.limits = no_limits;
    own.highlight_colour = white_ring;
    own.point_colour = cyan_points;
    const platform::Framebuffer changed = draw(&own);
    EXPECT_EQ(count_colour(changed, platform::RED), 0) << "the limits step draws every red line";
    EXPECT_GT(count_colour(common, platform::RED), 0);
    EXPECT_GT(count_colour(changed, platform::CYAN), 0);
    EXPECT_EQ(count_colour(common, platform::CYAN), 0);
    // The yellow left is the message alone: the ring took its own colour.
    EXPECT_LT(count_colour(changed, platform::YELLOW), count_colour(common, platform::YELLOW));
    EXPECT_GT(count_colour(changed, platform::YELLOW), 0);
    EXPECT_EQ(count_colour(changed, platform::MAGENTA), count_colour(common, platform::MAGENTA))
        << "the labels are drawn the common way";
}
