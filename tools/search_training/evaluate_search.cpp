// What a user sees after a long search at the delivered thresholds, on charts the networks
// were not trained on (their own seed):
//   - in-control charts: the patterns of types 1 to 5 reported per chart;
//   - charts with one planted trend, shift or cycle: the share where the planted type is
//     reported over at least half of the planted span, and the share where another of the
//     types 1 to 5 is reported over at least half of it too;
//   - the same shares over a range of magnitudes.
//   qvz_evaluate_search [--seed N] [--charts N] [--cfg FILE] [--noise MODEL|all] [--mirror]
//                       [--chart-types] [--peers] [--bound SIZE] [--sweep [--levels a,b,..]]
// --noise picks the charts' noise (gaussian, uniform, student5, ar1, rounded; all: every
// table for each in turn).
// --chart-types instead searches charts of every control chart type (measurements of a
// normal process, subgroups of five; attribute counts), each point with the sigma the chart's
// set-up gives it: window patterns per in-control chart on each of its charts, and a planted
// shift of 2 to 3 sigma of the first chart.
// --peers instead sets the search side by side with a two-sided CUSUM (k = 0.5) for shifts
// and a scan of least-squares slope t statistics over windows of 10 to 60 points for trends,
// on the same charts, each peer's threshold set on in-control charts of a third seed (seed
// + 2) to alarm on the same share of in-control charts as the search reports a window-stage
// pattern on. Localised: the reported span covers the change point, or the trend's middle,
// within 5 points (the CUSUM: its estimated change point within 5 points).
// --bound SIZE instead measures what a score of the window features alone can do for shifts
// of SIZE sigma: the best window of each chart by the centred step's t statistic (the
// features hold the window's length and step correlation), and by a lookup table of the
// likelihood ratio over the window's length, step t, line correlation and pair shares,
// learned on charts of seed + 7; both beside the CUSUM, at in-control alarm shares of 5 to
// 30 percent.
// --sweep instead shows, per type, the false patterns and the detection at a range of
// thresholds, to choose the thresholds of the delivered configuration file (in brackets: the
// share with another type too); --sweep-overlaps the same over the overlap fractions.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "generators.h"
#include "search/search_config.h"
#include "search/series_search.h"

