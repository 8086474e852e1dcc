#include "training.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

#include "generators.h"
#include "lookup_tables.h"

// The score slot of each slot's mirror image: the pairs exchange their labels.
constexpr int mirrored_slot[window_score_count] = {1, 0, 3, 2, 4};

std::vector<training_sample> make_training_set(const training_config& config) {
    random_source rng(config.seed);
    std::vector<training_sample> data;
    data.reserve(config.windows);
    auto tables = std::make_unique<window_tables>();
    float z[max_search_points];
    auto add = [&](const std::vector<float>& x, const float* label, int pattern) {
        const int n = int(x.size());
        standardize_series(n, x.data(), z);
        build_window_tables(n, z, *tables);
        training_sample s;
        window_features(n, z, n, 0, *tables, s.f);
        std::copy(label, label + window_score_count, s.label);
        s.pattern = pattern;
        data.push_back(s);
    };
    while (int(data.size()) < config.windows) {
        const labelled_window w = make_training_window(rng, config.min_evidence, config.cycle_periods,
                                                       config.strong_trend_share, config.strong_trend_max);
        int pattern = -1;
        switch (w.kind) {
        case window_kind::inc_trend: pattern = 0; break;
        case window_kind::dec_trend: pattern = 1; break;
        case window_kind::shift_up: pattern = 2; break;
        case window_kind::shift_down: pattern = 3; break;
        case window_kind::cycle: pattern = 4; break;
        default: break;
        }
        add(w.x, w.label, pattern);
        if (!config.mirror || int(data.size()) >= config.windows) continue;
        std::vector<float> negated(w.x.size());
        for (std::size_t k = 0; k < w.x.size(); ++k) negated[k] = -w.x[k];
        float label[window_score_count];
        for (int k = 0; k < window_score_count; ++k) label[mirrored_slot[k]] = w.label[k];
        add(negated, label, pattern < 0 ? -1 : mirrored_slot[pattern]);
    }
    return data;
}

namespace {

// Fractions and flags have fixed ranges; the others are clipped to the training values
// between the quantiles clip and 1 - clip_hi (the central 99 percent by default).
input_normalizer fit_normalizer(int feature, const std::vector<training_sample>& data, double clip,
                                 double clip_hi) {
    input_normalizer n{};
    const bool fraction = feature == 5 || feature == 6 || feature == 16;
    const bool flag = feature == 4 || feature == 7 || feature == 8 || feature == 11 ||
                      feature == 12 || feature == 13 || feature == 14 || feature >= 17;
    std::vector<double> v;
    v.reserve(data.size());
    for (const training_sample& s : data) v.push_back(s.f[feature]);
    if (fraction) {
        n.lo = 0.0, n.hi = 1.0;
    } else if (flag) {
        n.lo = -1.0, n.hi = 1.0;
    } else {
        std::vector<double> sorted = v;
        std::sort(sorted.begin(), sorted.end());
        n.lo = sorted[std::size_t(clip * double(sorted.size() - 1))];
        n.hi = sorted[std::size_t((1.0 - clip_hi) * double(sorted.size() - 1))];
    }
    double sum = 0.0, ss = 0.0;
    for (double x : v) sum += std::clamp(x, n.lo, n.hi);
    const double mean = sum / v.size();
    for (double x : v) {
        const double d = std::clamp(x, n.lo, n.hi) - mean;
        ss += d * d;
    }
    const double sd = std::sqrt(ss / v.size());
    n.scale = sd > 0.0 ? 1.0 / sd : 1.0;
    n.offset = -mean * n.scale;
    return n;
}

// True when a term of a node may be fitted: allowed by its shape, and none of its inputs
// among the unused ones (bit k: input x(k+1)).
bool term_fitted(const network_node_shape& shape, unsigned unused, int term) {
    if (!node_term_allowed(shape, term)) return false;
    for (int k = 0; k < 3; ++k)
        if ((unused & (1u << k)) && node_term_powers[term][k] != 0) return false;
    return true;
}

// Least squares of the target on the allowed terms. Terms that add nothing new to the
// earlier ones (a flag's square is the constant) are left out of the node.
network_node_coefficients fit_node(const network_node_shape& shape, unsigned unused,
                                   const std::vector<std::array<double, 3>>& inputs,
                                   const std::vector<double>& target, const std::vector<double>& weight) {
    constexpr int T = node_term_count;
    double g[T][T] = {}, r[T] = {};
    double terms[T];
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        node_terms(inputs[i].data(), shape.inputs, terms);
        const double w = weight[i];
        for (int a = 0; a < T; ++a) {
            r[a] += w * terms[a] * target[i];
            for (int b = 0; b <= a; ++b) g[a][b] += w * terms[a] * terms[b];
        }
    }
    for (int a = 0; a < T; ++a)
        for (int b = 0; b < a; ++b) g[b][a] = g[a][b];

    // Cholesky factor of the Gram matrix over the chosen terms, in term order.
    int chosen[T];
    int m = 0;
    double l[T][T] = {};
    for (int t = 0; t < T; ++t) {
        if (!term_fitted(shape, unused, t) || g[t][t] <= 0.0) continue;
        double row[T];
        for (int a = 0; a < m; ++a) {
            double s = g[t][chosen[a]];
            for (int b = 0; b < a; ++b) s -= row[b] * l[a][b];
            row[a] = s / l[a][a];
        }
        double d = g[t][t];
        for (int a = 0; a < m; ++a) d -= row[a] * row[a];
        if (d <= 1e-9 * g[t][t]) continue;  // nothing new in this term
        for (int a = 0; a < m; ++a) l[m][a] = row[a];
        l[m][m] = std::sqrt(d);
        chosen[m++] = t;
    }
    double y[T], c[T];
    for (int a = 0; a < m; ++a) {
        double s = r[chosen[a]];
        for (int b = 0; b < a; ++b) s -= l[a][b] * y[b];
        y[a] = s / l[a][a];
    }
    for (int a = m - 1; a >= 0; --a) {
        double s = y[a];
        for (int b = a + 1; b < m; ++b) s -= l[b][a] * c[b];
        c[a] = s / l[a][a];
    }
    network_node_coefficients node{};
    for (int a = 0; a < m; ++a) {
        node.terms = static_cast<std::uint16_t>(node.terms | (1u << chosen[a]));
        node.coef[chosen[a]] = c[a];
    }
    return node;
}

network_coefficients train_network(const network_shape& shape, const std::vector<training_sample>& data,
                                   int slot, const training_config& config) {
    network_coefficients c{};
    for (int k = 0; k < shape.inputs; ++k) {
        const bool own = shape.feature[k] == config.clip_feature;
        c.input[k] = fit_normalizer(shape.feature[k], data, own ? config.clip_feature_lo : config.input_clip,
                                    own ? config.clip_feature_hi : config.input_clip);
    }

    const std::size_t count = data.size();
    std::vector<double> target(count), weight(count);
    for (std::size_t i = 0; i < count; ++i) {
        target[i] = data[i].label[slot];
        const double class_weight = data[i].pattern < 0       ? config.negative_weight[slot]
                                    : data[i].pattern == slot ? 1.0
                                                              : config.other_weight;
        weight[i] = data[i].only >= 0 && data[i].only != slot ? 0.0 : data[i].weight * class_weight;
    }

    // Values of the normalized inputs and of the nodes fitted so far, per sample.
    std::vector<std::array<double, max_network_inputs + max_network_nodes>> value(count);
    for (std::size_t i = 0; i < count; ++i)
        for (int k = 0; k < shape.inputs; ++k)
            value[i][k] = normalize_input(c.input[k], data[i].f[shape.feature[k]]);
    auto slot_of = [&](int ref) {
        if (ref >= node_ref(1)) return shape.inputs + (ref - node_ref(1));
        for (int k = 0; k < shape.inputs; ++k)
            if (shape.feature[k] == ref) return k;
        return 0;
    };

    std::vector<std::array<double, 3>> in(count);
    double terms[node_term_count];
    for (int j = 0; j < shape.nodes; ++j) {
        const network_node_shape& ns = shape.node[j];
        for (std::size_t i = 0; i < count; ++i)
            for (int k = 0; k < 3; ++k) in[i][k] = k < ns.inputs ? value[i][slot_of(ns.ref[k])] : 0.0;
        c.node[j] = fit_node(ns, config.unused_inputs[j], in, target, weight);
        for (std::size_t i = 0; i < count; ++i) {
            node_terms(in[i].data(), ns.inputs, terms);
            double y = 0.0;
            for (int t = 0; t < node_term_count; ++t)
                if (c.node[j].terms & (1u << t)) y += c.node[j].coef[t] * terms[t];
            value[i][shape.inputs + j] = y;
        }
    }

    // Output: target = scale * y + offset by least squares.
    double sy = 0, syy = 0, st = 0, syt = 0, nn = 0;
    const int last = shape.inputs + shape.nodes - 1;
    for (std::size_t i = 0; i < count; ++i) {
        const double y = value[i][last], w = weight[i];
        sy += w * y, syy += w * y * y, st += w * target[i], syt += w * y * target[i], nn += w;
    }
    const double det = nn * syy - sy * sy;
    c.out_scale = det != 0.0 ? (nn * syt - sy * st) / det : 0.0;
    c.out_offset = (st - c.out_scale * sy) / nn;
    return c;
}

}  // namespace

