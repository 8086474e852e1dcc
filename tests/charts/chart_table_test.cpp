// The chart type table and the dispatch by name.
#include <gtest/gtest.h>

#include "charts/chart_file.h"

#include <sys/stat.h>

TEST(ChartTable, HoldsTheFifteenTypesByExactName) {
    const char* names[] = {"XBAR_R", "XBAR_S", "XMR", "RUN", "P", "U", "PN", "C",
                           "BAR", "PARETO", "PIE", "HISTOGRAM", "POLYGON", "CDF", "SCATTER"};
    for (const char* n : names) EXPECT_EQ(is_chart_type(n), 1) << n;
    for (const char* n : {"xbar_r", "", "XBAR", "XBAR_R ", "SCATTER2"}) EXPECT_EQ(is_chart_type(n), 0) << n;
    EXPECT_EQ(is_chart_type(nullptr), 0);
    EXPECT_EQ(chart_type_table().size(), 15u);
    EXPECT_EQ(alloc_chart_record("XBAR_R").size(), 6365u);
    EXPECT_EQ(alloc_chart_record("SCATTER").size(), 3128u);
    EXPECT_TRUE(alloc_chart_record("nonsense").empty());
}

// The seven diagrams, and nothing else, are diagrams: the search is not offered for them.
TEST(ChartTable, KindOfEachType) {
    for (const char* n : {"BAR", "PARETO", "PIE", "HISTOGRAM", "POLYGON", "CDF", "SCATTER"})
        EXPECT_TRUE(is_diagram_type(n)) << n;
    for (const char* n : {"XBAR_R", "XBAR_S", "XMR", "RUN", "P", "U", "PN", "C", "bar", "", "NONE"})
        EXPECT_FALSE(is_diagram_type(n)) << n;
    EXPECT_FALSE(is_diagram_type(nullptr));
}

TEST(ChartTable, TypesNotBuiltAreRefusedNotDrawnAsAnotherType) {
    EXPECT_TRUE(chart_type_available("XBAR_R"));
    EXPECT_TRUE(chart_type_available("PARETO"));
    for (const chart_type_entry* t : chart_type_table()) {
        if (chart_type_available(t->name)) continue;
        EXPECT_EQ(check_raw_data(QVZ_TEST_DATA "/charts/piston.dat", t->name), 0) << t->name;
    }
    EXPECT_EQ(chart_unavailable_text("PARETO"), "\nChart type \"PARETO\" is not available in this build\n");
    // A name outside the table runs nothing.
    EXPECT_EQ(setup_chart("NONE", "a.dat", "mlox.cht", 0), 0);
    EXPECT_EQ(show_chart("NONE", "mlox.cht", 0, 0, "", "", 0), 0);
}

#include <filesystem>
#include <fstream>

// Every entry's plotted series lies inside its record, with room for the capacity it
// claims; the diagrams have none. A wrong offset in an entry would read past the record.
TEST(ChartTable, EverySeriesLiesInsideItsRecord) {
    for (const chart_type_entry* t : chart_type_table()) {
        const series_layout& s = t->series;
        if (t->kind == chart_kind::diagram) {
            EXPECT_EQ(s.capacity, 0) << t->name;
            continue;
        }
        ASSERT_GT(s.capacity, 0) << t->name;
        EXPECT_LE(s.capacity, max_series_points) << t->name;
        const std::size_t head = 52, n = s.capacity;
        EXPECT_GE(s.point_count, head) << t->name;
        EXPECT_LE(s.point_count + 2u, t->record_bytes) << t->name;
        if (s.subgroup_size) {
            EXPECT_LE(s.subgroup_size + 2u, t->record_bytes) << t->name;
        }
        for (const series_fields* f : {&s.first, &s.second}) {
            if (f == &s.second && !s.has_second) break;
            EXPECT_GE(f->values, head) << t->name;
            EXPECT_LE(f->values + 4 * n, t->record_bytes) << t->name;
            EXPECT_LE(f->centre + 4u, t->record_bytes) << t->name;
            EXPECT_LE(f->sigma + (f->sigma_per_point ? 4 * n : 4u), t->record_bytes) << t->name;
        }
    }
}

#include "chart_fixture.h"
#include "platform/record.h"