namespace {

struct outcome {
    int charts = 0, found = 0, wrong = 0, patterns = 0;
};

// With --mirror every chart is negated: an increasing trend becomes a decreasing one, a
// shift up one down, so each pair's figures can be compared with its mirror image's.
bool mirror_charts = false;

planted_chart as_drawn(planted_chart c) {
    if (!mirror_charts) return c;
    for (float& x : c.x) x = -x;
    static constexpr int mirrored_type[6] = {0, 2, 1, 4, 3, 5};
    c.type = mirrored_type[c.type];
    return c;
}

int overlap(int a0, int a1, int b0, int b1) {
    const int lo = a0 > b0 ? a0 : b0, hi = a1 < b1 ? a1 : b1;
    return hi >= lo ? hi - lo + 1 : 0;
}

void search(const planted_chart& c, pattern_list& list, bool short_search = false) {
    const int n = int(c.x.size());
    std::vector<float> s(n, 1.0f);
    search_observer quiet;
    init_pattern_list("X", list);
    search_series(list, n, c.x.data(), 0.0f, s.data(), short_search, quiet);
}

bool held(const pattern_list& list, int t, int first, int last) {
    for (int j = 0; j < list.count[t]; ++j)
        if (list.start[t][j] == first && list.end[t][j] == last) return true;
    return false;
}

// Found: the planted type over at least half of the planted span, from either stage.
// Wrong: another of the types 1 to 5 over at least half of it from the exhaustive stage
// (a pattern the class searches did not give).
void judge(const planted_chart& c, const pattern_list& class_list, const pattern_list& list,
           outcome& o) {
    const int first = c.first + 1, last = c.last + 1;  // 1-based as in the list
    const int need = (last - first + 2) / 2;
    bool found = false, wrong = false;
    for (int t = 1; t <= 5; ++t) {
        for (int j = 0; j < list.count[t]; ++j) {
            if (overlap(first, last, list.start[t][j], list.end[t][j]) < need) continue;
            if (t == c.type)
                found = true;
            else if (!held(class_list, t, list.start[t][j], list.end[t][j]))
                wrong = true;
        }
    }
    ++o.charts;
    o.found += found;
    o.wrong += wrong;
}

outcome run_planted(random_source& rng, int charts,
                    const std::function<planted_chart(random_source&, int)>& make) {
    outcome o;
    pattern_list class_list, list;
    for (int k = 0; k < charts; ++k) {
        const planted_chart c = as_drawn(make(rng, k));
        search(c, class_list, true);
        search(c, list);
        judge(c, class_list, list, o);
    }
    return o;
}

double pct(int a, int b) { return b ? 100.0 * a / b : 0.0; }

// ---- every control chart type, with the sigma its set-up uses ----------------------------

// The one or two plotted series of a chart as the search reads them: values, centre line
// and the sigma of each point.
struct chart_series {
    std::vector<float> x, s;
    float cl = 0.0f;
};

struct typed_chart {
    chart_series first, second;
    bool two = false;
    int type = 0, from = 0, to = -1;  // a planted shift of the first chart (0-based span)
};

int poisson(random_source& rng, double mean) {
    const double limit = std::exp(-mean);
    int k = 0;
    for (double prod = rng.uniform(); prod > limit; prod *= rng.uniform()) ++k;
    return k;
}

chart_series finish(std::vector<double> v, double cl, std::vector<double> sigma) {
    chart_series c;
    c.x.assign(v.begin(), v.end());
    c.s.assign(sigma.begin(), sigma.end());
    c.cl = float(cl);
    return c;
}

double mean_of(const std::vector<double>& v) {
    double sum = 0.0;
    for (double x : v) sum += x;
    return sum / double(v.size());
}

// A chart of 100 points of the given type; with shift != 0 the process moves by `shift`
// sigma of the first chart's plotted statistic from a point between 11 and 90 on.
typed_chart make_typed_chart(random_source& rng, const std::string& type, double shift) {
    constexpr int n = 100;
    typed_chart c;
    const int at = rng.integer(10, n - 10);
    if (shift != 0.0) {
        c.type = shift > 0 ? 3 : 4;
        c.from = at - 10;
        c.to = at + 9;
    }
    auto level = [&](int k) { return k >= at ? shift : 0.0; };
    if (type == "XBAR_R" || type == "XBAR_S") {
        constexpr int m = 5;
        std::vector<double> means(n), spread(n);
        for (int k = 0; k < n; ++k) {
            double v[m], sum = 0.0;
            for (double& x : v) sum += (x = rng.normal() + level(k) / std::sqrt(double(m)));
            const double mean = sum / m;
            double lo = v[0], hi = v[0], ss = 0.0;
            for (double x : v) lo = std::min(lo, x), hi = std::max(hi, x), ss += (x - mean) * (x - mean);
            means[k] = mean;
            spread[k] = type == "XBAR_R" ? hi - lo : std::sqrt(ss / (m - 1));
        }
        const double bar = mean_of(spread);
        // d2 = 2.326, d3 = 0.864 for ranges of five; c4 = 0.9400 for deviations of five.
        const double sigma = type == "XBAR_R" ? bar / 2.326 : bar / 0.9400;
        const double spread_sigma = type == "XBAR_R" ? 0.864 * sigma : sigma * std::sqrt(1.0 - 0.94 * 0.94);
        c.first = finish(means, mean_of(means), std::vector<double>(n, sigma / std::sqrt(double(m))));
        c.second = finish(spread, bar, std::vector<double>(n, spread_sigma));
        c.two = true;
    } else if (type == "XMR" || type == "RUN") {
        std::vector<double> x(n), mr(n - 1);
        for (int k = 0; k < n; ++k) x[k] = rng.normal() + level(k);
        for (int k = 1; k < n; ++k) mr[k - 1] = std::fabs(x[k] - x[k - 1]);
        const double centre = mean_of(x);
        if (type == "XMR") {
            const double mr_bar = mean_of(mr), sigma = mr_bar / 1.128;
            c.first = finish(x, centre, std::vector<double>(n, sigma));
            c.second = finish(mr, mr_bar, std::vector<double>(n - 1, 0.853 * sigma));
            c.two = true;
        } else {
            double ss = 0.0;
            for (double v : x) ss += (v - centre) * (v - centre);
            c.first = finish(x, centre, std::vector<double>(n, std::sqrt(ss / (n - 1))));
        }
    } else if (type == "P" || type == "PN") {
        constexpr double p = 0.1;
        std::vector<int> size(n), count(n);
        for (int k = 0; k < n; ++k) {
            size[k] = type == "P" ? rng.integer(50, 150) : 100;
            const double pk = p + level(k) * std::sqrt(p * (1 - p) / size[k]);
            for (int u = 0; u < size[k]; ++u) count[k] += rng.uniform() < pk;
        }
        double total = 0.0, units = 0.0;
        for (int k = 0; k < n; ++k) total += count[k], units += size[k];
        const double pbar = total / units;
        std::vector<double> v(n), sigma(n);
        for (int k = 0; k < n; ++k) {
            v[k] = type == "P" ? double(count[k]) / size[k] : count[k];
            sigma[k] = type == "P" ? std::sqrt(pbar * (1 - pbar) / size[k]) : std::sqrt(100 * pbar * (1 - pbar));
        }
        c.first = finish(v, type == "P" ? pbar : 100 * pbar, sigma);
    } else {  // "U" and "C"
        constexpr double rate = 8.0;
        std::vector<double> units(n), count(n);
        for (int k = 0; k < n; ++k) {
            units[k] = type == "U" ? rng.uniform(0.5, 2.0) : 1.0;
            const double mean = rate * units[k] + level(k) * std::sqrt(rate * units[k]);
            count[k] = poisson(rng, std::max(0.0, mean));
        }
        double total = 0.0, all = 0.0;
        for (int k = 0; k < n; ++k) total += count[k], all += units[k];
        const double ubar = total / all;
        std::vector<double> v(n), sigma(n);
        for (int k = 0; k < n; ++k) {
            v[k] = count[k] / units[k];
            sigma[k] = std::sqrt(ubar / units[k]);
        }
        c.first = finish(v, ubar, sigma);
    }
    return c;
}

void search_series_of(const chart_series& c, pattern_list& list, bool short_search) {
    search_observer quiet;
    init_pattern_list("X", list);
    search_series(list, int(c.x.size()), c.x.data(), c.cl, c.s.data(), short_search, quiet);
}

// Window-stage patterns (beyond the class searches' own) of types 1-5 in a searched list.
int window_stage_patterns(const pattern_list& class_list, const pattern_list& list) {
    int extra = 0;
    for (int t = 1; t <= 5; ++t) extra += list.count[t] - class_list.count[t];
    return extra;
}

void report_chart_types(std::uint64_t seed, int charts) {
    std::printf("| Chart type | window patterns per in-control chart, first chart | second chart "
                "| shift 2-3 sigma detected | wrong type too |\n|---|---|---|---|---|\n");
    for (const char* type : {"RUN", "XBAR_R", "XBAR_S", "XMR", "P", "U", "PN", "C"}) {
        random_source rng(seed);
        pattern_list class_list, list;
        int first = 0, second = 0;
        bool two = false;
        for (int k = 0; k < charts; ++k) {
            const typed_chart c = make_typed_chart(rng, type, 0.0);
            search_series_of(c.first, class_list, true);
            search_series_of(c.first, list, false);
            first += window_stage_patterns(class_list, list);
            if (c.two) {
                two = true;
                search_series_of(c.second, class_list, true);
                search_series_of(c.second, list, false);
                second += window_stage_patterns(class_list, list);
            }
        }
        outcome o;
        for (int k = 0; k < charts; ++k) {
            const double size = rng.uniform(2.0, 3.0) * (k % 2 ? -1.0 : 1.0);
            const typed_chart c = make_typed_chart(rng, type, size);
            planted_chart p;
            p.type = c.type, p.first = c.from, p.last = c.to;
            search_series_of(c.first, class_list, true);
            search_series_of(c.first, list, false);
            judge(p, class_list, list, o);
        }
        char second_text[32] = "none";
        if (two) std::snprintf(second_text, sizeof second_text, "%.3f", double(second) / charts);
        std::printf("| %s | %.3f | %s | %.1f%% | %.1f%% |\n", type, double(first) / charts, second_text,
                    pct(o.found, o.charts), pct(o.wrong, o.charts));
        std::fflush(stdout);
    }
}

// ---- the classical detectors side by side ----------------------------------------------

// Two-sided CUSUM (k = 0.5) of a chart in sigma units around 0: the largest value either side
// reaches, the first point where it exceeds h, and the change point estimated there (the
// point after the statistic last left zero).
struct cusum_result {
    double peak = 0.0;
    int alarm = -1, change = -1;
};

cusum_result cusum(const std::vector<float>& x, double h) {
    cusum_result r;
    double up = 0.0, down = 0.0;
    int up_start = 0, down_start = 0;
    for (int t = 0; t < int(x.size()); ++t) {
        if (up == 0.0) up_start = t;
        if (down == 0.0) down_start = t;
        up = std::max(0.0, up + x[t] - 0.5);
        down = std::max(0.0, down - x[t] - 0.5);
        r.peak = std::max(r.peak, std::max(up, down));
        if (r.alarm < 0 && (up > h || down > h)) {
            r.alarm = t;
            r.change = up > h ? up_start : down_start;
        }
    }
    return r;
}

// The largest least-squares slope t statistic over the windows of 10 to 60 points, and the
// window where it is largest.
struct slope_scan_result {
    double peak = 0.0;
    int first = 0, last = -1;
};

slope_scan_result slope_scan(const std::vector<float>& x) {
    const int n = int(x.size());
    std::vector<double> s1(n + 1), s2(n + 1), s3(n + 1);
    for (int k = 0; k < n; ++k) {
        s1[k + 1] = s1[k] + x[k];
        s2[k + 1] = s2[k] + double(x[k]) * x[k];
        s3[k + 1] = s3[k] + double(k) * x[k];
    }
    slope_scan_result r;
    for (int len = 10; len <= std::min(60, n); ++len) {
        const double L = len, sxx = L * (L * L - 1) / 12.0;
        for (int b = 0; b + len <= n; ++b) {
            const double sy = s1[b + len] - s1[b], syy = s2[b + len] - s2[b];
            const double sky = s3[b + len] - s3[b];
            const double xbar = b + (L - 1) / 2.0;
            const double sxy = sky - xbar * sy;
            const double slope = sxy / sxx;
            const double resid = syy - sy * sy / L - slope * sxy;
            if (resid <= 0.0) continue;
            const double t = std::fabs(slope) / std::sqrt(resid / (L - 2) / sxx);
            if (t > r.peak) r.peak = t, r.first = b, r.last = b + len - 1;
        }
    }
    return r;
}

// The level exceeded by the given share of the values.
double level_for_share(std::vector<double> v, double share) {
    std::sort(v.begin(), v.end());
    const std::size_t k = std::min(v.size() - 1, std::size_t((1.0 - share) * double(v.size())));
    return v[k];
}

struct side_by_side {
    int charts = 0, found = 0, localised = 0, wrong = 0, peer_found = 0, peer_localised = 0;
};

void report_peers(std::uint64_t seed, std::uint64_t calibration_seed, int charts) {
    pattern_list class_list, list;
    // The search's share of in-control charts with any window-stage pattern.
    random_source rng(seed);
    int with_any = 0;
    for (int k = 0; k < charts; ++k) {
        const planted_chart c = in_control_chart(rng);
        search(c, class_list, true);
        search(c, list);
        with_any += window_stage_patterns(class_list, list) > 0;
    }
    const double share = double(with_any) / charts;
    // The peers' thresholds on in-control charts of their own seed.
    random_source calibration(calibration_seed);
    std::vector<double> cusum_peaks, slope_peaks;
    for (int k = 0; k < charts; ++k) {
        const planted_chart c = in_control_chart(calibration);
        cusum_peaks.push_back(cusum(c.x, 1e300).peak);
        slope_peaks.push_back(slope_scan(c.x).peak);
    }
    const double h = level_for_share(cusum_peaks, share);
    const double t_level = level_for_share(slope_peaks, share);
    std::printf("In-control charts with a window-stage pattern: %.1f%%; CUSUM h = %.3f, slope t = %.3f "
                "(each with that share of in-control alarms on charts of seed %llu).\n\n",
                100.0 * share, h, t_level, static_cast<unsigned long long>(calibration_seed));

    struct bucket {
        const char* name;
        int lo, hi;
    };
    const bucket spans[] = {{"10-19", 10, 19}, {"20-39", 20, 39}, {"40+", 40, 100}};
    std::printf("| Shift (sigma) | Shorter side | Search detected | localised | wrong type too | CUSUM detected | localised |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    for (double size : {0.5, 1.0, 1.5, 2.0, 2.5, 3.0}) {
        for (const bucket& b : spans) {
            side_by_side o;
            outcome judged;
            for (int k = 0; k < charts; ++k) {
                const int side = rng.integer(b.lo, std::min(b.hi, 50));
                const int at = rng.uniform() < 0.5 ? side : 100 - side;  // first point of the new level
                const double d = k % 2 ? -size : size;
                planted_chart c = in_control_chart(rng);
                for (int t = at; t < 100; ++t) c.x[t] += float(d);
                c.type = d > 0 ? 3 : 4;
                c.first = std::max(0, at - 10), c.last = std::min(99, at + 9);
                search(c, class_list, true);
                search(c, list);
                judge(c, class_list, list, judged);
                bool localised = false;
                for (int j = 0; j < list.count[c.type]; ++j)
                    localised = localised || (list.start[c.type][j] - 1 - 5 <= at && at <= list.end[c.type][j] - 1 + 5);
                o.localised += localised;
                const cusum_result r = cusum(c.x, h);
                o.peer_found += r.alarm >= 0;
                o.peer_localised += r.alarm >= 0 && std::abs(r.change - at) <= 5;
            }
            std::printf("| %.1f | %s | %.1f%% | %.1f%% | %.1f%% | %.1f%% | %.1f%% |\n", size, b.name,
                        pct(judged.found, charts), pct(o.localised, charts), pct(judged.wrong, charts),
                        pct(o.peer_found, charts), pct(o.peer_localised, charts));
            std::fflush(stdout);
        }
    }
    std::printf("\n| Trend (sigma/point) | Length | Search detected | localised | wrong type too | slope scan detected | localised |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    for (double slope : {0.03, 0.05, 0.07, 0.1, 0.15, 0.2}) {
        for (const bucket& b : spans) {
            side_by_side o;
            outcome judged;
            for (int k = 0; k < charts; ++k) {
                const int len = rng.integer(b.lo, b.hi);
                const int from = rng.integer(0, 100 - len);
                const double d = k % 2 ? -slope : slope;
                planted_chart c = in_control_chart(rng);
                for (int t = 0; t < 100; ++t) c.x[t] += float(d * std::clamp(t - from, 0, len - 1));
                c.type = d > 0 ? 1 : 2;
                c.first = from, c.last = from + len - 1;
                const int middle = from + (len - 1) / 2;
                search(c, class_list, true);
                search(c, list);
                judge(c, class_list, list, judged);
                bool localised = false;
                for (int j = 0; j < list.count[c.type]; ++j)
                    localised = localised || (list.start[c.type][j] - 1 - 5 <= middle && middle <= list.end[c.type][j] - 1 + 5);
                o.localised += localised;
                const slope_scan_result r = slope_scan(c.x);
                o.peer_found += r.peak > t_level;
                o.peer_localised += r.peak > t_level && r.first - 5 <= middle && middle <= r.last + 5;
            }
            std::printf("| %.2f | %s | %.1f%% | %.1f%% | %.1f%% | %.1f%% | %.1f%% |\n", slope, b.name,
                        pct(judged.found, charts), pct(o.localised, charts), pct(judged.wrong, charts),
                        pct(o.peer_found, charts), pct(o.peer_localised, charts));
            std::fflush(stdout);
        }
    }
}


// ---- what any score of the window features can do for small shifts ----------------------

// The window features keep the window's length (f0^2 + f1^2 = 4 (1 - 1/L)) and its step
// correlation (r = (f0^2 - f1^2) / (f0^2 + f1^2)), so a score of the features alone can be
// the t statistic of the window's centred step. Every window of ten or more points of a
// standardized chart, as the exhaustive stage sees it.
template <class Visit>
void each_window(const std::vector<float>& x, window_tables& t, Visit visit) {
    const int n = int(x.size());
    float z[max_search_points];
    standardize_series(n, x.data(), z);
    build_window_tables(n, z, t);
    window_feature_record f;
    for (int len = n; len >= 10; --len)
        for (int b = 0; b + len <= n; ++b) {
            window_features(len, z, n, b, t, f);
            visit(len, b, f);
        }
}

// The centred step's t statistic of a window from its features (positive: the second half
// higher).
double step_t(const window_feature_record& f) {
    const double a = double(f[0]) * f[0], c = double(f[1]) * f[1];
    const double s = a + c;
    if (s <= 0.0 || s >= 4.0) return 0.0;
    const double L = 4.0 / (4.0 - s);
    const double r = std::clamp((c - a) / s, -0.999999, 0.999999);
    return r * std::sqrt(std::max(0.0, L - 2.0)) / std::sqrt(1.0 - r * r);
}

// A lookup table of the likelihood ratio of a window covering a change against an in-control
// window, over the window's length, its step t, its line correlation and its share of
// rising minus falling pairs (mirrored into one direction).
struct window_cell_table {
    static constexpr int nl = 10, nt = 28, nr = 12, np = 12;
    std::vector<double> pos = std::vector<double>(nl * nt * nr * np, 0.0),
                        neg = std::vector<double>(nl * nt * nr * np, 0.0);
    static int cell(int len, const window_feature_record& f, double sign) {
        const double t = sign * step_t(f);
        const double L = len;
        const double rho = sign * double(f[3]) * std::sqrt(L * (L + 1.0) / 12.0);
        const double tau = sign * (double(f[5]) - double(f[6]));
        const int il = std::clamp((len - 10) / 10, 0, nl - 1);
        const int it = std::clamp(int(std::floor((t + 3.0) * 3.0)), 0, nt - 1);  // -3 .. 6.3
        const int ir = std::clamp(int(std::floor((rho + 1.0) * 6.0)), 0, nr - 1);
        const int ip = std::clamp(int(std::floor((tau + 1.0) * 6.0)), 0, np - 1);
        return ((il * nt + it) * nr + ir) * np + ip;
    }
    double score(int len, const window_feature_record& f, double sign) const {
        const int k = cell(len, f, sign);
        return std::log((pos[k] + 0.5) / pos_total) - std::log((neg[k] + 0.5) / neg_total);
    }
    double pos_total = 1.0, neg_total = 1.0;
};

planted_chart small_shift_chart(random_source& rng, double size, int lo, int hi, int k) {
    const int side = rng.integer(lo, std::min(hi, 50));
    const int at = rng.uniform() < 0.5 ? side : 100 - side;
    planted_chart c = in_control_chart(rng);
    const double d = k % 2 ? -size : size;
    for (int t = at; t < 100; ++t) c.x[t] += float(d);
    c.type = d > 0 ? 3 : 4;
    c.first = at;  // the first point of the new level
    return c;
}

// Chart-level detection of shifts of `size` sigma by the best window score of two scores of
// the features: the centred step t, and the learned cell table; each threshold set on
// in-control charts so that the given shares of them alarm.
void report_bound(std::uint64_t seed, int charts, double size) {
    auto tables = std::make_unique<window_tables>();
    window_cell_table table;
    // Training of the table on charts of its own seed (seed + 7).
    random_source train(seed + 7);
    for (int k = 0; k < charts; ++k) {
        const planted_chart c = small_shift_chart(train, size, 10, 50, k);
        const double sign = c.type == 3 ? 1.0 : -1.0;
        each_window(c.x, *tables, [&](int len, int b, const window_feature_record& f) {
            if (b + 3 <= c.first && c.first <= b + len - 3) table.pos[window_cell_table::cell(len, f, sign)] += 1.0;
        });
        const planted_chart q = in_control_chart(train);
        each_window(q.x, *tables, [&](int len, int, const window_feature_record& f) {
            table.neg[window_cell_table::cell(len, f, 1.0)] += 1.0;
            table.neg[window_cell_table::cell(len, f, -1.0)] += 1.0;
        });
    }
    table.pos_total = table.neg_total = 0.0;
    for (double v : table.pos) table.pos_total += v;
    for (double v : table.neg) table.neg_total += v;

    // The best window of a chart in either direction (in-control) or the planted one.
    auto best = [&](const planted_chart& c, double sign_only, double& best_t, double& best_cell) {
        best_t = best_cell = -1e300;
        each_window(c.x, *tables, [&](int len, int, const window_feature_record& f) {
            for (double sign : {1.0, -1.0}) {
                if (sign_only != 0.0 && sign != sign_only) continue;
                best_t = std::max(best_t, sign * step_t(f));
                best_cell = std::max(best_cell, table.score(len, f, sign));
            }
        });
    };
    random_source rng(seed);
    std::vector<double> in_t, in_cell;
    for (int k = 0; k < charts; ++k) {
        double a, b;
        best(in_control_chart(rng), 0.0, a, b);
        in_t.push_back(a), in_cell.push_back(b);
    }
    const double shares[] = {0.05, 0.1, 0.186, 0.3};
    std::printf("Shift of %.2f sigma; the best window score per chart, threshold set on %d in-control "
                "charts (seed %llu); table trained on seed %llu.\n\n",
                size, charts, static_cast<unsigned long long>(seed), static_cast<unsigned long long>(seed + 7));
    std::printf("| Shorter side | score | detected at 5%% / 10%% / 18.6%% / 30%% in-control charts alarming | CUSUM at 18.6%% |\n|---|---|---|---|\n");
    random_source calibration(seed + 2);
    std::vector<double> cusum_peaks;
    for (int k = 0; k < charts; ++k) cusum_peaks.push_back(cusum(in_control_chart(calibration).x, 1e300).peak);
    const double h = level_for_share(cusum_peaks, 0.186);
    struct bucket {
        const char* name;
        int lo, hi;
    };
    for (const bucket& bk : {bucket{"10-19", 10, 19}, bucket{"20-39", 20, 39}, bucket{"40+", 40, 50}}) {
        std::vector<double> ts, cells;
        int cusum_found = 0;
        for (int k = 0; k < charts; ++k) {
            const planted_chart c = small_shift_chart(rng, size, bk.lo, bk.hi, k);
            double a, b;
            best(c, c.type == 3 ? 1.0 : -1.0, a, b);
            ts.push_back(a), cells.push_back(b);
            cusum_found += cusum(c.x, h).alarm >= 0;
        }
        for (int which = 0; which < 2; ++which) {
            std::printf("| %s | %s |", bk.name, which ? "cell table" : "centred step t");
            for (double share : shares) {
                const double level = level_for_share(which ? in_cell : in_t, share);
                int found = 0;
                for (double v : which ? cells : ts) found += v > level;
                std::printf(" %.1f%%", pct(found, charts));
            }
            std::printf(" | %.1f%% |\n", pct(cusum_found, charts));
        }
        std::fflush(stdout);
    }
}
}  // namespace