network_set train_networks(const std::vector<training_sample>& data, const training_config& config) {
    network_set nets{};
    for (int k = 0; k < window_score_count; ++k)
        nets[k] = train_network(network_shapes[k], data, k, config);
    return nets;
}

namespace {

// The windows of a chart with their features (every window of five or more points).
struct chart_window {
    int b, len;
    window_feature_record f;
};

std::vector<chart_window> windows_of(const std::vector<float>& x, window_tables& t) {
    std::vector<chart_window> out;
    out.reserve(x.size() * x.size() / 2);
    each_window(x, t, [&](int len, int b, const window_feature_record& f) { out.push_back({b, len, f}); }, 5);
    return out;
}

training_sample sample_of(const window_feature_record& f, int pattern, float weight) {
    training_sample s;
    s.f = f;
    std::fill(std::begin(s.label), std::end(s.label), -1.0f);
    if (pattern >= 0) s.label[pattern] = 1.0f;
    s.pattern = pattern;
    s.weight = weight;
    return s;
}

constexpr int shortest[window_score_count] = {7, 7, 10, 10, 8};

// Of the windows in order of preference, the first `count` that overlap none taken before
// them by more than half of the shorter one.
std::vector<std::size_t> best_apart(const std::vector<chart_window>& ws, const std::vector<std::size_t>& order,
                                    int count) {
    std::vector<std::size_t> taken;
    for (std::size_t i : order) {
        if (int(taken.size()) >= count) break;
        bool apart = true;
        for (std::size_t j : taken) {
            const int lo = std::max(ws[i].b, ws[j].b);
            const int hi = std::min(ws[i].b + ws[i].len, ws[j].b + ws[j].len);
            if (2 * (hi - lo) > std::min(ws[i].len, ws[j].len)) apart = false;
        }
        if (apart) taken.push_back(i);
    }
    return taken;
}

// The hard negatives of one in-control chart: per type, its best-scored windows that do not
// overlap one another by more than half.
// With a planted pattern (planted >= 0, over points first..last), only the windows over at
// least half of it count, each as a negative of the other types' networks alone.
void add_hard_negatives(std::vector<training_sample>& data, const std::vector<chart_window>& ws,
                        const network_set& nets, const training_config& config, int planted = -1,
                        int first = 0, int last = -1) {
    std::vector<float> q(ws.size() * window_score_count, -1.0f);
    for (std::size_t i = 0; i < ws.size(); ++i)
        for (int k = 0; k < window_score_count; ++k)
            if (config.chart_networks & (1u << k))
                q[i * window_score_count + k] = float(evaluate_network(network_shapes[k], nets[k], ws[i].f));
    for (int k = 0; k < window_score_count; ++k) {
        std::vector<std::size_t> order;
        if (k == planted || !(config.chart_networks & (1u << k))) continue;
        const int need = (last - first + 2) / 2;
        for (std::size_t i = 0; i < ws.size(); ++i) {
            if (ws[i].len < shortest[k]) continue;
            if (planted >= 0 && points_in_common(first, last, ws[i].b, ws[i].len) < need) continue;
            order.push_back(i);
        }
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return q[a * window_score_count + k] > q[b * window_score_count + k];
        });
        for (std::size_t i :
             best_apart(ws, order, planted >= 0 ? config.other_hard_per_type : config.hard_per_type)) {
            training_sample s =
                sample_of(ws[i].f, -1, float(planted >= 0 ? config.other_hard_weight : config.hard_weight));
            if (planted >= 0)
                s.only = k;
            else
                s.mined = true;
            data.push_back(s);
        }
    }
}

// The best-scored windows of one network over a planted pattern of its own type, as its
// positives (see training_config::mined_positives).
void add_mined_positives(std::vector<training_sample>& data, const std::vector<chart_window>& ws,
                         const network_coefficients& net, int slot, const training_config& config, int first,
                         int last) {
    const int span = last - first + 1;
    const int need = (span + 1) / 2;
    std::vector<std::pair<double, std::size_t>> order;
    for (std::size_t i = 0; i < ws.size(); ++i) {
        if (ws[i].len < shortest[slot]) continue;
        const int on = points_in_common(first, last, ws[i].b, ws[i].len);
        if (on < need || 2 * on < ws[i].len) continue;
        order.emplace_back(evaluate_network(network_shapes[slot], net, ws[i].f), i);
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::size_t> preferred;
    for (const auto& scored : order) preferred.push_back(scored.second);
    for (std::size_t i : best_apart(ws, preferred, config.mined_positives)) {
        training_sample s = sample_of(ws[i].f, slot, float(config.mined_positive_weight));
        s.only = slot;
        data.push_back(s);
    }
}

// Windows of a chart with a planted pattern that show it clearly: for a shift, windows with
// the change in their middle fifths whose step (its size times sqrt(n1 n2 / L) for n1 and n2 points either
// side) is at least `evidence` (4.5 by default); for a trend, windows inside it whose rise
// times sqrt(L / 12) is at least `evidence`; for a cycle, windows of at least two of its periods inside it.
struct planted_windows {
    std::vector<float> x;
    int pattern = -1, first = 0, last = -1;
    double size = 0.0;  // a shift's step in sigma, a trend's slope in sigma per point
};

planted_windows add_chart_positives(std::vector<training_sample>& data, random_source& rng, int n,
                                    bool mirrored, double evidence, float weight) {
    planted_windows out;
    const double sign = rng.uniform() < 0.5 ? -1.0 : 1.0;
    const int kind = rng.integer(0, 2);
    std::vector<double> v(n);
    const planted_chart noise = in_control_chart(rng, n);
    for (int k = 0; k < n; ++k) v[k] = noise.x[k];
    auto tables = std::make_unique<window_tables>();
    std::vector<float> x(n);
    struct span {
        int b, len;
    };
    std::vector<span> spans;
    int pattern = 0;
    if (kind == 0) {  // shift
        const double size = rng.uniform(0.75, 3.0);
        out.size = size;
        const int at = rng.integer(10, n - 10);
        for (int k = at; k < n; ++k) v[k] += sign * size;
        pattern = sign > 0 ? 2 : 3;
        out.first = at - 10, out.last = at + 9;
        // The change within the middle fifth of the window either side of its centre.
        for (int tries = 0; tries < 40 && spans.size() < 3; ++tries) {
            const int b = rng.integer(0, at - 5);
            const int e = rng.integer(at + 4, n - 1);
            const double n1 = at - b, n2 = e - at + 1, L = n1 + n2;
            if (std::fabs(n1 / L - 0.5) <= 0.2 && size * std::sqrt(n1 * n2 / L) >= evidence)
                spans.push_back({b, int(L)});
        }
    } else if (kind == 1) {  // trend
        const double slope = rng.uniform(0.04, 0.25);
        out.size = slope;
        const int len = rng.integer(20, n);
        const int from = rng.integer(0, n - len);
        for (int k = 0; k < n; ++k) v[k] += sign * slope * std::clamp(k - from, 0, len - 1);
        pattern = sign > 0 ? 0 : 1;
        out.first = from, out.last = from + len - 1;
        for (int tries = 0; tries < 40 && spans.size() < 3; ++tries) {
            const int l = tries == 0 ? len : rng.integer(std::max(7, int(0.7 * len)), len);
            const int b = from + rng.integer(0, len - l);
            if (slope * (l - 1) * std::sqrt(l / 12.0) >= evidence) spans.push_back({b, l});
        }
    } else {  // cycle
        const double amplitude = rng.uniform(1.5, 3.0);
        const double period = rng.uniform(8.0, 16.0);
        const int len = std::min(n, int(std::ceil(period * rng.uniform(2.0, 4.0))));
        const int from = rng.integer(0, n - len);
        const double phase = rng.uniform(0.0, 6.283185307179586);
        for (int k = 0; k < len; ++k) v[from + k] += amplitude * std::sin(6.283185307179586 * k / period + phase);
        pattern = 4;
        out.first = from, out.last = from + len - 1;
        for (int tries = 0; tries < 40 && spans.size() < 2; ++tries) {
            const int l = tries == 0 ? len : rng.integer(std::min(len, int(2 * period)), len);
            spans.push_back({from + rng.integer(0, len - l), l});
        }
    }
    for (int m = 0; m < (mirrored ? 2 : 1); ++m) {
        for (int k = 0; k < n; ++k) x[k] = float(m ? -v[k] : v[k]);
        float z[max_search_points];
        standardize_series(n, x.data(), z);
        build_window_tables(n, z, *tables);
        for (const span& s : spans) {
            window_feature_record f;
            window_features(s.len, z, n, s.b, *tables, f);
            data.push_back(sample_of(f, m ? mirrored_slot[pattern] : pattern, weight));
        }
    }
    out.pattern = pattern;
    out.x.resize(n);
    for (int k = 0; k < n; ++k) out.x[k] = float(v[k]);
    return out;
}

}  // namespace


