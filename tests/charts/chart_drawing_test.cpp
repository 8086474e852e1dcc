// What every chart shares: number formats, raw data header lines, the page layout and the
// dispatch of types not built into this program.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "chart_fixture.h"
#include "charts/chart_file.h"
#include "charts/raw_data.h"

TEST(ChartNumbers, DecimalPlacesAndDecadeShift) {
    struct { float v; int places; } places[] = {
        {2.5f, 1}, {3.0f, 0}, {0.123456f, 5}, {12.34f, 2}, {-0.05f, 2}, {1000.0f, 0}, {74.03f, 2},
    };
    for (const auto& c : places) EXPECT_EQ(decimal_places(c.v), c.places) << c.v;
    EXPECT_EQ(decimal_places(std::numeric_limits<float>::infinity()), 0);
    struct { float v; int shift; } shifts[] = {{0.0f, 0}, {12.0f, 0}, {10.0f, 0}, {3.0f, 1}, {0.05f, 3}};
    for (const auto& c : shifts) EXPECT_EQ(decade_shift(c.v), c.shift) << c.v;
    EXPECT_EQ(decade_shift(-3.0f), 0);  // no endless loop on a negative value
    EXPECT_LE(decade_shift(1e-45f), 64);
    EXPECT_EQ(is_whole_number(5.0f), 1);
    EXPECT_EQ(is_whole_number(5.5f), 0);
    EXPECT_EQ(float_abs(-2.5f), 2.5f);
    EXPECT_EQ(float_abs(2.5f), 2.5f);
}

TEST(ChartNumbers, LimitLabelsAndPixels) {
    EXPECT_EQ(limit_label("UCL(%%%d.%df) ", 2, 12.344), "UCL(12.34) ");
    EXPECT_EQ(limit_label("LCL(%%%d.%df) ", 0, -3.0), "LCL(-3) ");
    EXPECT_EQ(limit_label("X = %%%d.%df ", 3, 74.0012), "X = 74.001 ");
    EXPECT_EQ(limit_label("UCL(%%%d.%df) ", 5, 123456789.0).size(), 19u);  // fits its field
    EXPECT_EQ(to_pixel(12.9), 12);
    EXPECT_EQ(to_pixel(-12.9), -12);
    EXPECT_EQ(to_pixel(1e9), 32767);
    EXPECT_EQ(to_pixel(-1e9), -32768);
    EXPECT_EQ(to_pixel(std::nan("")), 0);
    EXPECT_EQ(header_date(699805330), "Mar 05 14:22:10 1992");  // TZ=UTC from the fixture's tests
}

namespace {

std::string read_all_header(const std::string& text, raw_data_header& h, int& numeric) {
    RawDataReader in(std::vector<std::uint8_t>(text.begin(), text.end()));
    h = read_header_lines(in);
    std::string token;
    in.read_token(token);
    in.rewind();
    read_header_lines(in);
    numeric = rest_is_numeric(in);
    return token;
}

}  // namespace

TEST(RawDataHeader, LinesAreCutNeverRunTogether) {
    raw_data_header h;
    int numeric = 0;
    // A line longer than 78 characters keeps 78 and its rest does not become the next line.
    const std::string long_title(100, 'T');
    EXPECT_EQ(read_all_header(long_title + "\nSub\nV\nH\n5\n1 2\n", h, numeric), "5");
    EXPECT_EQ(h.title, std::string(78, 'T'));
    EXPECT_EQ(h.subtitle, "Sub");
    EXPECT_EQ(numeric, 1);
    // DOS line ends are line ends.
    EXPECT_EQ(read_all_header("T\r\nS\r\nV\r\nH\r\n5\r\n", h, numeric), "5");
    EXPECT_EQ(h.horizontal_label, "H");
    EXPECT_EQ(numeric, 1);
    // Missing lines are empty.
    EXPECT_EQ(read_all_header("Only a title", h, numeric), "");
    EXPECT_EQ(h.title, "Only a title");
    EXPECT_EQ(h.subtitle, "");
    // A tab after the header is not numeric; a tab inside the header is fine.
    read_all_header("T\tx\nS\nV\nH\n1\t2\n", h, numeric);
    EXPECT_EQ(numeric, 0);
    read_all_header("T\tx\nS\nV\nH\n1 2\n", h, numeric);
    EXPECT_EQ(numeric, 1);
}