// Per type, the exhaustive stage's patterns per in-control chart and the detection share of
// the planted rows, at one threshold for the types 1 to 5 (the types do not interact in a
// list, so each type's column depends only on its own threshold).
// With overlaps, the levels are the overlap fractions of the types 1 to 5 instead, at the
// configuration file's thresholds; a type's overlap also changes how often it is reported
// over another type's pattern, so the wrong-type shares follow each detection.
void sweep(std::uint64_t seed, int charts, std::vector<float> levels, bool overlaps) {
    if (levels.empty())
        levels = overlaps ? std::vector<float>{0.01f, 0.2f, 0.4f, 0.6f, 0.8f}
                          : std::vector<float>{0.6f, 0.7f, 0.8f, 0.85f, 0.9f, 0.95f, 0.98f, 0.99f, 1.0f};
    std::printf("| %s | false inc | false dec | false up | false down | false cyclic | inc | dec | up | down | cyclic |\n",
                overlaps ? "Overlap" : "Threshold");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (float level : levels) {
        for (int t = 1; t <= 5; ++t) (overlaps ? pattern_overlap : pattern_threshold)[t] = level;
        random_source rng(seed);
        pattern_list class_list, list;
        int extra[6] = {};
        for (int k = 0; k < charts; ++k) {
            const planted_chart c = as_drawn(in_control_chart(rng));
            search(c, class_list, true);
            search(c, list);
            for (int t = 1; t <= 5; ++t) extra[t] += list.count[t] - class_list.count[t];
        }
        std::printf("| %.3f |", level);
        for (int t = 1; t <= 5; ++t) std::printf(" %.3f |", double(extra[t]) / charts);
        const std::function<planted_chart(random_source&, int)> makers[] = {
            [](random_source& r, int) { return trend_chart(r, r.uniform(0.1, 0.25)); },
            [](random_source& r, int) { return trend_chart(r, -r.uniform(0.1, 0.25)); },
            [](random_source& r, int) { return shift_chart(r, r.uniform(2.0, 3.0)); },
            [](random_source& r, int) { return shift_chart(r, -r.uniform(2.0, 3.0)); },
            [](random_source& r, int) { return cycle_chart(r, r.uniform(2.0, 3.0)); },
        };
        for (const auto& make : makers) {
            const outcome o = run_planted(rng, charts, make);
            std::printf(" %.1f%% (%.1f%%) |", pct(o.found, o.charts), pct(o.wrong, o.charts));
        }
        std::printf("\n");
        std::fflush(stdout);
    }
}

