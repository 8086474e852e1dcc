#include "search/window_scoring.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The loops over many windows are also compiled for processors with AVX2 (wider vector
// registers) and chosen when the program starts; they compute exactly the same values
// either way (the build does not contract a multiplication and an addition into one
// rounding, see CMakeLists.txt). QVZ_DEFAULT_VECTORS_ONLY builds the default form alone.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && !defined(QVZ_DEFAULT_VECTORS_ONLY)
#define QVZ_AVX2 1
#define QVZ_WIDE_VECTORS __attribute__((target_clones("avx2", "default")))
#else
#define QVZ_WIDE_VECTORS
#endif

void standardize_series(int n, const float* x, float* z) {
    if (n <= 0) return;
    double sum = 0.0;
    for (int k = 0; k < n; ++k) sum += x[k];
    const double mean = sum / n;
    double ss = 0.0;
    for (int k = 0; k < n; ++k) ss += (x[k] - mean) * (x[k] - mean);
    // One point has no sample deviation; it standardizes to 0 like a constant series.
    const double sd = n > 1 ? std::sqrt(ss / (n - 1)) : 0.0;
    for (int k = 0; k < n; ++k) z[k] = sd != 0.0 ? static_cast<float>((x[k] - mean) / sd) : 0.0f;
}

void build_window_tables(int n, const float* z, window_tables& t) {
    n = std::clamp(n, 0, max_search_points);
    t.p1[0] = t.p2[0] = t.p3[0] = 0.0f;
    for (int i = 0; i < n; ++i) {
        t.p1[i + 1] = t.p1[i] + z[i];
        t.p2[i + 1] = t.p2[i] + z[i] * z[i];
        t.p3[i + 1] = t.p3[i] + static_cast<float>(i) * z[i];
    }
    t.d1[0] = 0.0;
    for (int i = 0; i < n; ++i) t.d1[i + 1] = t.d1[i] + double(z[i]);
    for (int k = 1; k <= max_window_lag; ++k) {
        t.lag[k][0] = 0.0;
        for (int i = 0; i + k < n; ++i) t.lag[k][i + 1] = t.lag[k][i] + double(z[i]) * double(z[i + k]);
    }
    for (int i = 0; i < n; ++i) {
        t.pairs[i][i] = 0;
        t.extremum[i][i] = static_cast<std::int16_t>(i);
    }
    // The pairs of i..j are those of i..j-1 and the pairs (k, j), i <= k < j: counted for
    // every i at once, from k = j-1 down.
    for (int j = 1; j < n; ++j) {
        int up = 0, down = 0;
        for (int i = j - 1; i >= 0; --i) {
            up += z[i] < z[j];
            down += z[i] > z[j];
            t.pairs[i][j] = static_cast<std::int16_t>(t.pairs[i][j - 1] + up);
            t.pairs[j][i] = static_cast<std::int16_t>(t.pairs[j - 1][i] + down);
        }
    }
    for (int i = 0; i < n; ++i) {
        int lo = i, hi = i;
        for (int j = i + 1; j < n; ++j) {
            if (z[j] < z[lo]) lo = j;
            if (z[j] > z[hi]) hi = j;
            t.extremum[i][j] = static_cast<std::int16_t>(lo);
            t.extremum[j][i] = static_cast<std::int16_t>(hi);
        }
    }
}