TEST_F(ChartDir, PageLayoutFollowsTheOptions) {
    options_config opts{};
    opts.title_font = 1;
    opts.text_font = 0;
    optcfg = &opts;
    int driver = 0, mode = 0;
    platform::initgraph(&driver, &mode, "");
    const raw_data_header shortt{"Shaft", "Lathe 3", "V", "H"};
    raw_data_header wide = shortt;
    wide.title = std::string(78, 'W');

    page_layout L = compute_page_layout(shortt, 0);
    EXPECT_EQ(L.area_left, 0);
    EXPECT_EQ(L.area_right, 639);
    EXPECT_EQ(L.area_bottom, 479);
    EXPECT_GE(L.title_size, 1);
    opts.title_font_size = 4;
    EXPECT_EQ(compute_page_layout(wide, 0).title_size, 4);  // a fixed size whatever the length
    opts.title_font_size = 0;
    EXPECT_EQ(compute_page_layout(raw_data_header{}, 0).title_bottom, 0);

    active_enhanced_print = 1;
    platform::settextstyle(0, 1, 0);
    L = compute_page_layout(shortt, 0);
    EXPECT_EQ(L.area_left, 6 * platform::textheight("X"));
    EXPECT_EQ(L.area_left, 48);
    // 78 characters of the 8 x 8 font do not fit beside the header block even at size 1.
    opts.title_font = 0;
    EXPECT_EQ(compute_page_layout(wide, 0).title_size, 0);
    platform::closegraph();
    optcfg = nullptr;
}

TEST_F(ChartDir, TypesNotBuiltSayWhy) {
    std::string unbuilt;
    for (const chart_type_entry* t : chart_type_table())
        if (unbuilt.empty() && !chart_type_available(t->name)) unbuilt = t->name;
    if (unbuilt.empty()) GTEST_SKIP() << "every chart type is built";
    write("shaft.dat", raw_data("5", sample_values(20)));
    EXPECT_EQ(check_raw_data("shaft.dat", unbuilt.c_str()), 0);
    console->key(' ');
    EXPECT_EQ(setup_chart(unbuilt.c_str(), "shaft.dat", "mlox.cht", 0), chart_not_available);
    EXPECT_NE(platform::row_text(2).find("Chart type \"" + unbuilt + "\" is not available in this build"),
              std::string::npos);
    console->key(' ');
    EXPECT_EQ(show_chart(unbuilt.c_str(), "mlox.cht", 0, 0, "", "", 0), chart_not_available);
    EXPECT_FALSE(std::filesystem::exists("mlox.cht"));
    EXPECT_TRUE(pages().empty());
}

TEST_F(ChartDir, TheSampleDataSetsChart) {
    // The X-bar R samples end in ".dat"; the others are named for their chart.
    const std::pair<const char*, const char*> named[] = {{"xs.gph", "XBAR_S"}, {"xmr.gph", "XMR"}, {"run.gph", "RUN"}};
    for (const auto& e : std::filesystem::directory_iterator(QVZ_SOURCE_DIR "/data/samples")) {
        std::string type = e.path().extension() == ".dat" ? "XBAR_R" : "";
        for (const auto& [file, t] : named)
            if (e.path().filename() == file) type = t;
        if (e.path().filename() == "hist.dat") type = "";  // single values for the histogram
        if (type.empty()) continue;
        std::filesystem::copy_file(e.path(), "sample.dat", std::filesystem::copy_options::overwrite_existing);
        EXPECT_EQ(check_raw_data("sample.dat", type.c_str()), 1) << e.path();
        EXPECT_EQ(setup_chart(type.c_str(), "sample.dat", "mlox.cht", 0), 1) << e.path();
        chart_series s;
        EXPECT_EQ(read_plotted_series(type.c_str(), "mlox.cht", s), 1);
        EXPECT_EQ(s.extra_charts, type == "RUN" ? 0 : 1) << e.path();
        EXPECT_GE(s.point_count, 20) << e.path();
    }
}