void report(std::uint64_t seed, int charts) {
    random_source rng(seed);
    pattern_list list;

    // In-control charts.
    // The class searches' patterns score 1.0 and are never replaced, so what the long search
    // holds beyond the short search's list came from the exhaustive stage.
    int reported[6] = {}, by_class[6] = {};
    for (int k = 0; k < charts; ++k) {
        const planted_chart c = as_drawn(in_control_chart(rng));
        search(c, list, true);
        for (int t = 1; t <= 5; ++t) by_class[t] += list.count[t];
        search(c, list);
        for (int t = 1; t <= 5; ++t) reported[t] += list.count[t];
    }
    int total = 0, class_total = 0;
    for (int t = 1; t <= 5; ++t) total += reported[t], class_total += by_class[t];
    std::printf("In-control charts (100 points), patterns per chart:\n");
    std::printf("  exhaustive stage, types 1-5: %.3f (", double(total - class_total) / charts);
    for (int t = 1; t <= 5; ++t)
        std::printf("%s%s %.3f", t > 1 ? ", " : "", pattern_type_name[t],
                    double(reported[t] - by_class[t]) / charts);
    std::printf(")\n  class searches, types 1-4: %.3f\n  all of types 1-5: %.3f\n\n",
                double(class_total) / charts, double(total) / charts);

    // One planted pattern at the magnitudes the search is meant to see, both directions.
    struct planted_row {
        const char* what;
        std::function<planted_chart(random_source&, int)> make;
    };
    const planted_row rows[] = {
        {"inc_trend, 0.1-0.25 sigma/point, 30-60 points",
         [](random_source& r, int) { return trend_chart(r, r.uniform(0.1, 0.25)); }},
        {"dec_trend, 0.1-0.25 sigma/point, 30-60 points",
         [](random_source& r, int) { return trend_chart(r, -r.uniform(0.1, 0.25)); }},
        {"shift_up, 2-3 sigma, >= 10 points each side",
         [](random_source& r, int) { return shift_chart(r, r.uniform(2.0, 3.0)); }},
        {"shift_down, 2-3 sigma, >= 10 points each side",
         [](random_source& r, int) { return shift_chart(r, -r.uniform(2.0, 3.0)); }},
        {"cyclic, amplitude 2-3 sigma, period 8-16, 2-4 periods",
         [](random_source& r, int) { return cycle_chart(r, r.uniform(2.0, 3.0)); }},
    };
    std::printf("| Planted pattern | Detected | Wrong type too |\n|---|---|---|\n");
    for (const planted_row& row : rows) {
        const outcome o = run_planted(rng, charts, row.make);
        std::printf("| %s | %.1f%% | %.1f%% |\n", row.what, pct(o.found, o.charts), pct(o.wrong, o.charts));
    }

    // Curves over the magnitude; the directions alternate from chart to chart.
    struct curve {
        const char* what;
        std::vector<double> magnitudes;
        planted_chart (*make)(random_source&, double, int);
        bool signed_;
    };
    const curve curves[] = {
        {"Trend (sigma per point, 30-60 points)", {0.03, 0.05, 0.07, 0.1, 0.15, 0.2}, trend_chart, true},
        {"Shift (sigma)", {0.5, 1.0, 1.5, 2.0, 2.5, 3.0}, shift_chart, true},
        {"Cycle (amplitude in sigma)", {0.5, 1.0, 1.5, 2.0, 2.5, 3.0}, cycle_chart, false},
    };
    for (const curve& cv : curves) {
        std::printf("\n| %s | Detected | Wrong type too |\n|---|---|---|\n", cv.what);
        for (double m : cv.magnitudes) {
            const outcome o = run_planted(rng, charts, [&](random_source& r, int k) {
                const double sign = cv.signed_ && (k % 2) ? -1.0 : 1.0;
                return cv.make(r, sign * m, 100);
            });
            std::printf("| %.2f | %.1f%% | %.1f%% |\n", m, pct(o.found, o.charts), pct(o.wrong, o.charts));
        }
    }
}