// The reference form: one window at a time, each autocorrelation summed over the points.
void window_features_pointwise(int len, const float* z, int n, int b, const window_tables& t,
                               window_feature_record& f) {
    const int L = len;
    const int e = b + L - 1;
    const int h = L / 2;

    // Sums over the stretch [p, q] from the prefix sums.
    auto s1 = [&](int p, int q) { return double(t.p1[q + 1]) - double(t.p1[p]); };
    auto s2 = [&](int p, int q) { return double(t.p2[q + 1]) - double(t.p2[p]); };
    auto s3 = [&](int p, int q) { return double(t.p3[q + 1]) - double(t.p3[p]); };
    auto index_sum = [](int p, int q) { return (double(p) + q) * (q - p + 1) / 2.0; };

    // 1. Window mean and deviation.
    const double m = s1(b, e) / L;
    double V = (s2(b, e) - L * m * m) / (L - 1);
    // Equal values inside a varying series leave a small positive variance from the
    // single-precision prefix sums; a window this flat against the whole series is constant.
    const double series_var =
        n > 1 ? (double(t.p2[n]) - double(t.p1[n]) * double(t.p1[n]) / n) / (n - 1) : 0.0;
    const bool flat = V <= constant_window_share * series_var;
    double S = 0.0;
    if (flat || V <= 0.0)
        V = 0.0;
    else
        S = std::sqrt(V);

    // 2. Sums of the window's own scores u = (z - m) / S over a stretch.
    auto su = [&](int p, int q) { return S > 0.0 ? (s1(p, q) - (q - p + 1) * m) / S : 0.0; };
    auto suu = [&](int p, int q) {
        if (S <= 0.0) return 0.0;
        const double c = q - p + 1;
        return (s2(p, q) - 2.0 * m * s1(p, q) + c * m * m) / V;
    };
    auto sku = [&](int p, int q) {
        return S > 0.0 ? (s3(p, q) - m * index_sum(p, q)) / S : 0.0;
    };

    const double sum_u = su(b, e);
    const double sum_uu = suu(b, e);

    // 3. Step templates: +A over the first h points, -A over the last h.
    const double A = (L % 2 == 0) ? std::sqrt(double(L - 1) / L) : 1.0;
    const double sum_au = A * (su(b, b + h - 1) - su(e - h + 1, e));
    const double sum_aa = L - 1;
    const double F0 = (sum_uu + 2.0 * sum_au + sum_aa) / L;
    const double F1 = (sum_uu - 2.0 * sum_au + sum_aa) / L;
    f[0] = F0 > 0.0 ? static_cast<float>(std::sqrt(F0)) : 0.0f;
    f[1] = F1 > 0.0 ? static_cast<float>(std::sqrt(F1)) : 0.0f;

    // 4. Least-squares line of u against the position in the window.
    const std::int64_t sx = std::int64_t(L) * (L - 1) / 2;
    const std::int64_t sxx = std::int64_t(L - 1) * L * (2 * L - 1) / 6;
    const std::int64_t d = std::int64_t(L) * sxx - sx * sx;
    const double sxy = sku(b, e) - b * sum_u;
    if (d == 0) {
        f[2] = f[3] = 0.0f;
    } else {
        const double slope = (L * sxy - double(sx) * sum_u) / double(d);
        f[3] = static_cast<float>(slope);
        f[2] = static_cast<float>(sum_u / L - slope * double(sx) / L);
    }

    // 5. Long window.
    f[4] = L >= 10 ? 1.0f : -1.0f;

    // 6, 7. Rising and falling pairs.
    // A constant window has neither rising nor falling pairs, and its first extremes are
    // its first point.
    const double all_pairs = double(L) * (L - 1);
    f[5] = flat ? 0.0f : static_cast<float>(2.0 * t.pairs[b][e] / all_pairs);
    f[6] = flat ? 0.0f : static_cast<float>(2.0 * t.pairs[e][b] / all_pairs);
    f[7] = f[5] < 0.7f ? 1.0f : -1.0f;
    f[8] = f[6] < 0.7f ? 1.0f : -1.0f;

    // 8. Spread of each half.
    const int h2 = L - h;
    const double m1 = su(b, b + h - 1) / h;
    const double m2 = su(b + h, e) / h2;
    const double W1 = (suu(b, b + h - 1) - h * m1 * m1) / (h - 1);
    const double W2 = (suu(b + h, e) - h2 * m2 * m2) / (h2 - 1);
    f[9] = W1 > 0.0 ? static_cast<float>(std::sqrt(W1)) : 0.0f;
    f[10] = W2 > 0.0 ? static_cast<float>(std::sqrt(W2)) : 0.0f;

    // 9. Clear misfit of a step template.
    f[11] = f[1] >= 1.8f ? 1.0f : -1.0f;
    f[12] = f[0] >= 1.8f ? 1.0f : -1.0f;

    // 10. Where the extremes lie.
    const int first_min = flat ? b : t.extremum[b][e];
    const int first_max = flat ? b : t.extremum[e][b];
    const float pmin = static_cast<float>(double(first_min - b) / (L - 1));
    const float pmax = static_cast<float>(double(first_max - b) / (L - 1));
    f[13] = (pmax >= 0.8f && pmin <= 0.2f) ? 1.0f : -1.0f;
    f[14] = (pmin >= 0.8f && pmax <= 0.2f) ? 1.0f : -1.0f;

    // 11-13. Autocorrelations for lags 1..K.
    const int K = L / 4 + 1;
    const float bound = static_cast<float>(1.96 / std::sqrt(double(L)));
    double sum_r2 = 0.0;
    int significant = 0;
    double dz[max_search_points];
    for (int j = 0; j < L; ++j) dz[j] = z[b + j] - m;
    for (int k = 1; k <= K; ++k) {
        double r = 0.0;
        if (V > 0.0 && sum_uu != 0.0) {
            double c = 0.0;
            for (int j = 0; j + k < L; ++j) c += dz[j] * dz[j + k];
            r = c / V / sum_uu;
        }
        const float rk = static_cast<float>(r);
        sum_r2 += double(rk) * rk;
        if (rk >= bound || rk <= -bound) ++significant;
    }
    f[15] = static_cast<float>(L * sum_r2);
    f[16] = static_cast<float>(double(significant) / K);

    // 14. Flags for the cycle network.
    f[17] = f[16] > 0.1f ? 1.0f : -1.0f;
    f[18] = (-0.8f <= f[2] && f[2] <= 0.8f) ? 1.0f : -1.0f;
    f[19] = (f[17] > 0.0f && f[18] > 0.0f) ? 1.0f : -1.0f;
}