namespace {

// The nodes of one network as the joint fits see them: where each node input comes from,
// the terms that may be fitted and their coefficients, and Adam's moments of each.
struct graph_fit {
    static constexpr int T = node_term_count;
    const network_shape& shape;
    int nodes, inputs;
    int source[max_network_nodes][3] = {};  // an input (0..inputs-1) or a node (inputs + j)
    std::uint16_t mask[max_network_nodes] = {};
    double coef[max_network_nodes][T] = {};
    double m1[max_network_nodes][T] = {}, m2[max_network_nodes][T] = {};

    // One window's pass through the nodes, kept for its gradient.
    struct pass {
        double value[max_network_inputs + max_network_nodes];
        double x[max_network_nodes][3] = {}, terms[max_network_nodes][T];
    };

    graph_fit(const network_shape& s, const network_coefficients& c, const std::uint8_t* unused)
        : shape(s), nodes(s.nodes), inputs(s.inputs) {
        int position[window_feature_count] = {};
        for (int k = 0; k < inputs; ++k) position[shape.feature[k]] = k;
        for (int j = 0; j < nodes; ++j)
            for (int k = 0; k < shape.node[j].inputs; ++k) {
                const int r = shape.node[j].ref[k];
                source[j][k] = r >= node_ref(1) ? inputs + (r - node_ref(1)) : position[r];
            }
        for (int j = 0; j < nodes; ++j)
            for (int t = 0; t < T; ++t)
                if (term_fitted(shape.node[j], unused[j], t)) mask[j] = std::uint16_t(mask[j] | (1u << t));
        for (int j = 0; j < nodes; ++j)
            for (int t = 0; t < T; ++t) coef[j][t] = (c.node[j].terms & (1u << t)) ? c.node[j].coef[t] : 0.0;
    }

    // The last node's value of the window with these normalized inputs.
    double forward(const double* in, pass& p) const {
        for (int k = 0; k < inputs; ++k) p.value[k] = in[k];
        for (int j = 0; j < nodes; ++j) {
            for (int k = 0; k < shape.node[j].inputs; ++k) p.x[j][k] = p.value[source[j][k]];
            node_terms(p.x[j], shape.node[j].inputs, p.terms[j]);
            double y = 0.0;
            for (int t = 0; t < T; ++t) y += coef[j][t] * p.terms[j][t];
            p.value[inputs + j] = y;
        }
        return p.value[inputs + nodes - 1];
    }

    // Adds to grad the gradient of a loss whose derivative by the last node's value is dy.
    void backward(const pass& p, double dy, double (*grad)[T]) const {
        double g[max_network_inputs + max_network_nodes] = {};
        g[inputs + nodes - 1] = dy;
        for (int j = nodes - 1; j >= 0; --j) {
            const double gy = g[inputs + j];
            if (gy == 0.0) continue;
            for (int t = 0; t < T; ++t) grad[j][t] += gy * p.terms[j][t];
            const double x1 = p.x[j][0], x2 = p.x[j][1], x3 = p.x[j][2];
            const double* a = coef[j];
            const double d1 = a[term_x1] + 2 * a[term_x1x1] * x1 + a[term_x1x2] * x2 + a[term_x1x3] * x3 +
                              a[term_x1x2x3] * x2 * x3 + 3 * a[term_x1x1x1] * x1 * x1;
            const double d2 = a[term_x2] + 2 * a[term_x2x2] * x2 + a[term_x1x2] * x1 + a[term_x2x3] * x3 +
                              a[term_x1x2x3] * x1 * x3 + 3 * a[term_x2x2x2] * x2 * x2;
            const double d3 = a[term_x3] + 2 * a[term_x3x3] * x3 + a[term_x1x3] * x1 + a[term_x2x3] * x2 +
                              a[term_x1x2x3] * x1 * x2 + 3 * a[term_x3x3x3] * x3 * x3;
            const double d[3] = {d1, d2, d3};
            for (int k = 0; k < shape.node[j].inputs; ++k)
                if (source[j][k] >= inputs) g[source[j][k]] += gy * d[k];
        }
    }

    // One step of Adam at this rate, with the gradient's norm limited to 1.
    void adam_step(const double (*grad)[T], int step, double rate) {
        double norm = 0.0;
        for (int j = 0; j < nodes; ++j)
            for (int t = 0; t < T; ++t)
                if (mask[j] & (1u << t)) norm += grad[j][t] * grad[j][t];
        norm = std::sqrt(norm);
        const double limit = norm > 1.0 ? 1.0 / norm : 1.0;
        const double b1 = 0.9, b2 = 0.999;
        for (int j = 0; j < nodes; ++j)
            for (int t = 0; t < T; ++t) {
                if (!(mask[j] & (1u << t))) continue;
                const double gt = grad[j][t] * limit;
                m1[j][t] = b1 * m1[j][t] + (1 - b1) * gt;
                m2[j][t] = b2 * m2[j][t] + (1 - b2) * gt * gt;
                const double mh = m1[j][t] / (1 - std::pow(b1, step)), vh = m2[j][t] / (1 - std::pow(b2, step));
                coef[j][t] -= rate * mh / (std::sqrt(vh) + 1e-12);
            }
    }

    void store(network_coefficients& c) const {
        for (int j = 0; j < nodes; ++j) {
            c.node[j].terms = mask[j];
            for (int t = 0; t < T; ++t) c.node[j].coef[t] = (mask[j] & (1u << t)) ? coef[j][t] : 0.0;
        }
    }
};

// The step size of a fit's step: joint_rate, lowered along a half cosine with joint_decay.
double fit_rate(const training_config& config, int step, int steps) {
    constexpr double pi = 3.14159265358979323846;
    double rate = config.joint_rate;
    if (config.joint_decay) rate *= 0.1 + 0.9 * 0.5 * (1.0 + std::cos(pi * (step - 1) / std::max(1, steps - 1)));
    return rate;
}

// The joint fit of one network: every allowed term of every node, started from the
// coefficients it is given (the node by node least squares, or the round before); steps of
// Adam on the weighted loss of the output (see training_config), the normalizers and the
// output scale and offset kept.
void joint_fit(const network_shape& shape, network_coefficients& c, const std::vector<training_sample>& data,
               int slot, const training_config& config) {
    constexpr int T = node_term_count;
    const int inputs = shape.inputs;
    const std::size_t count = data.size();
    std::vector<double> in(count * inputs), target(count), weight(count);
    double total = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        for (int k = 0; k < inputs; ++k)
            in[i * inputs + k] = normalize_input(c.input[k], data[i].f[shape.feature[k]]);
        target[i] = data[i].label[slot];
        const double class_weight = data[i].pattern < 0       ? config.negative_weight[slot]
                                    : data[i].pattern == slot ? 1.0
                                                              : config.other_weight;
        weight[i] = data[i].only >= 0 && data[i].only != slot ? 0.0 : data[i].weight * class_weight;
    }
    const bool squared = config.joint_loss == training_config::joint_loss_kind::squared;
    // The windows of the pattern weigh as much in all as the others (a reference score is
    // fitted as it is weighted).
    double positive = 0.0, negative = 0.0;
    for (std::size_t i = 0; i < count; ++i) (target[i] > 0 ? positive : negative) += weight[i];
    for (std::size_t i = 0; i < count; ++i) {
        if (!squared && target[i] > 0 && positive > 0.0) weight[i] *= negative / positive;
        total += weight[i];
    }
    if (total <= 0.0) return;
    graph_fit fit(shape, c, config.unused_inputs);
    const double sharpness = config.joint_sharpness;
    const bool hinge = config.joint_loss == training_config::joint_loss_kind::hinge;

