// The search of one chart series: the six class searches in their fixed order and, for the
// long search, the exhaustive stage over every window, longest first. The driver shows its
// progress screens and watches for the user's abort through the observer.
#pragma once

#include "search/pattern_list.h"
#include "search/window_scoring.h"

class search_observer {
public:
    virtual ~search_observer() = default;
    // Before each class search, with its label ("runs", "inc_trends", ...).
    virtual void class_search(const char* label) { (void)label; }
    // Once before the exhaustive stage's first window.
    virtual void exhaustive_stage() {}
    // Before the windows of each length, longest first.
    virtual void window_length(int len) { (void)len; }
    // Polled between class searches and before every window: true once the user has asked
    // the search to stop. The class searches of the chart in progress still all run.
    virtual bool abort_requested() { return false; }
};

// The six class searches, in the order the search runs them.
struct class_search_step {
    const char* label;
    void (*run)(pattern_list&, int, const float*, float, const float*);
};
extern const class_search_step class_search_steps[6];

// Searches the series (n <= 100 points) into list. The long search adds the exhaustive stage
// unless an abort was requested by then. Returns true when an abort was requested.
bool search_series(pattern_list& list, int n, const float* x, float cl, const float* s,
                   bool short_search, search_observer& observer);

// The two forms of the exhaustive stage. fast: all windows of one length at a time, their
// features in columns (window_features_columns, autocorrelations from the lagged sums) and
// scored by the compiled networks (score_columns). point_by_point: the reference the fast
// form is held to, one window at a time, each autocorrelation summed over the window's
// points (window_features_pointwise) and each network evaluated through its term masks
// (score_window, evaluate_network). Both offer the patterns in the same order; their
// scores differ only by the rounding of the autocorrelation sums.
enum class window_search_form { fast, point_by_point };

// The exhaustive stage alone, on an already standardized series whose tables are built.
// Returns false when it stopped for an abort.
bool search_windows(pattern_list& list, int n, const float* z, const window_tables& tables,
                    search_observer& observer, window_search_form form = window_search_form::fast);