// The fast form. Every step is a loop over the windows of the columns with the arithmetic
// of the reference above for one window, operation for operation, so that the compiler
// can work on several windows at once and every value stays exactly the same.
QVZ_WIDE_VECTORS
void window_features_columns(int len, int n, int first, int count, const window_tables& t,
                             window_feature_columns& out) {
    constexpr int W = max_windows_of_length;
    count = std::clamp(count, 0, W);
    out.len = len;
    out.first = first;
    out.count = count;
    const int L = len;
    const int h = L / 2;
    const int h2 = L - h;

    // What is the same for every window of this length and series.
    const double series_var =
        n > 1 ? (double(t.p2[n]) - double(t.p1[n]) * double(t.p1[n]) / n) / (n - 1) : 0.0;
    const double flat_bound = constant_window_share * series_var;
    const double A = (L % 2 == 0) ? std::sqrt(double(L - 1) / L) : 1.0;
    const double sum_aa = L - 1;
    const std::int64_t sx = std::int64_t(L) * (L - 1) / 2;
    const std::int64_t sxx = std::int64_t(L - 1) * L * (2 * L - 1) / 6;
    const std::int64_t d = std::int64_t(L) * sxx - sx * sx;
    const double line_divisor = d == 0 ? 1.0 : double(d);
    const double all_pairs = double(L) * (L - 1);
    const int K = L / 4 + 1;
    const float bound = static_cast<float>(1.96 / std::sqrt(double(L)));
    const float long_window = L >= 10 ? 1.0f : -1.0f;

    // The prefix sums from the window's first point (b) and past its last (b + L), and of
    // the halves: the first h points end at b + h, the second half begins there, the last h
    // points begin at b + L - h.
    const float* p1 = t.p1 + first;
    const float* p2 = t.p2 + first;
    const float* p3 = t.p3 + first;

    alignas(64) double m[W], V[W], flat[W], Sd[W], Vd[W], spread[W], no_spread[W];
    for (int i = 0; i < count; ++i) {
        const double s1 = double(p1[i + L]) - double(p1[i]);
        const double s2 = double(p2[i + L]) - double(p2[i]);
        const double mi = s1 / L;
        const double Vi = (s2 - L * mi * mi) / (L - 1);
        const bool is_flat = Vi <= flat_bound;
        const bool none = is_flat | (Vi <= 0.0);
        const double Vw = none ? 0.0 : Vi;
        const double S = std::sqrt(Vw);
        m[i] = mi;
        V[i] = Vw;
        flat[i] = is_flat ? 1.0 : 0.0;
        // The sums of u below are 0 without spread. Their quotients are formed for every
        // window, with a divisor of 1 where they are not wanted, and then chosen.
        Sd[i] = S > 0.0 ? S : 1.0;
        Vd[i] = S <= 0.0 ? 1.0 : Vw;
        spread[i] = S > 0.0 ? 1.0 : 0.0;
        no_spread[i] = S <= 0.0 ? 1.0 : 0.0;
    }
    // Sums of u = (z - m) / S and of u^2 over the window and over its halves (the first h
    // points, the last h, the second half from b + h), and of k * u.
    alignas(64) double sum_u[W], su_first[W], su_last[W], su_second[W];
    alignas(64) double sum_uu[W], suu_first[W], suu_second[W], sku[W];
    for (int i = 0; i < count; ++i) {
        const double mi = m[i];
        const double s1 = double(p1[i + L]) - double(p1[i]);
        const double s2 = double(p2[i + L]) - double(p2[i]);
        const double a_first = double(p1[i + h]) - double(p1[i]);
        const double q_first = double(p2[i + h]) - double(p2[i]);
        const double a_second = double(p1[i + L]) - double(p1[i + h]);
        const double q_second = double(p2[i + L]) - double(p2[i + h]);
        const double a_last = double(p1[i + L]) - double(p1[i + L - h]);
        sum_u[i] = (s1 - L * mi) / Sd[i];
        su_first[i] = (a_first - h * mi) / Sd[i];
        su_last[i] = (a_last - h * mi) / Sd[i];
        su_second[i] = (a_second - h2 * mi) / Sd[i];
        sum_uu[i] = (s2 - 2.0 * mi * s1 + double(L) * mi * mi) / Vd[i];
        suu_first[i] = (q_first - 2.0 * mi * a_first + double(h) * mi * mi) / Vd[i];
        suu_second[i] = (q_second - 2.0 * mi * a_second + double(h2) * mi * mi) / Vd[i];
        const double s3 = double(p3[i + L]) - double(p3[i]);
        const int b = first + i;
        const int e = b + L - 1;
        const double index_sum = (double(b) + e) * (e - b + 1) / 2.0;
        sku[i] = (s3 - mi * index_sum) / Sd[i];
    }
    for (int i = 0; i < count; ++i) {
        const bool with = spread[i] != 0.0, without = no_spread[i] != 0.0;
        sum_u[i] = with ? sum_u[i] : 0.0;
        su_first[i] = with ? su_first[i] : 0.0;
        su_last[i] = with ? su_last[i] : 0.0;
        su_second[i] = with ? su_second[i] : 0.0;
        sku[i] = with ? sku[i] : 0.0;
        sum_uu[i] = without ? 0.0 : sum_uu[i];
        suu_first[i] = without ? 0.0 : suu_first[i];
        suu_second[i] = without ? 0.0 : suu_second[i];
    }

    // A square root of a positive value, 0 otherwise.
    auto root = [](double v) {
        const float r = static_cast<float>(std::sqrt(v > 0.0 ? v : 0.0));
        return v > 0.0 ? r : 0.0f;
    };
    float* const f0 = out.f[0];
    float* const f1 = out.f[1];
    float* const f2 = out.f[2];
    float* const f3 = out.f[3];
    for (int i = 0; i < count; ++i) {
        // Step templates.
        const double sum_au = A * (su_first[i] - su_last[i]);
        const double F0 = (sum_uu[i] + 2.0 * sum_au + sum_aa) / L;
        const double F1 = (sum_uu[i] - 2.0 * sum_au + sum_aa) / L;
        f0[i] = root(F0);
        f1[i] = root(F1);
        // Least-squares line.
        const double sxy = sku[i] - (first + i) * sum_u[i];
        const double slope = (L * sxy - double(sx) * sum_u[i]) / line_divisor;
        f3[i] = d == 0 ? 0.0f : static_cast<float>(slope);
        f2[i] = d == 0 ? 0.0f : static_cast<float>(sum_u[i] / L - slope * double(sx) / L);
        // Spread of each half.
        const double m1 = su_first[i] / h;
        const double m2 = su_second[i] / h2;
        const double W1 = (suu_first[i] - h * m1 * m1) / (h - 1);
        const double W2 = (suu_second[i] - h2 * m2 * m2) / (h2 - 1);
        out.f[9][i] = root(W1);
        out.f[10][i] = root(W2);
    }

    // Rising and falling pairs, where the extremes lie: the table entries first, then the
    // arithmetic over all windows.
    alignas(64) double up[W], down[W], to_min[W], to_max[W];
    for (int i = 0; i < count; ++i) {
        const int b = first + i;
        const int e = b + L - 1;
        up[i] = t.pairs[b][e];
        down[i] = t.pairs[e][b];
        // A constant window's first extremes are its first point.
        to_min[i] = flat[i] != 0.0 ? 0 : t.extremum[b][e] - b;
        to_max[i] = flat[i] != 0.0 ? 0 : t.extremum[e][b] - b;
    }
    for (int i = 0; i < count; ++i) {
        const bool is_flat = flat[i] != 0.0;
        const float rising = static_cast<float>(2.0 * up[i] / all_pairs);
        const float falling = static_cast<float>(2.0 * down[i] / all_pairs);
        out.f[5][i] = is_flat ? 0.0f : rising;
        out.f[6][i] = is_flat ? 0.0f : falling;
        const float pmin = static_cast<float>(to_min[i] / (L - 1));
        const float pmax = static_cast<float>(to_max[i] / (L - 1));
        out.f[13][i] = ((pmax >= 0.8f) & (pmin <= 0.2f)) ? 1.0f : -1.0f;
        out.f[14][i] = ((pmin >= 0.8f) & (pmax <= 0.2f)) ? 1.0f : -1.0f;
    }

    // Autocorrelations from the lagged sums: the sum of (z[j] - m)(z[j+k] - m) over
    // j = b .. e-k is sum z[j] z[j+k] - m (sum z[b .. e-k] + sum z[b+k .. e]) + (L - k) m^2.
    alignas(64) double whole[W], sum_r2[W], significant[W];
    const double* d1 = t.d1 + first;
    for (int i = 0; i < count; ++i) {
        whole[i] = d1[i + L] - d1[i];
        sum_r2[i] = 0.0;
        significant[i] = 0.0;
    }
    for (int k = 1; k <= K; ++k) {
        const double* lag = t.lag[k] + first;
        for (int i = 0; i < count; ++i) {
            const double head = whole[i] - (d1[i + L] - d1[i + L - k]);
            const double tail = whole[i] - (d1[i + k] - d1[i]);
            const double c = (lag[i + L - k] - lag[i]) - m[i] * (head + tail) + (L - k) * m[i] * m[i];
            const bool some = (V[i] > 0.0) & (sum_uu[i] != 0.0);
            const double ratio = c / (some ? V[i] : 1.0) / (some ? sum_uu[i] : 1.0);
            const float rk = static_cast<float>(some ? ratio : 0.0);
            sum_r2[i] += double(rk) * rk;
            significant[i] += ((rk >= bound) | (rk <= -bound)) ? 1.0 : 0.0;
        }
    }

    // The flags.
    for (int i = 0; i < count; ++i) {
        out.f[4][i] = long_window;
        out.f[7][i] = out.f[5][i] < 0.7f ? 1.0f : -1.0f;
        out.f[8][i] = out.f[6][i] < 0.7f ? 1.0f : -1.0f;
        out.f[11][i] = f1[i] >= 1.8f ? 1.0f : -1.0f;
        out.f[12][i] = f0[i] >= 1.8f ? 1.0f : -1.0f;
        out.f[15][i] = static_cast<float>(L * sum_r2[i]);
        const float sig = static_cast<float>(significant[i] / K);
        out.f[16][i] = sig;
        const float cyc = sig > 0.1f ? 1.0f : -1.0f;
        const float centred = ((-0.8f <= f2[i]) & (f2[i] <= 0.8f)) ? 1.0f : -1.0f;
        out.f[17][i] = cyc;
        out.f[18][i] = centred;
        out.f[19][i] = ((cyc > 0.0f) & (centred > 0.0f)) ? 1.0f : -1.0f;
    }
}