// The series of every control-chart type, read from a record written at the offsets the
// pattern search relies on.
TEST_F(ChartDir, PlottedSeriesOfEveryControlChartType) {
    namespace rec = platform::rec;
    struct Case {
        const char* type;
        std::size_t count_at, values_at, centre_at, sigma_at;
        bool per_point;
        int extra;  // second chart expected
        std::size_t values2_at, centre2_at, sigma2_at;
        std::size_t size_at;  // subgroup size offset (0: none)
    };
    const Case cases[] = {
        {"RUN", 52, 54, 454, 458, false, 0, 0, 0, 0, 0},
        {"XBAR_R", 56, 4066, 4058, 4466, false, 1, 4870, 5270, 5274, 54},
        {"XBAR_S", 56, 66, 58, 266, false, 1, 470, 670, 674, 54},
        {"XMR", 54, 64, 56, 60, false, 1, 864, 1264, 1268, 0},
        {"PN", 56, 58, 458, 462, false, 0, 0, 0, 0, 0},
        {"C", 56, 58, 458, 462, false, 0, 0, 0, 0, 0},
        {"P", 452, 854, 1254, 1258, true, 0, 0, 0, 0, 0},
        {"U", 452, 854, 1254, 1258, true, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        if (chart_type_available(c.type)) continue;  // its own tests cover a real record
        std::vector<std::uint8_t> b = alloc_chart_record(c.type);
        rec::put_i16(b, 50, 1);
        const int n = 12;
        rec::put_i16(b, c.count_at, n);
        if (c.size_at) rec::put_i16(b, c.size_at, 4);
        rec::put_f32(b, c.centre_at, 5.0f);
        for (int i = 0; i < n; ++i) {
            rec::put_f32(b, c.values_at + 4 * i, 1.0f + i);
            if (c.per_point) rec::put_f32(b, c.sigma_at + 4 * i, 0.5f + i);
        }
        if (!c.per_point) rec::put_f32(b, c.sigma_at, 0.25f);
        if (c.extra) {
            rec::put_f32(b, c.centre2_at, 7.0f);
            rec::put_f32(b, c.sigma2_at, 0.75f);
            for (int i = 0; i < n; ++i) rec::put_f32(b, c.values2_at + 4 * i, 100.0f + i);
        }
        write("s.cht", std::string(b.begin(), b.end()));
        chart_series s;
        ASSERT_EQ(read_plotted_series(c.type, "s.cht", s), 1) << c.type;
        EXPECT_EQ(s.point_count, n) << c.type;
        EXPECT_EQ(s.extra_charts, c.extra) << c.type;
        EXPECT_EQ(s.first.centre, 5.0f) << c.type;
        EXPECT_EQ(s.first.values[11], 12.0f) << c.type;
        EXPECT_EQ(s.first.sigma[11], c.per_point ? 11.5f : 0.25f) << c.type;
        if (c.extra) {
            EXPECT_EQ(s.second.centre, 7.0f) << c.type;
            EXPECT_EQ(s.second.values[11], 111.0f) << c.type;
            EXPECT_EQ(s.second.sigma[0], 0.75f) << c.type;
        }
        // A subgroup size of 1 leaves the second chart out; a count past the record's
        // capacity is refused.
        if (c.size_at) {
            rec::put_i16(b, c.size_at, 1);
            write("s.cht", std::string(b.begin(), b.end()));
            ASSERT_EQ(read_plotted_series(c.type, "s.cht", s), 1) << c.type;
            EXPECT_EQ(s.extra_charts, 0) << c.type;
        }
        rec::put_i16(b, c.count_at, std::string(c.type) == "XBAR_S" ? 51 : 101);
        write("s.cht", std::string(b.begin(), b.end()));
        console->key(' ');
        EXPECT_EQ(read_plotted_series(c.type, "s.cht", s), chart_file_unreadable) << c.type;
    }
    // read_chart_record reads at most a record; a short file is not an error there.
    write("short.cht", std::string(100, '\1'));
    std::vector<std::uint8_t> buffer;
    EXPECT_EQ(read_chart_record("RUN", "short.cht", buffer), 100);
    EXPECT_EQ(buffer.size(), 1447u);
}

// A chart file emptied or cut to nothing (a full disk, an editor) has no record: it reads
// as no bytes into a zeroed buffer, and the series and the display refuse it.
TEST_F(ChartDir, EmptyChartFileReadsAsNothingAndIsRefused) {
    for (const std::string content : {"", "\1"}) {
        write("e.cht", content);
        std::vector<std::uint8_t> buffer(3, 0xFF);
        EXPECT_EQ(read_chart_record("XBAR_R", "e.cht", buffer), static_cast<std::int32_t>(content.size()));
        ASSERT_EQ(buffer.size(), alloc_chart_record("XBAR_R").size());
        EXPECT_EQ(std::count(buffer.begin() + static_cast<long>(content.size()), buffer.end(), 0),
                  static_cast<long>(buffer.size() - content.size()));
        chart_series s;
        console->key(' ');
        EXPECT_EQ(read_plotted_series("XBAR_R", "e.cht", s), chart_file_unreadable);
        console->key(' ');
        EXPECT_EQ(show_chart("XBAR_R", "e.cht", 0, 0, "", "", 0), chart_file_unreadable);
    }
}

// A named pipe given as the raw data file is refused at once, by the check and the set-up:
// reading one would wait for a writer for ever.
TEST_F(ChartDir, NamedPipeAsRawDataIsRefusedWithoutWaiting) {
    ASSERT_EQ(::mkfifo("pipe.dat", 0600), 0);
    EXPECT_EQ(check_raw_data("pipe.dat", "XBAR_R"), 0);
    console->key(' ');
    EXPECT_EQ(setup_chart("XBAR_R", "pipe.dat", "mlox.cht", 0), chart_raw_data_unopenable);
}