int main(int argc, char** argv) {
    std::uint64_t seed = 20260101;
    int charts = 1000;
    double bound_size = 0.0;
    bool sweep_thresholds = false, sweep_overlaps = false, chart_types = false, peers = false;
    std::vector<float> levels;
    std::vector<noise_model> models = {noise_model::gaussian};
    std::string cfg = std::string(QVZ_SOURCE_DIR) + "/data/qvz.cfg";
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--seed") && i + 1 < argc)
            seed = std::strtoull(argv[++i], nullptr, 10);
        else if (!std::strcmp(argv[i], "--charts") && i + 1 < argc)
            charts = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--cfg") && i + 1 < argc)
            cfg = argv[++i];
        else if (!std::strcmp(argv[i], "--noise") && i + 1 < argc) {
            const char* name = argv[++i];
            models.clear();
            for (int m = 0; m < noise_model_count; ++m)
                if (!std::strcmp(name, "all") || !std::strcmp(name, noise_model_name[m]))
                    models.push_back(noise_model(m));
            if (models.empty()) {
                std::fprintf(stderr, "unknown noise model %s\n", name);
                return 2;
            }
        }
        else if (!std::strcmp(argv[i], "--bound") && i + 1 < argc)
            bound_size = std::strtod(argv[++i], nullptr);
        else if (!std::strcmp(argv[i], "--peers"))
            peers = true;
        else if (!std::strcmp(argv[i], "--chart-types"))
            chart_types = true;
        else if (!std::strcmp(argv[i], "--mirror"))
            mirror_charts = true;
        else if (!std::strcmp(argv[i], "--sweep"))
            sweep_thresholds = true;
        else if (!std::strcmp(argv[i], "--sweep-overlaps"))
            sweep_thresholds = sweep_overlaps = true;
        else if (!std::strcmp(argv[i], "--levels") && i + 1 < argc) {
            for (char* p = argv[++i]; *p;) {
                levels.push_back(std::strtof(p, &p));
                if (*p != ',') break;
                ++p;
            }
        }
        else {
            std::fprintf(stderr, "usage: %s [--seed N] [--charts N] [--cfg FILE] [--noise MODEL|all] [--mirror] [--chart-types] [--peers] [--bound SIZE] [--sweep|--sweep-overlaps [--levels a,b,..]]\n", argv[0]);
            return 2;
        }
    }
    if (charts < 1) charts = 1;
    if (read_search_cfg(cfg.c_str()) < 0) {
        std::fprintf(stderr, "cannot read %s\n", cfg.c_str());
        return 1;
    }
    if (bound_size > 0.0) {
        report_bound(seed, charts, bound_size);
        return 0;
    }
    if (peers) {
        report_peers(seed, seed + 2, charts);
        return 0;
    }
    if (chart_types) {
        report_chart_types(seed, charts);
        return 0;
    }
    if (sweep_thresholds) {
        set_chart_noise(models.front());
        sweep(seed, charts, levels, sweep_overlaps);
        return 0;
    }
    std::printf("Thresholds of %s:", cfg.c_str());
    for (int t = 1; t <= 5; ++t) std::printf(" %s %.3g", pattern_type_name[t], pattern_threshold[t]);
    std::printf("; overlaps:");
    for (int t = 1; t <= 5; ++t) std::printf(" %.3g", pattern_overlap[t]);
    std::printf("\nSeed %llu, %d charts per row%s.\n", static_cast<unsigned long long>(seed), charts,
                mirror_charts ? ", every chart negated (the rows name the types as planted before)" : "");
    for (noise_model m : models) {
        set_chart_noise(m);
        std::printf("\n### Noise: %s\n\n", noise_model_name[int(m)]);
        report(seed, charts);
    }
    return 0;
}
