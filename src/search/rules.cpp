#include "search/rules.h"

#include <vector>

namespace {

constexpr float found = 1.0f;

// The two trend passes, for rises (less = a < b) or falls (less = a > b).
template <class Before>
void find_trends(pattern_list& list, int type, int n, const float* x, Before before) {
    const int min_len = pattern_min_length[type];

    // Pass 1: strictly monotone sequences.
    for (int i = 0; i <= n - min_len - 1;) {
        int len = 1;
        while (i + len < n && before(x[i + len - 1], x[i + len])) ++len;
        if (len >= min_len) add_pattern(list, type, i + 1, len, found);
        i += len;
    }

    // Pass 2: zig-zags in which every point from the fourth on is beyond the point two
    // places before it.
    for (int i = 0; i <= n - min_len - 2;) {
        if (before(x[i], x[i + 1])) {
            int k = 2;
            while (i + k + 1 <= n - 1 && before(x[i + k - 1], x[i + k + 1])) ++k;
            if (k + 1 >= min_len) add_pattern(list, type, i + 1, k + 1, found);
            i += k;
        } else {
            i += 2;
        }
    }
}

// Shifts from the low to the high side (up) or the reverse: a block beyond half a sigma on
// one side followed at once by an equally long block beyond half a sigma on the other.
template <class First, class Second>
void find_shift_blocks(pattern_list& list, int type, int n, First in_first,
                       Second in_second) {
    const int min_len = pattern_min_length[type];
    for (int i = 0; i <= n - min_len; ++i) {
        int l1 = 0;
        while (i + l1 < n && in_first(i + l1)) ++l1;
        if (l1 <= min_len / 2) continue;
        int l2 = 0;
        while (l2 < l1 && i + l1 + l2 < n && in_second(i + l1 + l2)) ++l2;
        if (l2 == l1) add_pattern(list, type, i + 1, 2 * l1, found);
    }
}

}  // namespace

void find_freaks(pattern_list& list, int n, const float* x, float cl, const float* s) {
    std::vector<char> freak(n > 0 ? n : 0, 0);
    for (int i = 0; i < n; ++i) {
        if (x[i] < cl - 3.0f * s[i] || x[i] > cl + 3.0f * s[i]) {
            freak[i] = 1;
            add_pattern(list, pt_freak_point, i + 1, 1, found);
        }
    }

    // Two of three beyond two sigma on one side. The last point takes part in no window.
    for (int i = 0; i < n - 3; ++i) {
        int above = 0, below = 0;
        bool any_freak = false;
        for (int k = i; k < i + 3; ++k) {
            if (x[k] > cl + 2.0f * s[k]) ++above;
            if (x[k] < cl - 2.0f * s[k]) ++below;
            any_freak = any_freak || freak[k];
        }
        if (above >= 2 && !any_freak) add_pattern(list, pt_freak_pattern, i + 1, 3, found);
        if (below >= 2 && !any_freak) add_pattern(list, pt_freak_pattern, i + 1, 3, found);
    }

    // Four of five beyond one sigma on one side.
    for (int i = 0; i < n - 5; ++i) {
        int above = 0, below = 0;
        bool any_freak = false;
        for (int k = i; k < i + 5; ++k) {
            if (x[k] > cl + s[k]) ++above;
            if (x[k] < cl - s[k]) ++below;
            any_freak = any_freak || freak[k];
        }
        if (above >= 4 && !any_freak) add_pattern(list, pt_freak_pattern, i + 1, 5, found);
        if (below >= 4 && !any_freak) add_pattern(list, pt_freak_pattern, i + 1, 5, found);
    }
}

void find_runs(pattern_list& list, int n, const float* x, float cl, const float*) {
    const int min_len = pattern_min_length[pt_run];
    for (int i = 0; i <= n - min_len;) {
        // A point on the centre line belongs to either side.
        const bool above = x[i] >= cl;
        int len = 0;
        while (i + len < n && (above ? x[i + len] >= cl : x[i + len] <= cl)) ++len;
        if (len >= min_len) add_pattern(list, pt_run, i + 1, len, found);
        i += len > 0 ? len : 1;  // a value that is not a number lies on neither side
    }
}

void find_inc_trends(pattern_list& list, int n, const float* x, float, const float*) {
    find_trends(list, pt_inc_trend, n, x, [](float a, float b) { return a < b; });
}

void find_dec_trends(pattern_list& list, int n, const float* x, float, const float*) {
    find_trends(list, pt_dec_trend, n, x, [](float a, float b) { return a > b; });
}

void find_shifts(pattern_list& list, int n, const float* x, float cl, const float* s) {
    auto low = [&](int k) { return x[k] <= cl - 0.5f * s[k]; };
    auto high = [&](int k) { return x[k] >= cl + 0.5f * s[k]; };
    find_shift_blocks(list, pt_shift_up, n, low, high);
    find_shift_blocks(list, pt_shift_down, n, high, low);
}

void find_stratification(pattern_list& list, int n, const float* x, float cl, const float* s) {
    const int min_len = pattern_min_length[pt_stratification];
    auto inside = [&](int k) { return cl - s[k] < x[k] && x[k] < cl + s[k]; };
    for (int i = 0; i <= n - min_len;) {
        if (inside(i)) {
            int len = 0;
            while (i + len < n && inside(i + len)) ++len;
            if (len >= min_len) add_pattern(list, pt_stratification, i + 1, len, found);
            i += len;
        } else {
            ++i;
        }
    }
}