void window_features(int len, const float*, int n, int b, const window_tables& t,
                     window_feature_record& f) {
    window_feature_columns c;
    window_features_columns(len, n, b, 1, t, c);
    for (int k = 0; k < window_feature_count; ++k) f[k] = c.f[k][0];
}

// ---- networks -------------------------------------------------------------------------

namespace {
constexpr int F(int k) { return feature_ref(k); }
constexpr int N(int j) { return node_ref(j); }
}  // namespace

const network_shape network_shapes[window_score_count] = {
    {"inc_trend", 5, {5, 7, 2, 4, 13}, 8,
     {{2, {F(5), F(7)}, false},
      {2, {F(2), F(5)}, false},
      {2, {F(2), F(7)}, false},
      {3, {N(1), N(2), N(3)}, false},
      {2, {F(4), F(7)}, true},
      {3, {N(4), N(1), N(5)}, false},
      {2, {F(2), F(13)}, false},
      {3, {N(6), N(7), F(13)}, false}}},
    {"dec_trend", 8, {6, 8, 9, 1, 2, 3, 10, 14}, 7,
     {{3, {F(6), F(8), F(9)}, false},
      {3, {F(1), F(2), F(3)}, false},
      {3, {F(6), F(8), F(10)}, false},
      {3, {N(1), N(2), N(3)}, false},
      {3, {F(2), F(6), F(8)}, false},
      {3, {N(4), N(5), F(14)}, false},
      {2, {N(6), F(3)}, false}}},
    {"shift_up", 6, {0, 5, 11, 1, 3, 9}, 5,
     {{3, {F(5), F(11), F(0)}, false},
      {3, {F(1), F(3), F(11)}, false},
      {3, {N(1), N(2), F(11)}, false},
      {3, {N(3), F(9), F(11)}, false},
      {2, {N(4), F(11)}, false}}},
    {"shift_down", 6, {1, 6, 12, 0, 3, 2}, 5,
     {{3, {F(1), F(6), F(12)}, false},
      {3, {F(0), F(3), F(12)}, false},
      {3, {N(1), N(2), F(12)}, false},
      {3, {N(3), F(2), F(12)}, false},
      {2, {N(4), F(12)}, false}}},
    {"cyclic", 8, {2, 5, 17, 4, 18, 19, 16, 15}, 6,
     {{3, {F(2), F(5), F(17)}, false},
      {3, {F(4), F(18), F(19)}, true},
      {3, {F(16), F(17), F(19)}, false},
      {3, {N(1), N(2), N(3)}, false},
      {3, {N(4), F(15), F(19)}, false},
      {2, {N(5), F(2)}, false}}},
};