    // Mini-batches: the windows that weigh, in an order shuffled afresh after each pass.
    std::vector<std::uint32_t> order;
    for (std::size_t i = 0; i < count; ++i)
        if (weight[i] != 0.0) order.push_back(std::uint32_t(i));
    const bool batches = config.joint_batch > 0 && std::size_t(config.joint_batch) < order.size();
    random_source shuffle(config.seed ^ (0x632BE59BD9B4E019ull * std::uint64_t(slot + 1)));
    std::size_t cursor = order.size();
    std::vector<std::uint32_t> batch;

    for (int step = 1; step <= config.joint_steps; ++step) {
        double scale = total;
        if (batches) {
            batch.clear();
            scale = 0.0;
            while (int(batch.size()) < config.joint_batch) {
                if (cursor >= order.size()) {
                    for (std::size_t k = order.size() - 1; k > 0; --k)
                        std::swap(order[k], order[std::size_t(shuffle.integer(0, int(k)))]);
                    cursor = 0;
                }
                batch.push_back(order[cursor]);
                scale += weight[order[cursor++]];
            }
        }
        const std::size_t steps_over = batches ? batch.size() : count;
        double grad[max_network_nodes][T] = {};
        graph_fit::pass p;
        for (std::size_t n = 0; n < steps_over; ++n) {
            const std::size_t i = batches ? batch[n] : n;
            if (weight[i] == 0.0) continue;
            double z = fit.forward(&in[i * inputs], p) * c.out_scale + c.out_offset;
            double slope = 1.0;  // dz of the clipped score
            if (config.joint_clip && (z > 1.0 || z < -1.0)) {
                z = z > 1.0 ? 1.0 : -1.0;
                slope = 0.05;
            }
            double dz = 0.0;
            if (squared) {
                const bool beyond = (target[i] >= 1.0 && z >= 1.0) || (target[i] <= -1.0 && z <= -1.0);
                if (!beyond) dz = 2.0 * (z - target[i]) * slope * weight[i] / scale;
            } else if (hinge) {
                if (sharpness * target[i] * z < 1.0) dz = -sharpness * target[i] * slope * weight[i] / scale;
            } else {
                const double margin = std::clamp(sharpness * target[i] * z, -30.0, 30.0);
                // d/dz of log(1 + exp(-margin)).
                dz = -sharpness * target[i] / (1.0 + std::exp(margin)) * slope * weight[i] / scale;
            }
            if (dz == 0.0) continue;
            fit.backward(p, dz * c.out_scale, grad);
        }
        fit.adam_step(grad, step, fit_rate(config, step, config.joint_steps));
    }
    fit.store(c);
}

// The group of a chart for the network of this slot: its `top` best-scored windows of at least
// the type's shortest length, of those over at least half of points first..last when last >= 0.
chart_group group_of(const std::vector<chart_window>& ws, const network_coefficients& net, int slot, int top,
                     double label, double weight, int first = 0, int last = -1) {
    const int need = (last - first + 2) / 2;
    std::vector<std::pair<double, std::size_t>> order;
    for (std::size_t i = 0; i < ws.size(); ++i) {
        if (ws[i].len < shortest[slot]) continue;
        if (last >= 0 && points_in_common(first, last, ws[i].b, ws[i].len) < need) continue;
        order.emplace_back(evaluate_network(network_shapes[slot], net, ws[i].f), i);
    }
    const std::size_t keep = std::min(order.size(), std::size_t(std::max(top, 1)));
    std::partial_sort(order.begin(), order.begin() + std::ptrdiff_t(keep), order.end(), [](const auto& a, const auto& b) {
        return a.first > b.first || (a.first == b.first && a.second < b.second);
    });
    chart_group g{{}, label, weight};
    for (std::size_t k = 0; k < keep; ++k) g.windows.push_back(ws[order[k].second].f);
    return g;
}

}  // namespace

void chart_fit(const network_shape& shape, network_coefficients& c, const std::vector<chart_group>& groups,
               const training_config& config) {
    constexpr int T = node_term_count;
    const int inputs = shape.inputs;
    std::vector<double> in;
    std::vector<std::size_t> first{0};
    std::vector<double> weight, label;
    double positive = 0.0, negative = 0.0;
    for (const chart_group& g : groups) {
        if (g.windows.empty()) continue;
        for (const window_feature_record& f : g.windows)
            for (int k = 0; k < inputs; ++k) in.push_back(normalize_input(c.input[k], f[shape.feature[k]]));
        first.push_back(in.size() / std::size_t(inputs));
        weight.push_back(g.weight);
        label.push_back(g.label);
        (g.label > 0 ? positive : negative) += g.weight;
    }
    if (positive <= 0.0 || negative <= 0.0) return;
    for (std::size_t k = 0; k < weight.size(); ++k) weight[k] /= 2.0 * (label[k] > 0 ? positive : negative);
    graph_fit fit(shape, c, config.unused_inputs);
    const double sharpness = config.joint_sharpness;
    graph_fit::pass p, best;
    for (int step = 1; step <= config.chart_fit_steps; ++step) {
        double grad[max_network_nodes][T] = {};
        for (std::size_t k = 0; k < weight.size(); ++k) {
            double top = -1e300;
            for (std::size_t w = first[k]; w < first[k + 1]; ++w) {
                const double z = fit.forward(&in[w * std::size_t(inputs)], p) * c.out_scale + c.out_offset;
                if (z > top) top = z, best = p;
            }
            const double margin = std::clamp(sharpness * label[k] * top, -30.0, 30.0);
            const double dz = -sharpness * label[k] / (1.0 + std::exp(margin)) * weight[k];
            fit.backward(best, dz * c.out_scale, grad);
        }
        fit.adam_step(grad, step, fit_rate(config, step, config.chart_fit_steps));
    }
    fit.store(c);
}

