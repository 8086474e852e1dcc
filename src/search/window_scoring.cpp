#include "search/window_scoring.h"

#include <algorithm>
#include <cmath>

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
        for (int j = i; j < n; ++j) {
            t.pairs[i][j] = t.pairs[j][i] = 0;
            t.extremum[i][j] = t.extremum[j][i] = static_cast<std::int16_t>(i);
        }
    }
    for (int i = 0; i < n; ++i) {
        int lo = i, hi = i;
        for (int j = i + 1; j < n; ++j) {
            int up = 0, down = 0;
            for (int k = i; k < j; ++k) {
                up += z[k] < z[j];
                down += z[k] > z[j];
            }
            t.pairs[i][j] = static_cast<std::int16_t>(t.pairs[i][j - 1] + up);
            t.pairs[j][i] = static_cast<std::int16_t>(t.pairs[j - 1][i] + down);
            if (z[j] < z[lo]) lo = j;
            if (z[j] > z[hi]) hi = j;
            t.extremum[i][j] = static_cast<std::int16_t>(lo);
            t.extremum[j][i] = static_cast<std::int16_t>(hi);
        }
    }
}

namespace {

template <bool lagged_sums>
void features_of(int len, const float* z, int n, int b, const window_tables& t,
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
    if (!lagged_sums)
        for (int j = 0; j < L; ++j) dz[j] = z[b + j] - m;
    // With the lagged sums: the sum of (z[j] - m)(z[j+k] - m) over j = b .. e-k is
    // sum z[j] z[j+k] - m (sum z[b .. e-k] + sum z[b+k .. e]) + (L - k) m^2.
    const double whole = t.d1[e + 1] - t.d1[b];
    for (int k = 1; k <= K; ++k) {
        double r = 0.0;
        if (V > 0.0 && sum_uu != 0.0) {
            double c = 0.0;
            if (lagged_sums) {
                const double head = whole - (t.d1[e + 1] - t.d1[e + 1 - k]);
                const double tail = whole - (t.d1[b + k] - t.d1[b]);
                c = (t.lag[k][e + 1 - k] - t.lag[k][b]) - m * (head + tail) + (L - k) * m * m;
            } else {
                for (int j = 0; j + k < L; ++j) c += dz[j] * dz[j + k];
            }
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

}  // namespace

void window_features(int len, const float* z, int n, int b, const window_tables& t,
                     window_feature_record& f) {
    features_of<true>(len, z, n, b, t, f);
}

void window_features_pointwise(int len, const float* z, int n, int b, const window_tables& t,
                               window_feature_record& f) {
    features_of<false>(len, z, n, b, t, f);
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

bool node_term_allowed(const network_node_shape& shape, int term) {
    // The inputs each term needs, as bits of x1, x2, x3.
    static constexpr int needs[node_term_count] = {0, 1, 2, 4, 1, 2, 4, 3, 5, 6, 7, 1, 2, 4};
    static constexpr int degree[node_term_count] = {0, 1, 1, 1, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3};
    const int present = (1 << shape.inputs) - 1;
    if ((needs[term] & ~present) != 0) return false;
    if (shape.linear) return degree[term] == 1;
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

double evaluate_network(const network_shape& shape, const network_coefficients& c,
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
    const double s = value[shape.nodes - 1] * c.out_scale + c.out_offset;
    if (!(s == s)) return -1.0;  // a non-number never scores
    return std::clamp(s, -1.0, 1.0);
}

void score_window(const window_feature_record& f, window_score_record& q) {
    q.fill(-1.0f);
    for (int k = 0; k < window_score_count; ++k)
        q[k] = static_cast<float>(evaluate_network(network_shapes[k], trained_networks[k], f));
}