const std::uint8_t node_term_powers[node_term_count][3] = {
    {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2},
    {1, 1, 0}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}, {3, 0, 0}, {0, 3, 0}, {0, 0, 3},
};

bool node_term_allowed(const network_node_shape& shape, int term) {
    const std::uint8_t* power = node_term_powers[term];
    for (int k = shape.inputs; k < 3; ++k)
        if (power[k] != 0) return false;
    if (shape.linear) return power[0] + power[1] + power[2] == 1;
    return true;
}

void node_terms(const double* x, int inputs, double* out) {
    const double x1 = x[0], x2 = inputs > 1 ? x[1] : 0.0, x3 = inputs > 2 ? x[2] : 0.0;
    out[term_1] = 1.0;
    out[term_x1] = x1;
    out[term_x2] = x2;
    out[term_x3] = x3;
    out[term_x1x1] = x1 * x1;
    out[term_x2x2] = x2 * x2;
    out[term_x3x3] = x3 * x3;
    out[term_x1x2] = x1 * x2;
    out[term_x1x3] = x1 * x3;
    out[term_x2x3] = x2 * x3;
    out[term_x1x2x3] = x1 * x2 * x3;
    out[term_x1x1x1] = x1 * x1 * x1;
    out[term_x2x2x2] = x2 * x2 * x2;
    out[term_x3x3x3] = x3 * x3 * x3;
}

