// The chart type table and the dispatch by name.
#include <gtest/gtest.h>

#include "charts/chart_file.h"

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

TEST(ChartTable, TypesNotBuiltAreRefusedNotDrawnAsAnotherType) {
    EXPECT_TRUE(chart_type_available("XBAR_R"));
    EXPECT_FALSE(chart_type_available("PARETO"));
    EXPECT_EQ(check_raw_data(QVZ_TEST_DATA "/charts/piston.dat", "PARETO"), 0);
    EXPECT_EQ(chart_unavailable_text("PARETO"), "\nChart type \"PARETO\" is not available in this build\n");
    // A name outside the table runs nothing.
    EXPECT_EQ(setup_chart("NONE", "a.dat", "mlox.cht", 0), 0);
    EXPECT_EQ(show_chart("NONE", "mlox.cht", 0, 0, "", "", 0), 0);
}
