#include "search/series_search.h"

#include <algorithm>
#include <memory>

#include "search/rules.h"

const class_search_step class_search_steps[6] = {
    {"freaks & freak patterns", find_freaks}, {"runs", find_runs},
    {"inc_trends", find_inc_trends},         {"dec_trends", find_dec_trends},
    {"shifts", find_shifts},                 {"stratification patterns", find_stratification},
};

namespace {

// The reference form: one window at a time, its autocorrelations summed point by point and
// its five networks evaluated term by term through their masks.
bool search_windows_pointwise(pattern_list& list, int n, const float* z, const window_tables& tables,
                              search_observer& observer) {
    window_feature_record f;
    window_score_record q;
    for (int len = n; len >= 5; --len) {
        if (observer.abort_requested()) return false;
        observer.window_length(len);
        for (int i = 0; i + len <= n; ++i) {
            if (observer.abort_requested()) return false;
            window_features_pointwise(len, z, n, i, tables, f);
            score_window(f, q);
            for (int k = 1; k <= window_score_count; ++k) add_pattern(list, k, i + 1, len, q[k - 1]);
        }
    }
    return true;
}

}  // namespace

bool search_windows(pattern_list& list, int n, const float* z, const window_tables& tables,
                    search_observer& observer, window_search_form form) {
    n = std::min(n, max_search_points);
    if (form == window_search_form::point_by_point) return search_windows_pointwise(list, n, z, tables, observer);
    // All windows of one length at a time, their features in columns and the compiled
    // networks over the columns; the patterns are offered in the same order as one window
    // at a time would offer them.
    const window_scorer& scorer = trained_window_scorer();
    auto columns = std::make_unique<window_feature_columns>();
    window_score_columns q;
    for (int len = n; len >= 5; --len) {
        if (observer.abort_requested()) return false;
        observer.window_length(len);
        // The types whose patterns may be this short (shorter ones add_pattern drops unseen).
        unsigned wanted = 0;
        for (int k = 0; k < window_score_count; ++k)
            if (len >= pattern_min_length[k + 1]) wanted |= 1u << k;
        const int count = n - len + 1;
        if (wanted != 0) {
            window_features_columns(len, n, 0, count, tables, *columns);
            score_columns(scorer, *columns, q, wanted);
        }
        for (int i = 0; i < count; ++i) {
            if (observer.abort_requested()) return false;
            // add_pattern drops a score below the type's threshold first thing.
            for (int k = 0; k < window_score_count; ++k)
                if ((wanted & (1u << k)) && !(q[k][i] < pattern_threshold[k + 1]))
                    add_pattern(list, k + 1, i + 1, len, q[k][i]);
        }
    }
    return true;
}

bool search_series(pattern_list& list, int n, const float* x, float cl, const float* s,
                   bool short_search, search_observer& observer) {
    if (n > max_search_points) n = max_search_points;
    bool aborted = false;
    for (const class_search_step& step : class_search_steps) {
        // The look at the keyboard comes after the progress window is drawn, so that an
        // abort box stands over the search it stops.
        observer.class_search(step.label);
        aborted = observer.abort_requested() || aborted;
        step.run(list, n, x, cl, s);
    }
    aborted = observer.abort_requested() || aborted;
    if (short_search || aborted) return aborted;

    // Where each point has its own sigma (a P or U chart of varying sample sizes), the
    // windows see the points in their own sigmas around the centre line, so that a small
    // sample's wider scatter does not look like a pattern.
    float in_sigmas[max_search_points];
    bool varying = false;
    for (int k = 1; k < n; ++k) varying = varying || s[k] != s[0];
    for (int k = 0; k < n; ++k) in_sigmas[k] = varying && s[k] > 0.0f ? (x[k] - cl) / s[k] : x[k];
    float z[max_search_points];
    standardize_series(n, in_sigmas, z);
    auto tables = std::make_unique<window_tables>();
    build_window_tables(n, z, *tables);
    observer.exhaustive_stage();
    return !search_windows(list, n, z, *tables, observer);
}