double normalize_input(const input_normalizer& n, double f) {
    return std::clamp(f, n.lo, n.hi) * n.scale + n.offset;
}

double unclipped_network_output(const network_shape& shape, const network_coefficients& c,
                                const window_feature_record& f, double* node_values) {
    double in[max_network_inputs];
    int position[window_feature_count] = {};
    for (int k = 0; k < shape.inputs; ++k) {
        in[k] = normalize_input(c.input[k], f[shape.feature[k]]);
        position[shape.feature[k]] = k;
    }
    double value[max_network_nodes] = {};
    for (int j = 0; j < shape.nodes; ++j) {
        const network_node_shape& ns = shape.node[j];
        double x[3] = {0.0, 0.0, 0.0};
        for (int k = 0; k < ns.inputs; ++k) {
            const int r = ns.ref[k];
            x[k] = r >= node_ref(1) ? value[r - node_ref(1)] : in[position[r]];
        }
        double terms[node_term_count];
        node_terms(x, ns.inputs, terms);
        double y = 0.0;
        const network_node_coefficients& nc = c.node[j];
        for (int t = 0; t < node_term_count; ++t)
            if (nc.terms & (1u << t)) y += nc.coef[t] * terms[t];
        value[j] = y;
        if (node_values) node_values[j] = y;
    }
    return value[shape.nodes - 1] * c.out_scale + c.out_offset;
}