network_coefficients train_one(const std::vector<training_sample>& labelled, int slot,
                               const training_config& config) {
    const network_shape& shape = network_shapes[slot];
    const bool chart_rounds = config.charts > 0 && (config.chart_networks & (1u << slot));
    network_coefficients start;
    // A fit to reference scores (the lookup table's or the step reference's): node by node,
    // then jointly on the squared loss; with windows of whole charts their rounds go on from it.
    auto fit_reference = [&](const std::vector<training_sample>& reference, int steps, double rate) {
        network_coefficients c = train_network(shape, reference, slot, config);
        training_config squared = config;
        squared.joint_loss = training_config::joint_loss_kind::squared;
        squared.joint_steps = steps;
        squared.joint_rate = rate;
        if (steps > 0) joint_fit(shape, c, reference, slot, squared);
        return c;
    };
    if (config.distill_charts > 0 && slot <= 3) {
        start = fit_reference(make_distill_set(slot, config), config.distill_steps, config.distill_rate);
        if (!chart_rounds) return start;
    } else if (config.step_reference_charts > 0 && (slot == 2 || slot == 3)) {
        start = fit_reference(make_step_reference_set(slot, config), config.joint_steps, config.joint_rate);
        if (!chart_rounds) return start;
    } else {
        start = train_network(shape, labelled, slot, config);
    }
    const network_coefficients labelled_only = start;
    if (!chart_rounds) {
        network_coefficients c = labelled_only;
        if (config.joint_steps > 0) joint_fit(shape, c, labelled, slot, config);
        return c;
    }
    std::vector<training_sample> data = labelled;
    random_source rng(config.seed ^ 0x5DEECE66Dull);
    std::vector<planted_windows> planted;
    for (int k = 0; k < config.charts; ++k) {
        set_chart_noise(noise_model(k % noise_model_count));
        planted.push_back(
            add_chart_positives(data, rng, 100, config.mirror, config.chart_evidence, float(config.chart_weight)));
    }
    random_source count_rng(config.seed ^ 0xC0C0A8A8ull);
    for (int k = 0; k < config.chart_fit_counts; ++k) {
        const double size = count_rng.uniform(0.75, 3.0);
        const planted_chart c = count_shift_chart(count_rng, k % 2 ? -size : size);
        planted.push_back({c.x, c.type - 1, c.first, c.last, size});
    }
    random_source short_rng(config.seed ^ 0x5A0E7C4A2Bull);
    for (int k = 0; k < config.chart_fit_short; ++k) {
        set_chart_noise(noise_model(k % noise_model_count));
        const double size = short_rng.uniform(1.5, 3.0);
        const planted_chart c = shift_chart(short_rng, k % 2 ? -size : size, short_rng.integer(20, 40));
        planted.push_back({c.x, c.type - 1, c.first, c.last, size});
    }
    set_chart_noise(noise_model::gaussian);
    for (int k = 0; k < config.chart_fit_count_trends; ++k) {
        const double slope = count_rng.uniform(0.04, 0.25);
        const planted_chart c = count_trend_chart(count_rng, k % 2 ? -slope : slope);
        planted.push_back({c.x, c.type - 1, c.first, c.last, slope});
    }
    // The windows are mined with this network's scores alone.
    training_config mining = config;
    mining.chart_networks = 1u << slot;
    network_set nets{};
    nets[slot] = labelled_only;
    auto tables = std::make_unique<window_tables>();
    const bool by_charts = config.chart_fit_steps > 0 && slot <= 3;
    std::vector<chart_group> groups;
    for (int round = 0; round < config.rounds; ++round) {
        for (int k = 0; k < config.charts; ++k) {
            const int model = k % noise_model_count;
            set_chart_noise(noise_model(model));
            mining.hard_weight = config.hard_weight * config.noise_weight[model];
            planted_chart c = in_control_chart(rng);
            for (int m = 0; m < (config.mirror ? 2 : 1); ++m) {
                if (m) for (float& v : c.x) v = -v;
                const std::vector<chart_window> ws = windows_of(c.x, *tables);
                add_hard_negatives(data, ws, nets, mining);
                if (by_charts)
                    groups.push_back(group_of(ws, nets[slot], slot, config.chart_fit_top, -1.0,
                                              config.noise_weight[model]));
            }
        }
        for (std::size_t i = 0; i < planted.size(); ++i) {
            const planted_windows& p = planted[i];
            // The count charts come after the charts of the noise models.
            const double other_factor =
                i < std::size_t(config.charts) ? config.other_noise_weight[i % noise_model_count] : 1.0;
            mining.other_hard_weight = config.other_hard_weight * other_factor;
            std::vector<float> x = p.x;
            for (int m = 0; m < (config.mirror ? 2 : 1); ++m) {
                if (m) for (float& v : x) v = -v;
                const int pattern = m ? mirrored_slot[p.pattern] : p.pattern;
                const std::vector<chart_window> ws = windows_of(x, *tables);
                add_hard_negatives(data, ws, nets, mining, pattern, p.first, p.last);
                if (config.mined_positives > 0 && pattern == slot)
                    add_mined_positives(data, ws, nets[slot], slot, config, p.first, p.last);
                if (!by_charts) continue;
                if (pattern != slot)
                    groups.push_back(group_of(ws, nets[slot], slot, config.chart_fit_top, -1.0,
                                              config.chart_fit_other_weight * other_factor, p.first, p.last));
                else if (p.size >= config.chart_fit_min_size)
                    groups.push_back(group_of(ws, nets[slot], slot, config.chart_fit_top, 1.0, 1.0, p.first, p.last));
            }
        }
        // A joint fit goes on from the network the windows were mined with.
        if (by_charts)
            chart_fit(shape, nets[slot], groups, config);
        else if (config.joint_steps > 0)
            joint_fit(shape, nets[slot], data, slot, config);
        else
            nets[slot] = train_network(shape, data, slot, config);
    }
    set_chart_noise(noise_model::gaussian);
    // The many hard negatives push every score towards -1; the output is mapped again (the
    // same order of windows) so that the highest 1 percent of the in-control charts' hard
    // negatives start at 0.5 and the quantile own_top of its own pattern's windows at 1.
    network_coefficients& c = nets[slot];
    std::vector<double> own, hard;
    for (const training_sample& s : data) {
        const bool is_hard = s.mined;
        if (s.pattern != slot && !is_hard) continue;
        (is_hard ? hard : own).push_back(unclipped_network_output(shape, c, s.f));
    }
    if (own.empty() || hard.empty()) return c;
    std::sort(own.begin(), own.end());
    std::sort(hard.begin(), hard.end());
    const double hi = own[std::size_t(config.own_top * double(own.size() - 1))];
    const double lo = hard[std::size_t(0.99 * double(hard.size() - 1))];
    if (hi <= lo) {
        // A fit that leaves its clearest windows below its hardest negatives scores noise as
        // its pattern; say so rather than write such a network without a word.
        std::fprintf(stderr,
                     "warning: the %s network scores its own windows no higher than its hard negatives; "
                     "its output is left unmapped\n",
                     shape.name);
        return c;
    }
    const double a = 0.5 / (hi - lo), b = 1.0 - a * hi;
    c.out_scale *= a;
    c.out_offset = c.out_offset * a + b;
    return c;
}

namespace {

// The options that make the labelled windows.
bool same_labelled_windows(const training_config& a, const training_config& b) {
    return a.seed == b.seed && a.windows == b.windows && a.mirror == b.mirror && a.min_evidence == b.min_evidence &&
           a.cycle_periods == b.cycle_periods && a.strong_trend_share == b.strong_trend_share &&
           a.strong_trend_max == b.strong_trend_max;
}

}  // namespace

bool make_mirror_map(int from, int to, mirror_map& map) {
    if (from < 0 || to < 0 || from >= window_score_count || to >= window_score_count || from == to) return false;
    const network_shape& a = network_shapes[from];
    const network_shape& b = network_shapes[to];
    if (a.nodes != b.nodes) return false;
    map = {};
    std::fill(std::begin(map.input), std::end(map.input), -1);
    for (int i = 0; i < b.inputs; ++i) {
        for (int k = 0; k < a.inputs; ++k)
            if (mirrored_feature[a.feature[k]] == b.feature[i]) map.input[i] = k;
        map.negated[i] = feature_changes_sign(b.feature[i]);
    }
    auto image = [&](int ref) { return ref >= node_ref(1) ? ref : feature_ref(mirrored_feature[ref]); };
    for (int j = 0; j < b.nodes; ++j) {
        const network_node_shape& na = a.node[j];
        const network_node_shape& nb = b.node[j];
        if (na.linear != nb.linear) return false;
        unsigned matched = 0;
        for (int k = 0; k < 3; ++k) {
            map.node_input[j][k] = -1;
            for (int p = 0; k < nb.inputs && p < na.inputs; ++p)
                if (!(matched & (1u << p)) && image(na.ref[p]) == nb.ref[k]) {
                    map.node_input[j][k] = p;
                    matched |= 1u << p;
                    break;
                }
        }
        map.unused[j] = std::uint8_t(((1u << na.inputs) - 1) & ~matched);
    }
    return true;
}

network_coefficients mirror_network(const mirror_map& map, const network_coefficients& from) {
    network_coefficients c{};
    for (int i = 0; i < max_network_inputs; ++i) {
        if (map.input[i] < 0) {
            c.input[i] = {-1.0, 1.0, 1.0, 0.0};  // feeds no term
            continue;
        }
        const input_normalizer& n = from.input[map.input[i]];
        // clip(-f) of the range [-hi, -lo] is -clip(f), and times -scale the same value.
        c.input[i] = map.negated[i] ? input_normalizer{-n.hi, -n.lo, -n.scale, n.offset} : n;
    }
    for (int j = 0; j < max_network_nodes; ++j) {
        const network_node_coefficients& a = from.node[j];
        for (int t = 0; t < node_term_count; ++t) {
            if (!(a.terms & (1u << t))) continue;
            std::uint8_t power[3] = {0, 0, 0};
            for (int k = 0; k < 3; ++k)
                if (map.node_input[j][k] >= 0) power[k] = node_term_powers[t][map.node_input[j][k]];
            for (int u = 0; u < node_term_count; ++u)
                if (std::equal(power, power + 3, node_term_powers[u])) {
                    c.node[j].terms = std::uint16_t(c.node[j].terms | (1u << u));
                    c.node[j].coef[u] = a.coef[t];
                }
        }
    }
    c.out_scale = from.out_scale;
    c.out_offset = from.out_offset;
    return c;
}

