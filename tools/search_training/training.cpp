#include "training.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "generators.h"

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
    // The mirror image's slots: the pairs exchange their labels.
    static constexpr int mirrored_slot[window_score_count] = {1, 0, 3, 2, 4};
    while (int(data.size()) < config.windows) {
        const labelled_window w = make_training_window(rng, config.min_evidence);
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

// Fractions and flags have fixed ranges; the others are clipped to the central 99 percent
// of the training values.
input_normalizer fit_normalizer(int feature, const std::vector<training_sample>& data) {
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
        n.lo = sorted[std::size_t(0.005 * (sorted.size() - 1))];
        n.hi = sorted[std::size_t(0.995 * (sorted.size() - 1))];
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

// Least squares of the target on the allowed terms. Terms that add nothing new to the
// earlier ones (a flag's square is the constant) are left out of the node.
network_node_coefficients fit_node(const network_node_shape& shape,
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
        if (!node_term_allowed(shape, t) || g[t][t] <= 0.0) continue;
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
    for (int k = 0; k < shape.inputs; ++k) c.input[k] = fit_normalizer(shape.feature[k], data);

    const std::size_t count = data.size();
    std::vector<double> target(count), weight(count);
    for (std::size_t i = 0; i < count; ++i) {
        target[i] = data[i].label[slot];
        weight[i] = data[i].pattern < 0       ? config.negative_weight[slot]
                    : data[i].pattern == slot ? 1.0
                                              : config.other_weight;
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
        c.node[j] = fit_node(ns, in, target, weight);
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

std::string coefficients_source(const network_set& nets, const training_config& config) {
    std::string out;
    char buf[256];
    auto put = [&](const char* s) { out += s; };
    put("// Generated by qvz_train_networks; do not edit. To regenerate:\n");
    std::snprintf(buf, sizeof buf,
                  "//   build/tools/search_training/qvz_train_networks --seed %llu --windows %d "
                  "--negative-weights %g,%g,%g,%g,%g",
                  static_cast<unsigned long long>(config.seed), config.windows, config.negative_weight[0],
                  config.negative_weight[1], config.negative_weight[2], config.negative_weight[3],
                  config.negative_weight[4]);
    put(buf);
    if (config.other_weight != 1.0) {
        std::snprintf(buf, sizeof buf, " --other-weight %g", config.other_weight);
        put(buf);
    }
    if (config.min_evidence != 4.5) {
        std::snprintf(buf, sizeof buf, " --min-evidence %g", config.min_evidence);
        put(buf);
    }
    if (config.mirror) put(" --mirror");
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
