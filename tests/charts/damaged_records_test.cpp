// Chart files of the X-bar S, individuals and run charts damaged at random places: each is
// either drawn and searched or refused with its message, never a crash or a hang.
#include <gtest/gtest.h>

#include "chart_fixture.h"
#include "charts/chart_file.h"
#include "control_support.h"
#include <limits>

#include "platform/record.h"

using namespace control_test;

TEST_F(ChartDir, RandomlyDamagedChartFilesAreDrawnOrRefused) {
    struct Case { const char* type; std::string raw; };
    const Case cases[] = {
        {"XBAR_S", raw_data("6", sample_values(120))},
        {"XMR", raw_data("", sample_values(40))},
        {"RUN", raw_data("", sample_values(60))},
    };
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed ^= seed << 13, seed ^= seed >> 17, seed ^= seed << 5;
        return seed;
    };
    for (const Case& c : cases) {
        write("good.dat", c.raw);
        ASSERT_EQ(setup_chart(c.type, "good.dat", "mlox.cht", 0), 1) << c.type;
        const std::vector<std::uint8_t> good = bytes_of("mlox.cht");
        int drawn = 0, refused = 0;
        for (int round = 0; round < 150; ++round) {
            std::vector<std::uint8_t> b = good;
            const int changes = 1 + static_cast<int>(next() % 6);
            for (int i = 0; i < changes; ++i) {
                // Counts and sizes sit near the head; anywhere else is a position or a text.
                const std::size_t at = next() % 2 ? 52 + next() % 8 : 52 + next() % (b.size() - 52);
                b[at] = static_cast<std::uint8_t>(next());
            }
            write("bad.cht", std::string(b.begin(), b.end()));
            console->key(' ').key(' ');
            const std::int16_t shown = show_chart(c.type, "bad.cht", 2, 5, "X", "run", 0);
            ASSERT_TRUE(shown == 1 || shown == chart_file_unreadable) << c.type << " round " << round;
            (shown == 1 ? drawn : refused)++;
            console->key(' ').key(' ');
            chart_series s;
            const std::int16_t read = read_plotted_series(c.type, "bad.cht", s);
            ASSERT_EQ(read == 1, shown == 1) << c.type << " round " << round;
            if (read == 1) {
                ASSERT_GE(s.point_count, 0);
                ASSERT_LE(s.point_count, max_series_points);
            }
            platform::clrscr();
        }
        EXPECT_GT(drawn, 0) << c.type;
        EXPECT_GT(refused, 0) << c.type;
        // A sound record with a damaged plotted value is still searched to the end.
        std::vector<std::uint8_t> b = good;
        platform::rec::put_f32(b, c.type == std::string("XBAR_S") ? 66 : c.type == std::string("XMR") ? 64 : 54,
                               std::numeric_limits<float>::quiet_NaN());
        write("mlox.cht", std::string(b.begin(), b.end()));
        console->key(' ');
        search_chart(c.type, true);
    }
    EXPECT_FALSE(platform::graphics_open());
}