double evaluate_network(const network_shape& shape, const network_coefficients& c,
                        const window_feature_record& f, double* node_values) {
    const double s = unclipped_network_output(shape, c, f, node_values);
    if (!(s == s)) return -1.0;  // a non-number never scores
    return std::clamp(s, -1.0, 1.0);
}

void score_window(const window_feature_record& f, window_score_record& q) {
    q.fill(-1.0f);
    for (int k = 0; k < window_score_count; ++k)
        q[k] = static_cast<float>(evaluate_network(network_shapes[k], trained_networks[k], f));
}

// ---- compiled networks ----------------------------------------------------------------

compiled_network compile_network(const network_shape& shape, const network_coefficients& c) {
    compiled_network net;
    net.inputs = std::clamp(shape.inputs, 0, max_network_inputs);
    net.nodes = std::clamp(shape.nodes, 1, max_network_nodes);
    // As evaluate_network resolves them: a feature's input is the last input that takes it.
    int position[window_feature_count] = {};
    for (int k = 0; k < net.inputs; ++k) {
        net.feature[k] = std::clamp(shape.feature[k], 0, window_feature_count - 1);
        net.input[k] = c.input[k];
        position[net.feature[k]] = k;
    }
    // Which inputs each term multiplies (0: none, k: xk), as node_terms forms it.
    static constexpr int uses[node_term_count][3] = {
        {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 3, 0},
        {1, 2, 0}, {1, 3, 0}, {2, 3, 0}, {1, 2, 3}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}};
    for (int j = 0; j < net.nodes; ++j) {
        const network_node_shape& ns = shape.node[j];
        compiled_node& cn = net.node[j];
        int slot[4] = {compiled_one_slot, compiled_zero_slot, compiled_zero_slot, compiled_zero_slot};
        for (int k = 0; k < std::min(ns.inputs, 3); ++k) {
            const int r = ns.ref[k];
            // A node not yet evaluated reads as zero.
            if (r >= node_ref(1) && r - node_ref(1) < j)
                slot[k + 1] = max_network_inputs + (r - node_ref(1));
            else if (r >= 0 && r < window_feature_count)
                slot[k + 1] = position[r];
        }
        cn.terms = 0;
        for (int t = 0; t < node_term_count; ++t) {
            if (!(c.node[j].terms & (1u << t))) continue;
            cn.coef[cn.terms] = c.node[j].coef[t];
            cn.factors[cn.terms] = 0;
            for (int k = 0; k < 3; ++k) {
                cn.factor[cn.terms][k] = slot[uses[t][k]];
                if (uses[t][k] != 0) ++cn.factors[cn.terms];
            }
            ++cn.terms;
        }
    }
    net.out_scale = c.out_scale;
    net.out_offset = c.out_offset;
    return net;
}

window_scorer make_window_scorer(const network_shape* shapes, const network_coefficients* c) {
    window_scorer s;
    for (int k = 0; k < window_score_count; ++k) s.network[k] = compile_network(shapes[k], c[k]);
    return s;
}

const window_scorer& trained_window_scorer() {
    static const window_scorer scorer = make_window_scorer(network_shapes, trained_networks);
    return scorer;
}