network_set train_all(const training_plan& plan) {
    network_set nets{};
    // The networks another one mirrors leave out the node inputs without a mirror image.
    training_config config[window_score_count];
    mirror_map map[window_score_count] = {};
    bool is_mirror[window_score_count] = {};
    for (int k = 0; k < window_score_count; ++k) config[k] = plan.net[k];
    for (int k = 0; k < window_score_count; ++k) {
        const int from = plan.net[k].mirror_of;
        is_mirror[k] = from >= 0 && make_mirror_map(from, k, map[k]);
        if (!is_mirror[k]) continue;
        for (int j = 0; j < max_network_nodes; ++j)
            config[from].unused_inputs[j] = std::uint8_t(config[from].unused_inputs[j] | map[k].unused[j]);
    }
    std::vector<training_sample> labelled;
    const training_config* made_for = nullptr;
    for (int k = 0; k < window_score_count; ++k) {
        if (is_mirror[k]) continue;
        if (!made_for || !same_labelled_windows(config[k], *made_for)) {
            labelled = make_training_set(config[k]);
            made_for = &config[k];
        }
        nets[k] = train_one(labelled, k, config[k]);
    }
    for (int k = 0; k < window_score_count; ++k)
        if (is_mirror[k]) nets[k] = mirror_network(map[k], nets[plan.net[k].mirror_of]);
    return nets;
}

network_set train_all(const training_config& config) {
    training_plan plan;
    plan.global = config;
    for (training_config& c : plan.net) c = config;
    return train_all(plan);
}

// ---- the command's options ---------------------------------------------------------------

bool parse_training_options(int argc, char** argv, int first, training_plan& plan, const char** output,
                            std::string& error) {
    unsigned scope = 0;  // 0: every network and the global settings
    auto each = [&](auto&& set) {
        if (!scope) set(plan.global);
        for (int k = 0; k < window_score_count; ++k)
            if (!scope || (scope & (1u << k))) set(plan.net[k]);
    };
    auto types = [](const char* text, unsigned& mask) {
        mask = 0;
        for (const char* p = text; *p;) {
            char* end = nullptr;
            const long t = std::strtol(p, &end, 10);
            if (end == p) return false;
            if (t >= 1 && t <= window_score_count) mask |= 1u << (t - 1);
            p = end;
            if (*p != ',') break;
            ++p;
        }
        return mask != 0;
    };
    // A comma-separated list of numbers into every element of `out`, missing ones as 0.
    auto read_list = [](char* p, auto& out) {
        for (double& x : out) {
            x = std::strtod(p, &p);
            if (*p == ',') ++p;
        }
    };
    // "A" or "A,B" into a and b; a second number left out is `fallback`. True when there
    // were two.
    auto read_pair = [](const char* text, double fallback, double& a, double& b) {
        char* p = nullptr;
        a = std::strtod(text, &p);
        const bool two = *p == ',';
        b = two ? std::strtod(p + 1, nullptr) : fallback;
        return two;
    };
    for (int i = first; i < argc; ++i) {
        const char* o = argv[i];
        const bool has_value = i + 1 < argc;
        auto is = [&](const char* name) { return !std::strcmp(o, name) && has_value; };
        if (is("--seed")) {
            const std::uint64_t v = std::strtoull(argv[++i], nullptr, 10);
            each([&](training_config& c) { c.seed = v; });
        } else if (is("--windows")) {
            const int v = std::atoi(argv[++i]);
            if (v < 100) {
                error = "--windows must be at least 100";
                return false;
            }
            each([&](training_config& c) { c.windows = v; });
        } else if (is("--negative-weights")) {
            double w[window_score_count] = {};
            read_list(argv[++i], w);
            each([&](training_config& c) { std::copy(std::begin(w), std::end(w), c.negative_weight); });
        } else if (is("--other-weight")) {
            const double v = std::strtod(argv[++i], nullptr);
            each([&](training_config& c) { c.other_weight = v; });
        } else if (is("--min-evidence")) {
            const double v = std::strtod(argv[++i], nullptr);
            each([&](training_config& c) { c.min_evidence = v; });
        } else if (is("--strong-trends")) {
            double share = 0.0, most = 13.5;
            read_pair(argv[++i], 60.0, share, most);
            if (!(share >= 0.0 && share <= 1.0) || !(most > 13.5)) {
                error = "--strong-trends takes a share from 0 to 1 and an evidence above 13.5";
                return false;
            }
            each([&](training_config& c) { c.strong_trend_share = share, c.strong_trend_max = share > 0.0 ? most : 13.5; });
        } else if (is("--cycle-periods")) {
            const double v = std::strtod(argv[++i], nullptr);
            each([&](training_config& c) { c.cycle_periods = v > 2.0 ? v : 0.0; });
        } else if (is("--input-clip")) {
            const double v = std::strtod(argv[++i], nullptr);
            if (!(v >= 0.0 && v < 0.5)) {
                error = "--input-clip takes a share from 0 to below 0.5";
                return false;
            }
            each([&](training_config& c) { c.input_clip = v; });
        } else if (is("--feature-clip")) {
            char* p = argv[++i];
            const long f = std::strtol(p, &p, 10);
            double lo = -1.0, hi = -1.0;
            if (*p == ',') lo = std::strtod(p + 1, &p);
            hi = lo;
            if (*p == ',') hi = std::strtod(p + 1, &p);
            if (f < 0 || f >= window_feature_count || !(lo >= 0.0 && lo < 0.5) || !(hi >= 0.0 && hi < 0.5)) {
                error = "--feature-clip takes a feature 0 to 19 and one or two shares from 0 to below 0.5";
                return false;
            }
            each([&](training_config& c) {
                c.clip_feature = int(f), c.clip_feature_lo = lo, c.clip_feature_hi = hi;
            });
        } else if (is("--noise-weights")) {
            double w[noise_model_count] = {};
            read_list(argv[++i], w);
            each([&](training_config& c) { std::copy(std::begin(w), std::end(w), c.noise_weight); });
        } else if (is("--other-noise-weights")) {
            double w[noise_model_count] = {};
            read_list(argv[++i], w);
            each([&](training_config& c) { std::copy(std::begin(w), std::end(w), c.other_noise_weight); });
        } else if (is("--charts")) {
            const int v = std::atoi(argv[++i]);
            each([&](training_config& c) { c.charts = v; });
        } else if (is("--chart-evidence")) {
            const double v = std::strtod(argv[++i], nullptr);
            each([&](training_config& c) { c.chart_evidence = v; });
        } else if (is("--chart-weight")) {
            const double v = std::strtod(argv[++i], nullptr);
            each([&](training_config& c) { c.chart_weight = v; });
        } else if (is("--own-top")) {
            const double v = std::clamp(std::strtod(argv[++i], nullptr), 0.0, 1.0);
            each([&](training_config& c) { c.own_top = v; });
        } else if (is("--rounds")) {
            const int v = std::atoi(argv[++i]);
            each([&](training_config& c) { c.rounds = v; });
        } else if (is("--hard-per-type")) {
            double a = 0.0, b = 0.0;
            if (!read_pair(argv[++i], 0.0, a, b)) b = a;
            each([&](training_config& c) { c.hard_per_type = int(a), c.other_hard_per_type = int(b); });
        } else if (is("--hard-weight")) {
            double a = 0.0, b = 0.0;
            if (!read_pair(argv[++i], 0.0, a, b)) b = a;
            each([&](training_config& c) { c.hard_weight = a, c.other_hard_weight = b; });
        } else if (is("--mined-positives")) {
            double count = 0.0, w = 0.0;
            read_pair(argv[++i], 1.0, count, w);
            const int k = int(count);
            if (k < 0 || !(w > 0.0)) {
                error = "--mined-positives takes a count of at least 0 and a positive weight";
                return false;
            }
            each([&](training_config& c) { c.mined_positives = k, c.mined_positive_weight = w; });
        } else if (is("--chart-fit")) {
            double v[4] = {};
            read_list(argv[++i], v);
            const int steps = int(v[0]), top = int(v[1]);
            if (steps < 0 || top < 1 || !(v[2] >= 0.0) || !(v[3] > 0.0)) {
                error = "--chart-fit takes steps, windows per chart (at least 1), a least shift size and a weight";
                return false;
            }
            each([&](training_config& c) {
                c.chart_fit_steps = steps, c.chart_fit_top = top, c.chart_fit_min_size = v[2];
                c.chart_fit_other_weight = v[3];
            });
        } else if (is("--chart-fit-counts")) {
            double shifts = 0.0, trends = 0.0;
            read_pair(argv[++i], 0.0, shifts, trends);
            if (shifts < 0.0 || trends < 0.0) {
                error = "--chart-fit-counts takes numbers of charts of at least 0";
                return false;
            }
            each([&](training_config& c) { c.chart_fit_counts = int(shifts), c.chart_fit_count_trends = int(trends); });
        } else if (is("--chart-fit-short")) {
            const int v = std::atoi(argv[++i]);
            if (v < 0) {
                error = "--chart-fit-short takes a number of charts of at least 0";
                return false;
            }
            each([&](training_config& c) { c.chart_fit_short = v; });
        } else if (is("--chart-networks")) {
            unsigned mask = 0;
            if (!types(argv[++i], mask)) {
                error = "--chart-networks takes pattern types 1 to 5";
                return false;
            }
            plan.global.chart_networks = mask;
            for (training_config& c : plan.net) c.chart_networks = mask;
        } else if (is("--joint-steps")) {
            const int v = std::atoi(argv[++i]);
            each([&](training_config& c) { c.joint_steps = v; });
        } else if (is("--joint-rate")) {
            const double v = std::strtod(argv[++i], nullptr);
            each([&](training_config& c) { c.joint_rate = v; });
        } else if (is("--joint-loss")) {
            const char* v = argv[++i];
            training_config::joint_loss_kind kind;
            if (!std::strcmp(v, "logistic"))
                kind = training_config::joint_loss_kind::logistic;
            else if (!std::strcmp(v, "hinge"))
                kind = training_config::joint_loss_kind::hinge;
            else if (!std::strcmp(v, "squared"))
                kind = training_config::joint_loss_kind::squared;
            else {
                error = "--joint-loss is logistic, hinge or squared";
                return false;
            }
            each([&](training_config& c) { c.joint_loss = kind; });
        } else if (is("--joint-sharpness")) {
            const double v = std::strtod(argv[++i], nullptr);
            each([&](training_config& c) { c.joint_sharpness = v; });
        } else if (is("--joint-batch")) {
            const int v = std::atoi(argv[++i]);
            each([&](training_config& c) { c.joint_batch = v; });
        } else if (!std::strcmp(o, "--joint-clip") || !std::strcmp(o, "--no-joint-clip")) {
            const bool v = !std::strcmp(o, "--joint-clip");
            each([&](training_config& c) { c.joint_clip = v; });
        } else if (!std::strcmp(o, "--joint-decay") || !std::strcmp(o, "--no-joint-decay")) {
            const bool v = !std::strcmp(o, "--joint-decay");
            each([&](training_config& c) { c.joint_decay = v; });
        } else if (!std::strcmp(o, "--mirror") || !std::strcmp(o, "--no-mirror")) {
            const bool v = !std::strcmp(o, "--mirror");
            each([&](training_config& c) { c.mirror = v; });
        } else if (is("--step-reference")) {
            const int v = std::atoi(argv[++i]);
            each([&](training_config& c) { c.step_reference_charts = v; });
        } else if (is("--step-reference-trends")) {
            const double v = std::strtod(argv[++i], nullptr);
            each([&](training_config& c) { c.step_reference_trend_weight = v; });
        } else if (is("--step-reference-t") || is("--step-reference-line")) {
            const bool t = !std::strcmp(o, "--step-reference-t");
            double a = 0.0, b = 0.0;
            if (!read_pair(argv[++i], 0.0, a, b)) {
                error = std::string(o) + " takes two numbers";
                return false;
            }
            if (t && b <= 0.0) {
                error = "--step-reference-t takes a positive width";
                return false;
            }
            each([&](training_config& c) {
                (t ? c.step_reference_level : c.step_reference_penalty) = a;
                (t ? c.step_reference_width : c.step_reference_margin) = b;
            });
        } else if (is("--mirror-of")) {
            const int v = std::atoi(argv[++i]);
            if (v < 0 || v > window_score_count) {
                error = "--mirror-of takes a pattern type 1 to 5 (0: none)";
                return false;
            }
            each([&](training_config& c) { c.mirror_of = v - 1; });
        } else if (is("--distill")) {
            const int v = std::atoi(argv[++i]);
            if (v < 0) {
                error = "--distill takes a number of charts (0: off)";
                return false;
            }
            each([&](training_config& c) { c.distill_charts = v; });
        } else if (is("--distill-top-weight")) {
            const double v = std::strtod(argv[++i], nullptr);
            each([&](training_config& c) { c.distill_top_weight = v; });
        } else if (is("--distill-trends")) {
            double a = 0.0, b = 0.0;
            read_pair(argv[++i], 1.0, a, b);
            each([&](training_config& c) { c.distill_trend_weight = a, c.distill_fit_trend_weight = b; });
        } else if (!std::strcmp(o, "--distill-fine") || !std::strcmp(o, "--no-distill-fine")) {
            const bool v = !std::strcmp(o, "--distill-fine");
            each([&](training_config& c) { c.distill_fine = v; });
        } else if (is("--distill-noise-weights")) {
            double w[noise_model_count] = {};
            read_list(argv[++i], w);
            each([&](training_config& c) { std::copy(std::begin(w), std::end(w), c.distill_noise_weight); });
        } else if (is("--distill-fit")) {
            double count = 0.0, rate = 0.0;
            read_pair(argv[++i], 0.0, count, rate);
            const int steps = int(count);
            if (steps < 0 || !(rate > 0.0)) {
                error = "--distill-fit takes steps and a positive rate";
                return false;
            }
            each([&](training_config& c) { c.distill_steps = steps, c.distill_rate = rate; });
        } else if (is("--distill-sizes") || is("--distill-level")) {
            const bool sizes = !std::strcmp(o, "--distill-sizes");
            double a = 0.0, b = 0.0;
            if (!read_pair(argv[++i], 0.0, a, b)) {
                error = std::string(o) + " takes two numbers";
                return false;
            }
            if (sizes ? !(a > 0.0 && b >= a) : !(a > 0.0 && a < 1.0 && b > 0.0)) {
                error = sizes ? "--distill-sizes takes sizes 0 < LO <= HI"
                              : "--distill-level takes a share between 0 and 1 and a positive width";
                return false;
            }
            each([&](training_config& c) {
                (sizes ? c.distill_size_lo : c.distill_share) = a;
                (sizes ? c.distill_size_hi : c.distill_width) = b;
            });
        } else if (is("--net")) {
            if (!types(argv[++i], scope)) {
                error = "--net takes pattern types 1 to 5";
                return false;
            }
        } else if (is("--output") && output) {
            *output = argv[++i];
        } else {
            error = std::string("unknown option or missing value: ") + o;
            return false;
        }
    }
    mirror_map map;
    for (int k = 0; k < window_score_count; ++k) {
        const int from = plan.net[k].mirror_of;
        if (from < 0) continue;
        if (from == k || plan.net[from].mirror_of >= 0 || !make_mirror_map(from, k, map)) {
            error = "--mirror-of: the " + std::string(network_shapes[k].name) +
                    " network cannot be made as the mirror image of the " + network_shapes[from].name + " network";
            return false;
        }
    }
    return true;
}

