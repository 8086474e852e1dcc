// The class searches: the fixed rules for freak points and freak patterns, runs, trends,
// shifts and stratification. Each scans one chart series (n points, values x, centre line
// cl, the plotted statistic's sigma s per point) and offers what it finds to add_pattern
// with the score 1.0. All comparisons are on 32-bit floats.
#pragma once

#include "search/pattern_list.h"

void find_freaks(pattern_list& list, int n, const float* x, float cl, const float* s);
void find_runs(pattern_list& list, int n, const float* x, float cl, const float* s);
void find_inc_trends(pattern_list& list, int n, const float* x, float cl, const float* s);
void find_dec_trends(pattern_list& list, int n, const float* x, float cl, const float* s);
void find_shifts(pattern_list& list, int n, const float* x, float cl, const float* s);
void find_stratification(pattern_list& list, int n, const float* x, float cl, const float* s);