namespace {

constexpr int W = max_windows_of_length;

// Windows evaluated together by one pass over a node's terms, their sums held in registers.
constexpr int chunk = 16;
static_assert(W % 4 == 0, "the columns hold whole registers of windows");

// Windows side by side in one register: two for the default processor, four for one with
// AVX2.
template <int count> struct lanes_of;
template <> struct lanes_of<2> {
    typedef double type __attribute__((vector_size(2 * sizeof(double))));
};
template <> struct lanes_of<4> {
    typedef double type __attribute__((vector_size(4 * sizeof(double))));
};

// The node's value at the windows w .. w + vectors * lanes - 1: its terms summed in
// coefficient order from 0, each product formed as node_terms forms it.
template <class lanes, int vectors>
[[gnu::always_inline]] inline void node_values(const compiled_node& node, const double (*slot)[W], double* out,
                                               int w) {
    lanes y[vectors];
    for (int v = 0; v < vectors; ++v) y[v] = lanes{};
    for (int t = 0; t < node.terms; ++t) {
        const double c = node.coef[t];
        lanes a[vectors], b[vectors], d[vectors];
        std::memcpy(a, slot[node.factor[t][0]] + w, sizeof a);
        // A product with fewer factors leaves out the ones (x * 1 is x).
        switch (node.factors[t]) {
        case 0:
            for (int v = 0; v < vectors; ++v) y[v] += c * 1.0;
            break;
        case 1:
            for (int v = 0; v < vectors; ++v) y[v] += c * a[v];
            break;
        case 2:
            std::memcpy(b, slot[node.factor[t][1]] + w, sizeof b);
            for (int v = 0; v < vectors; ++v) y[v] += c * (a[v] * b[v]);
            break;
        default:
            std::memcpy(b, slot[node.factor[t][1]] + w, sizeof b);
            std::memcpy(d, slot[node.factor[t][2]] + w, sizeof d);
            for (int v = 0; v < vectors; ++v) y[v] += c * (a[v] * b[v] * d[v]);
            break;
        }
    }
    std::memcpy(out + w, y, sizeof y);
}

// The last windows, fewer than a chunk: as many registers as they fill.
template <class lanes, int vectors>
[[gnu::always_inline]] inline void last_node_values(int left, const compiled_node& node, const double (*slot)[W],
                                                    double* out, int w) {
    if constexpr (vectors > 0) {
        if (left == vectors)
            node_values<lanes, vectors>(node, slot, out, w);
        else
            last_node_values<lanes, vectors - 1>(left, node, slot, out, w);
    }
}

template <int lane_count>
[[gnu::always_inline]] inline void network_kernel(const compiled_network& net, const window_feature_columns& f,
                                                  double* value) {
    using lanes = typename lanes_of<lane_count>::type;
    constexpr int vectors = chunk / lane_count;
    const int count = f.count;
    // Whole registers; the windows past count have inputs of 0 and are not reported.
    const int padded = (count + lane_count - 1) / lane_count * lane_count;
    alignas(64) double slot[compiled_slot_count][W];
    for (int i = 0; i < padded; ++i) slot[compiled_zero_slot][i] = 0.0;
    for (int i = 0; i < padded; ++i) slot[compiled_one_slot][i] = 1.0;
    for (int k = 0; k < net.inputs; ++k) {
        const float* x = f.f[net.feature[k]];
        const input_normalizer& n = net.input[k];
        double* in = slot[k];
        // std::clamp (both comparisons made for every window), then the map.
        const double lo = n.lo, hi = n.hi, scale = n.scale, offset = n.offset;
        for (int i = 0; i < count; ++i) {
            const double v = x[i];
            const bool below = v < lo, above = hi < v;
            in[i] = (below ? lo : above ? hi : v) * scale + offset;
        }
        for (int i = count; i < padded; ++i) in[i] = 0.0;
    }
    for (int j = 0; j < net.nodes; ++j) {
        const compiled_node& node = net.node[j];
        double* out = slot[max_network_inputs + j];
        int w = 0;
        for (; w + chunk <= padded; w += chunk) node_values<lanes, vectors>(node, slot, out, w);
        last_node_values<lanes, vectors - 1>((padded - w) / lane_count, node, slot, out, w);
    }
    const double* last = slot[max_network_inputs + net.nodes - 1];
    for (int i = 0; i < count; ++i) value[i] = last[i];
}

#ifdef QVZ_AVX2
__attribute__((target("avx2"))) void network_columns_avx2(const compiled_network& net,
                                                          const window_feature_columns& f, double* value) {
    network_kernel<4>(net, f, value);
}
#endif

}  // namespace

void network_columns(const compiled_network& net, const window_feature_columns& f, double* value) {
#ifdef QVZ_AVX2
    static const bool avx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
    if (avx2) return network_columns_avx2(net, f, value);
#endif
    network_kernel<2>(net, f, value);
}

void score_columns(const window_scorer& s, const window_feature_columns& f, window_score_columns& q,
                   unsigned wanted) {
    for (int k = 0; k < window_score_count; ++k) {
        if (!(wanted & (1u << k))) {
            for (int i = 0; i < f.count; ++i) q[k][i] = -1.0f;
            continue;
        }
        const compiled_network& net = s.network[k];
        alignas(64) double value[W];
        network_columns(net, f, value);
        for (int i = 0; i < f.count; ++i) {
            const double v = value[i] * net.out_scale + net.out_offset;
            // A non-number never scores; the rest is clipped as std::clamp clips.
            const bool number = v == v, below = v < -1.0, above = 1.0 < v;
            const double r = !number ? -1.0 : below ? -1.0 : above ? 1.0 : v;
            q[k][i] = static_cast<float>(r);
        }
    }
}