namespace {

// Every setting of a configuration as option name and value text, in command order (the
// flags with an empty value, their absence as the "--no-" form).
std::vector<std::pair<std::string, std::string>> option_values(const training_config& c) {
    std::vector<std::pair<std::string, std::string>> v;
    char buf[160];
    auto add = [&](const char* name, const char* fmt, auto... x) {
        std::snprintf(buf, sizeof buf, fmt, x...);
        v.emplace_back(name, buf);
    };
    add("--seed", "%llu", static_cast<unsigned long long>(c.seed));
    add("--windows", "%d", c.windows);
    add("--negative-weights", "%g,%g,%g,%g,%g", c.negative_weight[0], c.negative_weight[1],
        c.negative_weight[2], c.negative_weight[3], c.negative_weight[4]);
    add("--other-weight", "%g", c.other_weight);
    add("--min-evidence", "%g", c.min_evidence);
    add("--cycle-periods", "%g", c.cycle_periods);
    add("--strong-trends", "%g,%g", c.strong_trend_share, c.strong_trend_max);
    add("--input-clip", "%g", c.input_clip);
    add("--feature-clip", "%d,%g,%g", c.clip_feature, c.clip_feature_lo, c.clip_feature_hi);
    add("--charts", "%d", c.charts);
    add("--chart-evidence", "%g", c.chart_evidence);
    add("--chart-weight", "%g", c.chart_weight);
    add("--own-top", "%g", c.own_top);
    add("--rounds", "%d", c.rounds);
    add("--hard-per-type", "%d,%d", c.hard_per_type, c.other_hard_per_type);
    add("--hard-weight", "%g,%g", c.hard_weight, c.other_hard_weight);
    add("--mined-positives", "%d,%g", c.mined_positives, c.mined_positive_weight);
    add("--chart-fit", "%d,%d,%g,%g", c.chart_fit_steps, c.chart_fit_top, c.chart_fit_min_size,
        c.chart_fit_other_weight);
    add("--chart-fit-counts", "%d,%d", c.chart_fit_counts, c.chart_fit_count_trends);
    add("--chart-fit-short", "%d", c.chart_fit_short);
    add("--noise-weights", "%g,%g,%g,%g,%g", c.noise_weight[0], c.noise_weight[1], c.noise_weight[2],
        c.noise_weight[3], c.noise_weight[4]);
    add("--other-noise-weights", "%g,%g,%g,%g,%g", c.other_noise_weight[0], c.other_noise_weight[1],
        c.other_noise_weight[2], c.other_noise_weight[3], c.other_noise_weight[4]);
    add("--joint-steps", "%d", c.joint_steps);
    add("--joint-rate", "%g", c.joint_rate);
    add("--joint-loss", "%s",
        c.joint_loss == training_config::joint_loss_kind::hinge     ? "hinge"
        : c.joint_loss == training_config::joint_loss_kind::squared ? "squared"
                                                                    : "logistic");
    add("--joint-sharpness", "%g", c.joint_sharpness);
    add("--joint-batch", "%d", c.joint_batch);
    v.emplace_back(c.joint_clip ? "--joint-clip" : "--no-joint-clip", "");
    v.emplace_back(c.joint_decay ? "--joint-decay" : "--no-joint-decay", "");
    v.emplace_back(c.mirror ? "--mirror" : "--no-mirror", "");
    add("--step-reference", "%d", c.step_reference_charts);
    add("--step-reference-t", "%g,%g", c.step_reference_level, c.step_reference_width);
    add("--step-reference-line", "%g,%g", c.step_reference_penalty, c.step_reference_margin);
    add("--step-reference-trends", "%g", c.step_reference_trend_weight);
    add("--mirror-of", "%d", c.mirror_of + 1);
    add("--distill", "%d", c.distill_charts);
    add("--distill-sizes", "%g,%g", c.distill_size_lo, c.distill_size_hi);
    add("--distill-trends", "%g,%g", c.distill_trend_weight, c.distill_fit_trend_weight);
    add("--distill-noise-weights", "%g,%g,%g,%g,%g", c.distill_noise_weight[0], c.distill_noise_weight[1],
        c.distill_noise_weight[2], c.distill_noise_weight[3], c.distill_noise_weight[4]);
    add("--distill-level", "%g,%g", c.distill_share, c.distill_width);
    add("--distill-top-weight", "%g", c.distill_top_weight);
    add("--distill-fit", "%d,%g", c.distill_steps, c.distill_rate);
    v.emplace_back(c.distill_fine ? "--distill-fine" : "--no-distill-fine", "");
    return v;
}

void append_option(std::string& out, const std::pair<std::string, std::string>& o) {
    out += " " + o.first;
    if (!o.second.empty()) out += " " + o.second;
}

}  // namespace

std::string training_options(const training_plan& plan) {
    const training_config& config = plan.global;
    const auto defaults = option_values(training_config{});
    const auto global = option_values(config);
    std::string out;
    // The global settings in command order: some always, some with windows of whole charts
    // or with the joint fit, the others only where they are not the defaults.
    enum class when { always, changed, with_charts, changed_with_charts, with_joint };
    auto put = [&](const std::string& name, when w) {
        for (std::size_t k = 0; k < global.size(); ++k) {
            if (global[k].first != name && global[k].first != "--no-" + name.substr(2)) continue;
            const bool changed = global[k] != defaults[k];
            if (w == when::always || (w == when::changed && changed) ||
                (w == when::with_charts && config.charts > 0) ||
                (w == when::changed_with_charts && changed && config.charts > 0) ||
                (w == when::with_joint && config.joint_steps > 0))
                append_option(out, global[k]);
        }
    };
    auto chart_networks = [&] {
        if (config.chart_networks == (1u << window_score_count) - 1) return;
        out += " --chart-networks ";
        for (int k = 0, first = 1; k < window_score_count; ++k)
            if (config.chart_networks & (1u << k)) {
                out += (first ? "" : ",") + std::to_string(k + 1);
                first = 0;
            }
    };
    for (const char* name : {"--seed", "--windows", "--negative-weights"}) put(name, when::always);
    for (const char* name : {"--other-weight", "--min-evidence", "--cycle-periods", "--strong-trends", "--input-clip",
                             "--feature-clip"})
        put(name, when::changed);
    for (const char* name : {"--charts", "--rounds", "--hard-per-type", "--hard-weight"}) put(name, when::with_charts);
    put("--noise-weights", when::changed_with_charts);
    put("--other-noise-weights", when::changed_with_charts);
    if (config.charts > 0) chart_networks();
    for (const char* name :
         {"--chart-evidence", "--chart-weight", "--own-top", "--mined-positives", "--chart-fit", "--chart-fit-counts",
          "--chart-fit-short"})
        put(name, when::changed_with_charts);
    for (const char* name : {"--joint-steps", "--joint-rate"}) put(name, when::with_joint);
    for (const char* name : {"--joint-loss", "--joint-sharpness", "--joint-batch", "--joint-clip", "--joint-decay",
                             "--step-reference", "--step-reference-t", "--step-reference-line",
                             "--step-reference-trends", "--distill", "--distill-sizes", "--distill-trends",
                             "--distill-noise-weights", "--distill-level", "--distill-top-weight", "--distill-fit", "--distill-fine",
                             "--mirror",
                             "--mirror-of"})
        put(name, when::changed);
    if (config.charts <= 0) chart_networks();
    // Then each group of networks with the same settings apart from the global ones.
    bool done[window_score_count] = {};
    for (int k = 0; k < window_score_count; ++k) {
        if (done[k]) continue;
        const auto own = option_values(plan.net[k]);
        std::string group;
        for (std::size_t i = 0; i < own.size(); ++i)
            if (own[i] != global[i]) append_option(group, own[i]);
        if (group.empty()) continue;
        std::string types;
        for (int j = k; j < window_score_count; ++j) {
            if (done[j] || option_values(plan.net[j]) != own) continue;
            done[j] = true;
            types += (types.empty() ? "" : ",") + std::to_string(j + 1);
        }
        out += " --net " + types + group;
    }
    return out.substr(1);  // each option came with a space before it
}

std::string coefficients_source(const network_set& nets, const training_config& config) {
    training_plan plan;
    plan.global = config;
    for (training_config& c : plan.net) c = config;
    return coefficients_source(nets, plan);
}

std::string coefficients_source(const network_set& nets, const training_plan& plan) {
    std::string out;
    char buf[256];
    auto put = [&](const char* s) { out += s; };
    put("// Generated by qvz_train_networks; do not edit. To regenerate:\n");
    put("//   build/tools/search_training/qvz_train_networks ");
    out += training_options(plan);
    put(" --output src/search/network_coefficients.cpp\n");
    put("#include \"search/window_scoring.h\"\n\n");
    put("const network_coefficients trained_networks[window_score_count] = {\n");
    for (int k = 0; k < window_score_count; ++k) {
        const network_shape& shape = network_shapes[k];
        const network_coefficients& c = nets[k];
        std::snprintf(buf, sizeof buf, "    // %s\n    {\n        {\n", shape.name);
        put(buf);
        for (int i = 0; i < shape.inputs; ++i) {
            const input_normalizer& n = c.input[i];
            std::snprintf(buf, sizeof buf, "            {%.17g, %.17g, %.17g, %.17g},  // f%d\n",
                          n.lo, n.hi, n.scale, n.offset, shape.feature[i]);
            put(buf);
        }
        put("        },\n        {\n");
        for (int j = 0; j < shape.nodes; ++j) {
            const network_node_coefficients& nc = c.node[j];
            std::snprintf(buf, sizeof buf, "            {0x%04x, {", unsigned(nc.terms));
            put(buf);
            for (int t = 0; t < node_term_count; ++t) {
                std::snprintf(buf, sizeof buf, "%s%.17g", t ? ", " : "", nc.coef[t]);
                put(buf);
            }
            std::snprintf(buf, sizeof buf, "}},  // N%d\n", j + 1);
            put(buf);
        }
        std::snprintf(buf, sizeof buf, "        },\n        %.17g,\n        %.17g,\n    },\n",
                      c.out_scale, c.out_offset);
        put(buf);
    }
    put("};\n");
    return out;
}
