// What a user sees after a long search at the delivered thresholds, on charts the networks
// were not trained on (their own seed):
//   - in-control charts: the patterns of types 1 to 5 reported per chart;
//   - charts with one planted trend, shift or cycle: the share where the planted type is
//     reported over at least half of the planted span, and the share where another of the
//     types 1 to 5 is reported over at least half of it too;
//   - the same shares over a range of magnitudes;
//   - the same for trends over the whole chart, as a worn tool draws them.
//   qvz_evaluate_search [--seed N] [--charts N] [--cfg FILE] [--thresholds a,b,c,d,e]
//                       [--noise MODEL|all] [--mirror] [--symmetry] [--wrong-types]
//                       [--one-direction] [--chart-types] [--peers]
//                       [--bound SIZE [--threshold-noise MODEL] | --trend-bound SLOPE |
//                        --cycle-bound [--threshold-noise MODEL] |
//                        --shift-trend-bound [--trend-weights a,b,..] [--threshold-noise MODEL]]
//                       [--train-charts N]
//                       [--sweep | --sweep-overlaps | --sweep-type T [--levels a,b,..]]
// --noise picks the charts' noise (gaussian, uniform, student5, ar1, rounded; all: every
// table for each in turn). --thresholds replaces the configuration file's thresholds of the
// types 1 to 5.
// --mirror negates every chart. --symmetry instead sets each pair's figures (inc_trend and
// dec_trend, shift_up and shift_down) on the charts beside the same figures on the same
// charts negated, the mirror type's: detection of the clear sizes and false patterns per
// in-control chart; the exit status is 0 when every one of them is within one percentage
// point of its mirror's (false patterns per hundred charts), 1 otherwise.
// --wrong-types adds to the planted-pattern tables the share of charts where each other
// type is reported over at least half of the planted span (a chart may count for several; in
// the rows over a magnitude, where both directions alternate, each type is named as over the
// upward pattern: over a decreasing trend a shift down counts as shift_up).
// --one-direction plants every trend and shift of the rows over a magnitude upward (with
// --mirror, downward), so that each network of a pair is measured on its own.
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
// --bound SIZE instead measures what a score of each shift network's own inputs can do for
// shifts of SIZE sigma, --trend-bound SLOPE the same for each trend network's inputs and
// trends of SLOPE sigma per point: each chart counted by its best window, by a lookup table
// of the likelihood ratio over the network's inputs (learned on N charts with the pattern
// and N in-control charts of seed + 7; N = 3 times --charts unless --train-charts says), by
// the networks' fixed node graphs fitted to those tables, by the delivered networks and by
// plain statistics of the inputs; beside the CUSUM or the slope scan, each at in-control
// alarm shares of 5%, 10%, the search's own share, 20% and 30% (under the first noise model
// --noise names). With --threshold-noise MODEL, --bound instead holds the shift tables (learned
// on the charts of every model --noise names, in turn) at thresholds set on MODEL's
// in-control charts (10%, 20% and 30% of them alarming) and measures, at those same
// thresholds, each noise model's in-control alarms and its detection of shifts of 2 to 3
// sigma and of 2 sigma.
// --cycle-bound instead measures the same for the cycle network's inputs: a lookup table of
// the likelihood ratio over its cells (learned on cycles of 1.5 to 3 sigma and in-control
// charts of every noise model, seed + 7) beside the delivered network, each chart counted
// by its best window, at thresholds where 3%, 5% and 10% of the in-control charts of
// --threshold-noise (ar1 when left out) alarm; clear cycles and cycles of 2 sigma found under
// each model --noise names.
// --shift-trend-bound instead asks whether one threshold of a score of the shift networks'
// own inputs can find clear shifts, keep in-control charts quiet and leave clear trends
// alone: each shift network's lookup table and a finer one over the length, step t and line
// that both networks have (learned on shifts of 2 to 3 sigma against in-control charts of
// every noise model and the windows over at least half of a clear trend of the table's
// direction, those weighing each of --trend-weights in turn, 1 and 4 when left out;
// seed + 7), then the delivered networks, each chart counted by its best window, at
// thresholds where 5%, 10% and 20% of the in-control charts of --threshold-noise (ar1 when
// left out) alarm: under every noise model the in-control charts alarming, clear shifts
// found and clear trends (0.1 to 0.25 sigma per point, 30 to 60 points) with a window above
// the threshold, in the trend's direction, over at least half of the trend.
// --sweep instead shows, per type, the false patterns and the detection at a range of
// thresholds, to choose the thresholds of the delivered configuration file (in brackets: the
// share with another type too); --sweep-overlaps the same over the overlap fractions.
// --sweep-type T varies the threshold of type T alone, under every noise model --noise
// names: its false patterns, all window patterns per in-control chart, its clear patterns
// and those at the lower edge of the clear range (trends of 0.1 sigma per point, shifts and
// cycles of 2 sigma) found, and how often it is reported over the other types' clear ones.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "generators.h"
#include "lookup_tables.h"
#include "training.h"
#include "search/search_config.h"
#include "search/series_search.h"

namespace {

struct outcome {
    int charts = 0, found = 0, wrong = 0, patterns = 0;
    int wrong_as[6] = {};  // charts where that other type is reported over the pattern
    // The same, each type named as over the upward pattern of the pair (over a decreasing
    // trend a shift down counts as shift_up), for rows that mix both directions.
    int wrong_as_upward[6] = {};
};

// With --wrong-types the planted-pattern tables add which other types were reported.
bool show_wrong_types = false;

// With --one-direction the rows over a magnitude plant every trend and shift upward (with
// --mirror, downward), instead of both directions in turn.
bool one_direction = false;

// The wrong-type shares of each other type, as an extra table cell: "shift_up 12.0%, ..."
std::string wrong_types_cell(const outcome& o, int planted, bool upward = false) {
    const int* share = upward ? o.wrong_as_upward : o.wrong_as;
    std::string cell;
    char part[64];
    for (int t = 1; t <= 5; ++t) {
        if (t == planted) continue;
        std::snprintf(part, sizeof part, "%s%s %.1f%%", cell.empty() ? "" : ", ", pattern_type_name[t],
                      o.charts ? 100.0 * share[t] / o.charts : 0.0);
        cell += part;
    }
    return cell;
}

// With --mirror every chart is negated: an increasing trend becomes a decreasing one, a
// shift up one down, so each pair's figures can be compared with its mirror image's.
bool mirror_charts = false;

// The pattern type of a type's mirror image.
constexpr int mirrored_type[6] = {0, 2, 1, 4, 3, 5};

planted_chart negated(planted_chart c) {
    for (float& x : c.x) x = -x;
    c.type = mirrored_type[c.type];
    return c;
}

planted_chart as_drawn(planted_chart c) { return mirror_charts ? negated(std::move(c)) : c; }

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
    bool found = false, wrong = false, wrong_as[6] = {};
    for (int t = 1; t <= 5; ++t) {
        for (int j = 0; j < list.count[t]; ++j) {
            if (overlap(first, last, list.start[t][j], list.end[t][j]) < need) continue;
            if (t == c.type)
                found = true;
            else if (!held(class_list, t, list.start[t][j], list.end[t][j]))
                wrong = wrong_as[t] = true;
        }
    }
    ++o.charts;
    o.found += found;
    o.wrong += wrong;
    const bool downward = c.type == 2 || c.type == 4;
    for (int t = 1; t <= 5; ++t) {
        o.wrong_as[t] += wrong_as[t];
        o.wrong_as_upward[downward ? mirrored_type[t] : t] += wrong_as[t];
    }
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


struct side_by_side {
    int charts = 0, found = 0, localised = 0, wrong = 0, peer_found = 0, peer_localised = 0;
};

// Whether the search reports any window-stage pattern on a chart.
bool window_stage_alarm(const planted_chart& c) {
    pattern_list class_list, list;
    search(c, class_list, true);
    search(c, list);
    return window_stage_patterns(class_list, list) > 0;
}

// A 100-point chart with a shift of `size` sigma (down on odd k) whose shorter side has lo to
// hi points (at most 50), on either side at random; `at` is the first point of the new
// level, the planted span the 10 points before it and the 10 from it.
planted_chart step_chart(random_source& rng, double size, int lo, int hi, int k, int& at) {
    const int side = rng.integer(lo, std::min(hi, 50));
    at = rng.uniform() < 0.5 ? side : 100 - side;
    const double d = k % 2 ? -size : size;
    planted_chart c = in_control_chart(rng);
    for (int t = at; t < 100; ++t) c.x[t] += float(d);
    c.type = d > 0 ? 3 : 4;
    c.first = std::max(0, at - 10), c.last = std::min(99, at + 9);
    return c;
}

// A 100-point chart with a trend of `slope` sigma per point (down on odd k) over lo to hi
// points starting anywhere, the level staying where the trend ends; `middle` is the trend's
// middle point.
planted_chart ramp_chart(random_source& rng, double slope, int lo, int hi, int k, int& middle) {
    const int len = rng.integer(lo, hi);
    const int from = rng.integer(0, 100 - len);
    const double d = k % 2 ? -slope : slope;
    planted_chart c = in_control_chart(rng);
    for (int t = 0; t < 100; ++t) c.x[t] += float(d * std::clamp(t - from, 0, len - 1));
    c.type = d > 0 ? 1 : 2;
    c.first = from, c.last = from + len - 1;
    middle = from + (len - 1) / 2;
    return c;
}

// Whether a reported span (0-based, inclusive) covers a point within 5 points.
bool covers(int first, int last, int point) { return first - 5 <= point && point <= last + 5; }

void report_peers(std::uint64_t seed, std::uint64_t calibration_seed, int charts) {
    pattern_list class_list, list;
    // The search's share of in-control charts with any window-stage pattern.
    random_source rng(seed);
    int with_any = 0;
    for (int k = 0; k < charts; ++k) with_any += window_stage_alarm(in_control_chart(rng));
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
                int at = 0;
                const planted_chart c = step_chart(rng, size, b.lo, b.hi, k, at);
                search(c, class_list, true);
                search(c, list);
                judge(c, class_list, list, judged);
                bool localised = false;
                for (int j = 0; j < list.count[c.type]; ++j)
                    localised = localised || covers(list.start[c.type][j] - 1, list.end[c.type][j] - 1, at);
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
                int middle = 0;
                const planted_chart c = ramp_chart(rng, slope, b.lo, b.hi, k, middle);
                search(c, class_list, true);
                search(c, list);
                judge(c, class_list, list, judged);
                bool localised = false;
                for (int j = 0; j < list.count[c.type]; ++j)
                    localised = localised || covers(list.start[c.type][j] - 1, list.end[c.type][j] - 1, middle);
                o.localised += localised;
                const slope_scan_result r = slope_scan(c.x);
                o.peer_found += r.peak > t_level;
                o.peer_localised += r.peak > t_level && covers(r.first, r.last, middle);
            }
            std::printf("| %.2f | %s | %.1f%% | %.1f%% | %.1f%% | %.1f%% | %.1f%% |\n", slope, b.name,
                        pct(judged.found, charts), pct(o.localised, charts), pct(judged.wrong, charts),
                        pct(o.peer_found, charts), pct(o.peer_localised, charts));
            std::fflush(stdout);
        }
    }
}


// ---- what the best function of a network's own inputs can do ------------------------------


// A score of a window seen in the score's orientation, used for a pattern and its mirror
// image; with orientation 0, a pair of scores, `of` for rising patterns and `falling` for
// falling ones, each of the window as it is.
struct window_score {
    std::string name;
    double orientation;
    std::function<double(const window_feature_record&)> of, falling = nullptr;
    double operator()(const window_feature_record& f, const window_feature_record& m, double direction) const {
        if (orientation == 0.0) return direction > 0.0 ? of(f) : falling(f);
        return of(direction == orientation ? f : m);
    }
};

enum class bound_kind { shift, trend };

// A chart of the bound: a shift of `size` sigma or a trend of `size` sigma per point, down on
// odd k; `target` is the change point or the trend's middle.
planted_chart bound_chart(random_source& rng, bound_kind kind, double size, int lo, int hi, int k, int& target) {
    return kind == bound_kind::shift ? step_chart(rng, size, lo, hi, k, target)
                                     : ramp_chart(rng, size, lo, hi, k, target);
}

// The windows that train a table as over the pattern: for a shift, those holding the change
// with at least 3 points each side; for a trend, those with at least half of their points
// on the trend and at least half of the trend's points.
bool over_pattern(bound_kind kind, const planted_chart& c, int target, int len, int b) {
    if (kind == bound_kind::shift) return b + 3 <= target && target <= b + len - 3;
    const int common = overlap(b, b + len - 1, c.first, c.last);
    return 2 * common >= len && 2 * common >= c.last - c.first + 1;
}

double direction_of(const planted_chart& c) { return c.type == 1 || c.type == 3 ? 1.0 : -1.0; }

// The fixed node graph of each grid's network fitted to the grid's table (see report_bound).
std::vector<network_coefficients> fit_graphs_to_tables(bound_kind kind, std::uint64_t seed, int train_charts,
                                                       double size, const std::vector<input_grid>& grids,
                                                       const std::vector<ratio_table>& tables) {
    struct kept {
        window_feature_record f;
        double score, weight;
    };
    std::vector<std::vector<kept>> windows_of_grid(grids.size());
    std::vector<std::vector<double>> in_control_best(grids.size());
    auto windows = std::make_unique<window_tables>();
    random_source again(seed + 7);  // the training charts again, from the first
    const int charts = std::min(train_charts, 1000);
    std::uint64_t counter = 0;
    auto keep = [&](const window_feature_record& f, std::size_t g, double& best) {
        const double v = tables[g].score(grids[g].cell(f));
        best = std::max(best, v);
        if (v > 0.0)
            windows_of_grid[g].push_back({f, v, 1.0});
        else if (++counter % 8 == 0)
            windows_of_grid[g].push_back({f, v, 8.0});
    };
    for (int k = 0; k < charts; ++k) {
        int target = 0;
        const planted_chart c = bound_chart(again, kind, size, 10, kind == bound_kind::shift ? 50 : 100, k, target);
        const planted_chart q = in_control_chart(again);
        for (const planted_chart* chart : {&c, &q}) {
            std::vector<double> best(grids.size(), -1e300);
            each_window(chart->x, *windows, [&](int, int, const window_feature_record& f) {
                const window_feature_record m = mirrored(f);
                for (std::size_t g = 0; g < grids.size(); ++g) keep(f, g, best[g]), keep(m, g, best[g]);
            });
            if (chart == &q)
                for (std::size_t g = 0; g < grids.size(); ++g) in_control_best[g].push_back(best[g]);
        }
    }
    std::vector<network_coefficients> fitted;
    for (std::size_t g = 0; g < grids.size(); ++g) {
        const double level = level_for_share(in_control_best[g], 0.1);
        std::vector<training_sample> data;
        data.reserve(windows_of_grid[g].size());
        for (const kept& w : windows_of_grid[g]) {
            training_sample t{};
            t.f = w.f;
            t.label[grids[g].slot] = float(std::tanh((w.score - level) / 2.0));
            t.pattern = grids[g].slot;
            t.weight = float(w.weight);
            data.push_back(t);
        }
        training_config config;
        fitted.push_back(train_one(data, grids[g].slot, config));
    }
    return fitted;
}

// The grids of the pair of networks the bound is about: the shift networks or the trend ones.
std::vector<input_grid> bound_grids(bound_kind kind) {
    return kind == bound_kind::shift ? shift_grids() : trend_grids();
}

// The grids' likelihood-ratio tables, learned on `train_charts` charts with the pattern of
// `size` and as many in-control charts of seed + 7; with several noise models, the charts
// take them in turn (the chart noise is left at the last one).
std::vector<ratio_table> learn_tables(bound_kind kind, std::uint64_t seed, int train_charts, double size,
                                      const std::vector<input_grid>& grids, const std::vector<noise_model>& models) {
    const int train_hi = kind == bound_kind::shift ? 50 : 100;
    std::vector<ratio_table> tables;
    for (const input_grid& g : grids) tables.emplace_back(g.cells);
    auto windows = std::make_unique<window_tables>();
    random_source train(seed + 7);
    for (int k = 0; k < train_charts; ++k) {
        set_chart_noise(models[std::size_t(k) % models.size()]);
        int target = 0;
        const planted_chart c = bound_chart(train, kind, size, 10, train_hi, k, target);
        const double d = direction_of(c);
        each_window(c.x, *windows, [&](int len, int b, const window_feature_record& f) {
            if (!over_pattern(kind, c, target, len, b)) return;
            const window_feature_record m = mirrored(f);
            for (std::size_t g = 0; g < grids.size(); ++g)
                tables[g].pos[grids[g].cell(d == grids[g].orientation ? f : m)] += 1.0;
        });
        each_window(in_control_chart(train).x, *windows, [&](int, int, const window_feature_record& f) {
            const window_feature_record m = mirrored(f);
            for (std::size_t g = 0; g < grids.size(); ++g) {
                tables[g].neg[grids[g].cell(f)] += 1.0;
                tables[g].neg[grids[g].cell(m)] += 1.0;
            }
        });
    }
    for (ratio_table& t : tables) t.finish();
    return tables;
}

// The best value of each score over the windows of a chart: in either direction (0) or in
// the given one; over every window (`any`) and over those covering the target within 5
// points (`near`, none when the target is negative).
void best_windows(const std::vector<window_score>& scores, const planted_chart& c, double direction, int target,
                  window_tables& windows, std::vector<double>& any, std::vector<double>& near) {
    any.assign(scores.size(), -1e300);
    near.assign(scores.size(), -1e300);
    each_window(c.x, windows, [&](int len, int b, const window_feature_record& f) {
        const window_feature_record m = mirrored(f);
        const bool close = target >= 0 && covers(b, b + len - 1, target);
        for (std::size_t s = 0; s < scores.size(); ++s)
            for (double d : {1.0, -1.0}) {
                if (direction != 0.0 && d != direction) continue;
                const double v = scores[s](f, m, d);
                any[s] = std::max(any[s], v);
                if (close) near[s] = std::max(near[s], v);
            }
    });
}

// The best value of each score over the windows of a planted chart that cover at least half
// of the planted span, in the planted direction: the chart's pattern is seen by that score
// when it is above the score's threshold.
void best_over_span(const std::vector<window_score>& scores, const planted_chart& c, window_tables& windows,
                    std::vector<double>& best) {
    const double direction = direction_of(c);
    const int need = (c.last - c.first + 2) / 2;
    best.assign(scores.size(), -1e300);
    each_window(c.x, windows, [&](int len, int b, const window_feature_record& f) {
        if (overlap(c.first, c.last, b, b + len - 1) < need) return;
        const window_feature_record m = mirrored(f);
        for (std::size_t s = 0; s < scores.size(); ++s) best[s] = std::max(best[s], scores[s](f, m, direction));
    });
}

// A grid's lookup table as a score, the plain statistic ordering the windows of one cell.
std::function<double(const window_feature_record&)> lookup_score(const input_grid& grid, const ratio_table& table) {
    return [&grid, &table](const window_feature_record& f) {
        return table.score(grid.cell(f)) + 1e-6 * grid.within_cell(f);
    };
}

// A network's output before clipping, less `less`. The two networks of a pair have scales of
// their own (each its own threshold in qvz.cfg), so a pair judged at one threshold is judged
// by each network's distance from its own threshold.
std::function<double(const window_feature_record&)> unclipped_output(int slot, const network_coefficients& c,
                                                                     double less = 0.0) {
    return [slot, &c, less](const window_feature_record& f) {
        return unclipped_network_output(network_shapes[slot], c, f) - less;
    };
}

// The delivered networks: the pair, each for its own direction and measured from its own
// threshold, then each network alone, used both ways.
void add_delivered_scores(std::vector<window_score>& scores, const input_grid& up, const input_grid& down) {
    scores.push_back({"delivered networks, each for its own direction", 0.0,
                      unclipped_output(up.slot, trained_networks[up.slot], pattern_threshold[up.slot + 1]),
                      unclipped_output(down.slot, trained_networks[down.slot], pattern_threshold[down.slot + 1])});
    for (const input_grid* g : {&up, &down})
        scores.push_back({std::string("delivered ") + g->network + " network, both ways", g->orientation,
                          unclipped_output(g->slot, trained_networks[g->slot])});
}

// Chart-level detection of shifts or trends of `size` by the best window of each score of a
// network's own inputs: lookup tables of the likelihood ratio over each network's inputs
// (learned on charts of seed + 7) and plain statistics of them, each used for a pattern and
// its mirror image; each threshold set on the reporting seed's in-control charts (the best
// window either way) so that 5%, 10%, the search's own share (measured on the same charts)
// and 30% of them alarm; beside the peer (CUSUM or slope scan) at the same shares, its
// thresholds set on seed + 2.
void report_bound(std::uint64_t seed, int charts, int train_charts, double size, bound_kind kind, noise_model noise) {
    const bool shifts = kind == bound_kind::shift;
    const std::vector<input_grid> grids = bound_grids(kind);
    const std::vector<ratio_table> tables = learn_tables(kind, seed, train_charts, size, grids, {noise});
    auto windows = std::make_unique<window_tables>();

    std::vector<window_score> scores;
    auto table_score = [&](std::size_t g) { return lookup_score(grids[g], tables[g]); };
    for (std::size_t g = 0; g < grids.size(); ++g)
        scores.push_back({std::string(grids[g].network) + " inputs: lookup table, both ways", grids[g].orientation,
                          table_score(g)});
    // The pair as the search has it: each network's table for its own direction.
    scores.push_back({std::string("both tables, each for its own direction"), 0.0, table_score(0), table_score(1)});
    // What coefficients of the fixed node graphs make of the tables: each network fitted by
    // least squares, node by node as the training tool fits, to its table's score squashed
    // around the table's level at 10% of in-control charts (tanh of the distance in units of
    // 2), on the windows of the first charts of the training seed (every window whose score
    // is above 0, one in eight of the others with eight times the weight).
    const std::vector<network_coefficients> fitted = fit_graphs_to_tables(kind, seed, train_charts, size, grids, tables);
    scores.push_back({std::string("fixed graphs fitted to the tables, each for its own direction"), 0.0,
                      unclipped_output(grids[0].slot, fitted[0]), unclipped_output(grids[1].slot, fitted[1])});
    add_delivered_scores(scores, grids[0], grids[1]);
    if (shifts) {
        scores.push_back({"centred step t", 1.0, step_t});
    } else {
        scores.push_back({"inc_trend inputs: -f2 (line correlation)", 1.0,
                          [](const window_feature_record& f) { return -double(f[2]); }});
        scores.push_back({"dec_trend inputs: slope t, 10-60 points", -1.0, [](const window_feature_record& f) {
                              const double len = length_from_line(f);
                              return len > 0.0 && len < 60.5 ? -slope_t(f) : -1e300;
                          }});
    }

    // The best window of a chart per score: in either direction (in-control), or in the
    // planted direction, over every window and over those covering the target.
    auto best = [&](const planted_chart& c, double direction, int target, std::vector<double>& any,
                    std::vector<double>& near) { best_windows(scores, c, direction, target, *windows, any, near); };
    random_source rng(seed);
    std::vector<std::vector<double>> in_best(scores.size());
    int with_any = 0;
    for (int k = 0; k < charts; ++k) {
        const planted_chart c = in_control_chart(rng);
        with_any += window_stage_alarm(c);
        std::vector<double> any, near;
        best(c, 0.0, -1, any, near);
        for (std::size_t s = 0; s < scores.size(); ++s) in_best[s].push_back(any[s]);
    }
    const double matched = double(with_any) / charts;
    const double shares[] = {0.05, 0.1, matched, 0.2, 0.3};
    constexpr int share_count = 5;
    std::vector<std::vector<double>> levels(scores.size());
    for (std::size_t s = 0; s < scores.size(); ++s)
        for (double share : shares) levels[s].push_back(level_for_share(in_best[s], share));
    random_source calibration(seed + 2);
    std::vector<double> peer_peaks;
    for (int k = 0; k < charts; ++k) {
        const planted_chart c = in_control_chart(calibration);
        peer_peaks.push_back(shifts ? cusum(c.x, 1e300).peak : slope_scan(c.x).peak);
    }
    std::vector<double> peer_levels;
    for (double share : shares) peer_levels.push_back(level_for_share(peer_peaks, share));

    std::printf("%s of %.2f sigma%s; %d charts per row (seed %llu), each counted by its best window of ten or "
                "more points per score, in the planted direction; tables learned on %d charts with the pattern and %d "
                "in-control charts of seed %llu; thresholds set on %d in-control charts of the reporting seed, on "
                "which the search reports a window-stage pattern on %.1f%%; the %s's on seed %llu.\n\n",
                shifts ? "Shift" : "Trend", size, shifts ? "" : " per point", charts,
                static_cast<unsigned long long>(seed), train_charts, train_charts,
                static_cast<unsigned long long>(seed + 7), charts,
                100.0 * matched, shifts ? "CUSUM" : "slope scan", static_cast<unsigned long long>(seed + 2));
    std::printf("| %s | Score | detected at 5%% / 10%% / %.1f%% / 20%% / 30%% in-control charts alarming | localised at the "
                "same shares |\n|---|---|---|---|\n",
                shifts ? "Shorter side" : "Length", 100.0 * matched);
    struct bucket {
        const char* name;
        int lo, hi;
    };
    const int longest = shifts ? 50 : 100;
    for (const bucket& bk : {bucket{"10-19", 10, 19}, bucket{"20-39", 20, 39}, bucket{"40+", 40, longest}}) {
        const std::size_t rows = scores.size() + 1;  // the scores, then the peer
        std::vector<std::vector<int>> found(rows, std::vector<int>(share_count)),
            localised(rows, std::vector<int>(share_count));
        for (int k = 0; k < charts; ++k) {
            int target = 0;
            const planted_chart c = bound_chart(rng, kind, size, bk.lo, bk.hi, k, target);
            std::vector<double> any, near;
            best(c, direction_of(c), target, any, near);
            for (std::size_t s = 0; s < scores.size(); ++s)
                for (int i = 0; i < share_count; ++i) {
                    found[s][i] += any[s] > levels[s][i];
                    localised[s][i] += near[s] > levels[s][i];
                }
            const slope_scan_result scan = shifts ? slope_scan_result{} : slope_scan(c.x);
            for (int i = 0; i < share_count; ++i) {
                if (shifts) {
                    const cusum_result r = cusum(c.x, peer_levels[i]);
                    found[rows - 1][i] += r.alarm >= 0;
                    localised[rows - 1][i] += r.alarm >= 0 && std::abs(r.change - target) <= 5;
                } else {
                    found[rows - 1][i] += scan.peak > peer_levels[i];
                    localised[rows - 1][i] += scan.peak > peer_levels[i] && covers(scan.first, scan.last, target);
                }
            }
        }
        for (std::size_t s = 0; s < rows; ++s) {
            const std::string name = s < scores.size() ? scores[s].name : shifts ? "CUSUM" : "slope scan";
            std::printf("| %s | %s |", bk.name, name.c_str());
            for (int i = 0; i < share_count; ++i) std::printf("%s%.1f%%", i ? " / " : " ", pct(found[s][i], charts));
            std::printf(" |");
            for (int i = 0; i < share_count; ++i) std::printf("%s%.1f%%", i ? " / " : " ", pct(localised[s][i], charts));
            std::printf(" |\n");
        }
        std::fflush(stdout);
    }
}

// The shift bound across noise models: the shift networks' tables (learned on shifts of
// `size` under the models of `table_models`, in turn), the delivered networks and the centred
// step t, each chart counted by its best window, with each threshold set so that 10%, 20% or
// 30% of the in-control charts of `threshold_model` alarm (the reporting seed's charts);
// beside the CUSUM at the same shares of the same charts. Then, under every noise model at
// those same thresholds: the share of in-control charts alarming (an alarm is at least one
// window pattern, so the false patterns per chart are at least that share), and the detection
// of clear shifts (2 to 3 sigma, at least 10 points each side) and of shifts of 2 sigma, each
// judged as the search is (a window above the threshold in the planted direction over at
// least half of the planted span; the CUSUM: an alarm from the change point on).
void report_cross_noise_bound(std::uint64_t seed, int charts, int train_charts, double size,
                              const std::vector<noise_model>& table_models, noise_model threshold_model) {
    const std::vector<input_grid> grids = bound_grids(bound_kind::shift);
    const std::vector<ratio_table> tables =
        learn_tables(bound_kind::shift, seed, train_charts, size, grids, table_models);
    auto windows = std::make_unique<window_tables>();
    auto table_score = [&](std::size_t g) { return lookup_score(grids[g], tables[g]); };
    std::vector<window_score> scores = {
        {"shift_up inputs: lookup table, both ways", 1.0, table_score(0)},
        {"shift_down inputs: lookup table, both ways", -1.0, table_score(1)},
        {"both tables, each for its own direction", 0.0, table_score(0), table_score(1)},
    };
    add_delivered_scores(scores, grids[0], grids[1]);
    scores.push_back({"centred step t", 1.0, step_t});
    const std::size_t rows = scores.size() + 1;  // the scores, then the CUSUM
    const double shares[] = {0.1, 0.2, 0.3};
    constexpr int share_count = 3;

    // The thresholds, on the in-control charts of the threshold's noise model.
    set_chart_noise(threshold_model);
    std::vector<std::vector<double>> in_best(rows);
    {
        random_source rng(seed);
        std::vector<double> any, near;
        for (int k = 0; k < charts; ++k) {
            const planted_chart c = in_control_chart(rng);
            best_windows(scores, c, 0.0, -1, *windows, any, near);
            for (std::size_t s = 0; s < scores.size(); ++s) in_best[s].push_back(any[s]);
            in_best[rows - 1].push_back(cusum(c.x, 1e300).peak);
        }
    }
    std::vector<std::vector<double>> levels(rows);
    for (std::size_t s = 0; s < rows; ++s)
        for (double share : shares) levels[s].push_back(level_for_share(in_best[s], share));

    std::string learned;
    for (noise_model m : table_models) learned += std::string(learned.empty() ? "" : ", ") + noise_model_name[int(m)];
    std::printf("Shift tables learned on shifts of %.2f sigma (%d charts with the shift and %d in-control charts of "
                "seed %llu; noise: %s); every threshold set so that 10%% / 20%% / 30%% of %d in-control %s charts "
                "(seed %llu) alarm; each chart counted by its best window of ten or more points. Detected: a window "
                "above the threshold in the planted direction over at least half of the planted span (the CUSUM: an "
                "alarm from the change on); %d charts per cell, the same seed.\n\n",
                size, train_charts, train_charts, static_cast<unsigned long long>(seed + 7), learned.c_str(), charts,
                noise_model_name[int(threshold_model)], static_cast<unsigned long long>(seed), charts);
    std::printf("| Noise | Score | in-control charts alarming | shifts 2-3 sigma detected | shifts of 2 sigma detected "
                "|\n|---|---|---|---|---|\n");
    auto print_shares = [&](const std::vector<int>& counts) {
        for (int i = 0; i < share_count; ++i) std::printf("%s%.1f%%", i ? " / " : " ", pct(counts[i], charts));
        std::printf(" |");
    };
    for (int model = 0; model < noise_model_count; ++model) {
        set_chart_noise(noise_model(model));
        random_source rng(seed);
        std::vector<std::vector<int>> alarmed(rows, std::vector<int>(share_count));
        std::vector<double> any, near;
        for (int k = 0; k < charts; ++k) {
            const planted_chart c = in_control_chart(rng);
            best_windows(scores, c, 0.0, -1, *windows, any, near);
            const double peak = cusum(c.x, 1e300).peak;
            for (int i = 0; i < share_count; ++i) {
                for (std::size_t s = 0; s < scores.size(); ++s) alarmed[s][i] += any[s] > levels[s][i];
                alarmed[rows - 1][i] += peak > levels[rows - 1][i];
            }
        }
        // Detection of one set of shift charts, the direction alternating from chart to chart.
        auto detected = [&](double lo, double hi) {
            std::vector<std::vector<int>> found(rows, std::vector<int>(share_count));
            for (int k = 0; k < charts; ++k) {
                const double magnitude = lo == hi ? lo : rng.uniform(lo, hi);
                const planted_chart c = shift_chart(rng, k % 2 ? -magnitude : magnitude);
                std::vector<double> best;
                best_over_span(scores, c, *windows, best);
                const int change = c.first + 10;
                for (int i = 0; i < share_count; ++i) {
                    for (std::size_t s = 0; s < scores.size(); ++s) found[s][i] += best[s] > levels[s][i];
                    const cusum_result r = cusum(c.x, levels[rows - 1][i]);
                    found[rows - 1][i] += r.alarm >= change;
                }
            }
            return found;
        };
        const auto clear = detected(2.0, 3.0);
        const auto two = detected(2.0, 2.0);
        for (std::size_t s = 0; s < rows; ++s) {
            std::printf("| %s | %s |", noise_model_name[model], s < scores.size() ? scores[s].name.c_str() : "CUSUM");
            print_shares(alarmed[s]);
            print_shares(clear[s]);
            print_shares(two[s]);
            std::printf("\n");
        }
        std::fflush(stdout);
    }
}
// Whether one threshold of any score of the shift networks' own inputs can find the clear
// shifts under every noise model, keep the in-control charts of `threshold_model` quiet and
// leave the clear trends of the same direction alone. Each shift network's lookup table is
// learned on train_charts charts of each kind of seed + 7, the noise models in turn, the
// direction alternating: over the pattern, the windows over a shift of 2 to 3 sigma that hold
// the change with at least 3 points each side; against it, every window of an in-control
// chart (and its mirror image) and, with each weight of `trend_weights`, the windows over at
// least half of a trend of 0.1 to 0.25 sigma per point (30 to 60 points) in the table's
// direction. Each chart counts by its best window of ten or more points; the thresholds are
// set so that 5%, 10% and 20% of the reporting seed's in-control charts of threshold_model
// alarm, and at them, under every noise model, the in-control charts alarming, the clear
// shifts found (a window above the threshold in the planted direction over at least half of
// the planted span) and the clear trends reported as a shift of their direction (the same,
// over the trend) are counted.
void report_shift_trend_bound(std::uint64_t seed, int charts, int train_charts,
                              const std::vector<double>& trend_weights, noise_model threshold_model) {
    // The two networks' grids, then the finer grid of the inputs they share.
    std::vector<input_grid> grids = bound_grids(bound_kind::shift);
    grids.push_back(shift_step_line_grid());
    // Per grid the window counts of each cell: over shifts, in-control, over trends.
    struct cell_counts {
        std::vector<double> shift, in_control, trend;
    };
    std::vector<cell_counts> seen;
    for (const input_grid& g : grids)
        seen.push_back({std::vector<double>(g.cells), std::vector<double>(g.cells), std::vector<double>(g.cells)});
    auto windows = std::make_unique<window_tables>();
    random_source train(seed + 7);
    for (int k = 0; k < train_charts; ++k) {
        set_chart_noise(noise_model(k % noise_model_count));
        const double direction = k % 2 ? -1.0 : 1.0;
        const planted_chart s = shift_chart(train, direction * train.uniform(2.0, 3.0));
        const int change = s.first + 10;
        each_window(s.x, *windows, [&](int len, int b, const window_feature_record& f) {
            if (!over_pattern(bound_kind::shift, s, change, len, b)) return;
            const window_feature_record m = mirrored(f);
            for (std::size_t g = 0; g < grids.size(); ++g)
                seen[g].shift[std::size_t(grids[g].cell(direction == grids[g].orientation ? f : m))] += 1.0;
        });
        each_window(in_control_chart(train).x, *windows, [&](int, int, const window_feature_record& f) {
            const window_feature_record m = mirrored(f);
            for (std::size_t g = 0; g < grids.size(); ++g) {
                seen[g].in_control[std::size_t(grids[g].cell(f))] += 1.0;
                seen[g].in_control[std::size_t(grids[g].cell(m))] += 1.0;
            }
        });
        const planted_chart t = trend_chart(train, direction * train.uniform(0.1, 0.25));
        const int need = (t.last - t.first + 2) / 2;
        each_window(t.x, *windows, [&](int len, int b, const window_feature_record& f) {
            if (overlap(t.first, t.last, b, b + len - 1) < need) return;
            const window_feature_record m = mirrored(f);
            for (std::size_t g = 0; g < grids.size(); ++g)
                seen[g].trend[std::size_t(grids[g].cell(direction == grids[g].orientation ? f : m))] += 1.0;
        });
    }

    // Per weight the tables, then their scores: the pair, each table both ways.
    std::vector<ratio_table> tables;
    tables.reserve(trend_weights.size() * grids.size());
    for (double w : trend_weights)
        for (std::size_t g = 0; g < grids.size(); ++g) {
            ratio_table& table = tables.emplace_back(grids[g].cells);
            table.pos = seen[g].shift;
            for (std::size_t i = 0; i < table.neg.size(); ++i)
                table.neg[i] = seen[g].in_control[i] + w * seen[g].trend[i];
            table.finish();
        }
    std::vector<window_score> scores;
    std::vector<double> weight_of;
    for (std::size_t i = 0; i < trend_weights.size(); ++i) {
        const ratio_table& up = tables[i * grids.size()];
        const ratio_table& down = tables[i * grids.size() + 1];
        const ratio_table& fine = tables[i * grids.size() + 2];
        scores.push_back({"both tables, each for its own direction", 0.0, lookup_score(grids[0], up),
                          lookup_score(grids[1], down)});
        scores.push_back({"shift_up table, both ways", grids[0].orientation, lookup_score(grids[0], up)});
        scores.push_back({"shift_down table, both ways", grids[1].orientation, lookup_score(grids[1], down)});
        scores.push_back({"finer table of the length, step t and line, both ways", grids[2].orientation,
                          lookup_score(grids[2], fine)});
        weight_of.insert(weight_of.end(), 4, trend_weights[i]);
    }
    // The delivered networks beside them (no trend weight: "-").
    add_delivered_scores(scores, grids[0], grids[1]);
    weight_of.resize(scores.size(), -1.0);
    const double shares[] = {0.05, 0.1, 0.2};
    constexpr int share_count = 3;

    // The thresholds, on the in-control charts of the threshold's noise model.
    set_chart_noise(threshold_model);
    std::vector<std::vector<double>> levels(scores.size());
    {
        random_source rng(seed);
        std::vector<std::vector<double>> in_best(scores.size());
        std::vector<double> any, near;
        for (int k = 0; k < charts; ++k) {
            best_windows(scores, in_control_chart(rng), 0.0, -1, *windows, any, near);
            for (std::size_t s = 0; s < scores.size(); ++s) in_best[s].push_back(any[s]);
        }
        for (std::size_t s = 0; s < scores.size(); ++s)
            for (double share : shares) levels[s].push_back(level_for_share(in_best[s], share));
    }

    std::printf("Shift tables learned on %d charts with a shift of 2-3 sigma, %d in-control charts and %d charts with "
                "a trend of 0.1-0.25 sigma per point of seed %llu (every noise model in turn), the windows over at "
                "least half of a trend of the table's direction weighing as given against it; every threshold set so "
                "that 5%% / 10%% / 20%% of %d in-control %s charts (seed %llu) alarm; each chart counted by its best "
                "window of ten or more points. Detected: a window above the threshold in the planted direction over "
                "at least half of the planted span; %d charts per cell, the same seed.\n\n",
                train_charts, train_charts, train_charts, static_cast<unsigned long long>(seed + 7), charts,
                noise_model_name[int(threshold_model)], static_cast<unsigned long long>(seed), charts);
    std::printf("| Trend weight | Noise | Score | in-control charts alarming | shifts 2-3 sigma detected | trends "
                "0.1-0.25 sigma/point reported as a shift |\n|---|---|---|---|---|---|\n");
    std::vector<std::vector<std::string>> lines(scores.size());
    for (int model = 0; model < noise_model_count; ++model) {
        set_chart_noise(noise_model(model));
        random_source rng(seed);
        std::vector<std::vector<int>> alarmed(scores.size(), std::vector<int>(share_count));
        std::vector<double> any, near;
        for (int k = 0; k < charts; ++k) {
            best_windows(scores, in_control_chart(rng), 0.0, -1, *windows, any, near);
            for (std::size_t s = 0; s < scores.size(); ++s)
                for (int i = 0; i < share_count; ++i) alarmed[s][i] += any[s] > levels[s][i];
        }
        // One set of planted charts, the direction alternating from chart to chart.
        auto seen_over = [&](auto make) {
            std::vector<std::vector<int>> found(scores.size(), std::vector<int>(share_count));
            std::vector<double> best;
            for (int k = 0; k < charts; ++k) {
                best_over_span(scores, make(k % 2 ? -1.0 : 1.0), *windows, best);
                for (std::size_t s = 0; s < scores.size(); ++s)
                    for (int i = 0; i < share_count; ++i) found[s][i] += best[s] > levels[s][i];
            }
            return found;
        };
        const auto shifts = seen_over([&](double d) { return shift_chart(rng, d * rng.uniform(2.0, 3.0)); });
        const auto trends = seen_over([&](double d) { return trend_chart(rng, d * rng.uniform(0.1, 0.25)); });
        for (std::size_t s = 0; s < scores.size(); ++s) {
            std::string line;
            char part[256];
            char weight[32] = "-";
            if (weight_of[s] >= 0.0) std::snprintf(weight, sizeof weight, "%g", weight_of[s]);
            std::snprintf(part, sizeof part, "| %s | %s | %s |", weight, noise_model_name[model], scores[s].name.c_str());
            line += part;
            for (const std::vector<int>* counts : {&std::as_const(alarmed[s]), &shifts[s], &trends[s]}) {
                for (int i = 0; i < share_count; ++i) {
                    std::snprintf(part, sizeof part, "%s%.1f%%", i ? " / " : " ", pct((*counts)[std::size_t(i)], charts));
                    line += part;
                }
                line += " |";
            }
            lines[s].push_back(line);
        }
    }
    // By weight and score, then noise model.
    for (const auto& rows : lines)
        for (const std::string& line : rows) std::printf("%s\n", line.c_str());
    std::fflush(stdout);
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

// The cycle network's inputs: f2, f5, f17, f4, f18, f19, f16, f15. The flags are edges of
// the f16 and f2 cells or the length of ten or more points (every window here); the cells
// hold the sum of squared autocorrelations times the length (f15), the share of significant
// lags (f16), the share of rising pairs (f5) and the line (f2, either sign alike).
constexpr int cycle_cells = 40 * 20 * 8 * 7;
int cycle_cell(const window_feature_record& f) {
    return ((bin(f[15], 0.0, 200.0, 40) * 20 + bin(f[16], 0.0, 1.0001, 20)) * 8 + bin(f[5], 0.3, 0.7, 8)) * 7 +
           bin(std::fabs(f[2]), 0.0, 1.75, 7);
}

// What a score of the cycle network's own inputs can do: a lookup table of the likelihood
// ratio of a window over a planted cycle (of amplitude 1.5 to 3 sigma; at least half of the
// window on the cycle and half of the cycle in the window) against an in-control window,
// learned on train_charts charts of each kind of seed + 7 taking every noise model in turn,
// beside the delivered network. Each chart counts by its best window of ten or more points
// (for a planted cycle, among those over at least half of it); the thresholds are set so
// that 3%, 5% and 10% of the in-control charts of threshold_noise alarm, and every noise
// model's in-control alarms, clear cycles (2 to 3 sigma) and cycles of 2 sigma found are
// measured at them.
void report_cycle_bound(std::uint64_t seed, int charts, int train_charts, const std::vector<noise_model>& models,
                        noise_model threshold_noise) {
    ratio_table table(cycle_cells);
    auto windows = std::make_unique<window_tables>();
    random_source train(seed + 7);
    for (int k = 0; k < train_charts; ++k) {
        set_chart_noise(noise_model(k % noise_model_count));
        const planted_chart c = cycle_chart(train, train.uniform(1.5, 3.0));
        each_window(c.x, *windows, [&](int len, int b, const window_feature_record& f) {
            const int common = overlap(b, b + len - 1, c.first, c.last);
            if (2 * common >= len && 2 * common >= c.last - c.first + 1) table.pos[cycle_cell(f)] += 1.0;
        });
        each_window(in_control_chart(train).x, *windows,
                    [&](int, int, const window_feature_record& f) { table.neg[cycle_cell(f)] += 1.0; });
    }
    table.finish();
    const std::function<double(const window_feature_record&)> scores[2] = {
        [&](const window_feature_record& f) { return table.score(cycle_cell(f)) + 1e-4 * f[15]; },
        unclipped_output(4, trained_networks[4]),  // before clipping, so that the best windows keep apart
    };
    const char* const score_name[2] = {"likelihood-ratio table", "delivered network"};
    // Per model: the best window of each in-control chart, of each clear cycle and of each
    // cycle of 2 sigma, per score.
    struct best_of_model {
        std::vector<double> in_control[2], clear[2], edge[2];
    };
    std::vector<noise_model> all = models;
    if (std::find(all.begin(), all.end(), threshold_noise) == all.end()) all.push_back(threshold_noise);
    std::vector<best_of_model> best(all.size());
    for (std::size_t m = 0; m < all.size(); ++m) {
        set_chart_noise(all[m]);
        random_source rng(seed);
        auto best_window = [&](const planted_chart& c, std::vector<double>* out) {
            double top[2] = {-1e300, -1e300};
            const int need = (c.last - c.first + 2) / 2;
            each_window(c.x, *windows, [&](int len, int b, const window_feature_record& f) {
                if (c.type != 0 && overlap(c.first, c.last, b, b + len - 1) < need) return;
                for (int s = 0; s < 2; ++s) top[s] = std::max(top[s], scores[s](f));
            });
            for (int s = 0; s < 2; ++s) out[s].push_back(top[s]);
        };
        for (int k = 0; k < charts; ++k) best_window(in_control_chart(rng), best[m].in_control);
        for (int k = 0; k < charts; ++k) best_window(cycle_chart(rng, rng.uniform(2.0, 3.0)), best[m].clear);
        for (int k = 0; k < charts; ++k) best_window(cycle_chart(rng, 2.0), best[m].edge);
    }
    const std::size_t at = std::size_t(std::find(all.begin(), all.end(), threshold_noise) - all.begin());
    auto share = [](const std::vector<double>& v, double level) {
        int n = 0;
        for (double x : v) n += x >= level;
        return v.empty() ? 0.0 : 100.0 * n / double(v.size());
    };
    std::printf("Thresholds set on %s in-control charts (3%% / 5%% / 10%% alarming); table learned on %d charts of "
                "each kind.\n\n",
                noise_model_name[int(threshold_noise)], train_charts);
    std::printf("| Score | Noise | in-control charts alarming | clear cycles found | cycles of 2 sigma found |\n"
                "|---|---|---|---|---|\n");
    for (int s = 0; s < 2; ++s) {
        double level[3];
        for (int j = 0; j < 3; ++j) level[j] = level_for_share(best[at].in_control[s], std::array{0.03, 0.05, 0.1}[j]);
        for (std::size_t m = 0; m < models.size(); ++m) {
            const best_of_model& b = best[std::size_t(std::find(all.begin(), all.end(), models[m]) - all.begin())];
            std::printf("| %s | %s |", score_name[s], noise_model_name[int(models[m])]);
            for (const std::vector<double>* v : {&b.in_control[s], &b.clear[s], &b.edge[s]})
                std::printf(" %.1f%% / %.1f%% / %.1f%% |", share(*v, level[0]), share(*v, level[1]), share(*v, level[2]));
            std::printf("\n");
        }
    }
    std::fflush(stdout);
}

// One type's threshold at each level, the others as configured, under each noise model:
// that type's window patterns per in-control chart and all window patterns there, its
// clear patterns and those at the lower edge of the clear range found (in brackets: with
// another type too), and the share of the other types' clear patterns that it is reported
// over as well. Every level and model searches the same charts of the seed.
void sweep_type(std::uint64_t seed, int charts, int type, std::vector<float> levels,
                const std::vector<noise_model>& models) {
    if (levels.empty()) levels = {pattern_threshold[type]};
    using maker = std::function<planted_chart(random_source&, int)>;
    const maker clear[6] = {
        nullptr,
        [](random_source& r, int) { return trend_chart(r, r.uniform(0.1, 0.25)); },
        [](random_source& r, int) { return trend_chart(r, -r.uniform(0.1, 0.25)); },
        [](random_source& r, int) { return shift_chart(r, r.uniform(2.0, 3.0)); },
        [](random_source& r, int) { return shift_chart(r, -r.uniform(2.0, 3.0)); },
        [](random_source& r, int) { return cycle_chart(r, r.uniform(2.0, 3.0)); },
    };
    const maker edge[6] = {
        nullptr,
        [](random_source& r, int) { return trend_chart(r, 0.1); },
        [](random_source& r, int) { return trend_chart(r, -0.1); },
        [](random_source& r, int) { return shift_chart(r, 2.0); },
        [](random_source& r, int) { return shift_chart(r, -2.0); },
        [](random_source& r, int) { return cycle_chart(r, 2.0); },
    };
    std::printf("| Noise | %s threshold | false %s per chart | all window patterns per chart | clear found (wrong too) "
                "| lower edge found (wrong too) | also over the others' clear patterns |\n|---|---|---|---|---|---|---|\n",
                pattern_type_name[type], pattern_type_name[type]);
    for (noise_model m : models) {
        set_chart_noise(m);
        for (float level : levels) {
            pattern_threshold[type] = level;
            random_source rng(seed);
            pattern_list class_list, list;
            int own = 0, all = 0;
            for (int k = 0; k < charts; ++k) {
                const planted_chart c = as_drawn(in_control_chart(rng));
                search(c, class_list, true);
                search(c, list);
                own += list.count[type] - class_list.count[type];
                for (int t = 1; t <= 5; ++t) all += list.count[t] - class_list.count[t];
            }
            const outcome o = run_planted(rng, charts, clear[type]);
            const outcome e = run_planted(rng, charts, edge[type]);
            // Over another type's clear pattern: this type over at least half of it.
            int over = 0, others = 0;
            for (int t = 1; t <= 5; ++t) {
                if (t == type) continue;
                for (int k = 0; k < charts; ++k) {
                    const planted_chart c = as_drawn(clear[t](rng, k));
                    search(c, class_list, true);
                    search(c, list);
                    const int first = c.first + 1, last = c.last + 1, need = (last - first + 2) / 2;
                    bool hit = false;
                    for (int j = 0; j < list.count[type]; ++j)
                        hit = hit || (overlap(first, last, list.start[type][j], list.end[type][j]) >= need &&
                                      !held(class_list, type, list.start[type][j], list.end[type][j]));
                    over += hit;
                    ++others;
                }
            }
            std::printf("| %s | %.3f | %.3f | %.3f | %.1f%% (%.1f%%) | %.1f%% (%.1f%%) | %.1f%% |\n",
                        noise_model_name[int(m)], level, double(own) / charts, double(all) / charts,
                        pct(o.found, o.charts), pct(o.wrong, o.charts), pct(e.found, e.charts),
                        pct(e.wrong, e.charts), pct(over, others));
            std::fflush(stdout);
        }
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
    std::printf("| Planted pattern | Detected | Wrong type too |%s\n|---|---|---|%s\n",
                show_wrong_types ? " Wrong type too, by type |" : "", show_wrong_types ? "---|" : "");
    int planted = 0;
    for (const planted_row& row : rows) {
        const outcome o = run_planted(rng, charts, row.make);
        std::printf("| %s | %.1f%% | %.1f%% |", row.what, pct(o.found, o.charts), pct(o.wrong, o.charts));
        if (show_wrong_types) std::printf(" %s |", wrong_types_cell(o, ++planted).c_str());
        std::printf("\n");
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
        std::printf("\n| %s | Detected | Wrong type too |%s\n|---|---|---|%s\n", cv.what,
                    show_wrong_types ? " Wrong type too, by type |" : "", show_wrong_types ? "---|" : "");
        for (double m : cv.magnitudes) {
            const outcome o = run_planted(rng, charts, [&](random_source& r, int k) {
                const double sign = cv.signed_ && (k % 2) && !one_direction ? -1.0 : 1.0;
                return cv.make(r, sign * m, 100);
            });
            std::printf("| %.2f | %.1f%% | %.1f%% |", m, pct(o.found, o.charts), pct(o.wrong, o.charts));
            // Both directions alternate here: the types are named as over the upward one.
            if (show_wrong_types)
                std::printf(" %s |", wrong_types_cell(o, cv.signed_ ? cv.make == shift_chart ? 3 : 1 : 5, cv.signed_).c_str());
            std::printf("\n");
        }
    }

    // Trends over the whole chart, at the clear slopes in each direction and below them with
    // the directions alternating (last, so that the figures above keep their charts).
    std::printf("\n| Trend over the whole chart (100 points) | Detected | Wrong type too |%s\n|---|---|---|%s\n",
                show_wrong_types ? " Wrong type too, by type |" : "", show_wrong_types ? "---|" : "");
    for (int type = 1; type <= 2; ++type) {
        const double sign = type == 1 ? 1.0 : -1.0;
        const outcome o = run_planted(rng, charts, [&](random_source& r, int) {
            return whole_trend_chart(r, sign * r.uniform(0.1, 0.25));
        });
        std::printf("| %s over the whole chart, 0.1-0.25 sigma/point | %.1f%% | %.1f%% |", pattern_type_name[type], pct(o.found, o.charts),
                    pct(o.wrong, o.charts));
        if (show_wrong_types) std::printf(" %s |", wrong_types_cell(o, type).c_str());
        std::printf("\n");
    }
    for (double m : {0.03, 0.05, 0.07}) {
        const outcome o = run_planted(rng, charts, [&](random_source& r, int k) {
            return whole_trend_chart(r, (k % 2) && !one_direction ? -m : m);
        });
        std::printf("| %.2f sigma/point | %.1f%% | %.1f%% |", m, pct(o.found, o.charts), pct(o.wrong, o.charts));
        if (show_wrong_types) std::printf(" %s |", wrong_types_cell(o, 1, true).c_str());
        std::printf("\n");
    }
}

// Each pair's figures on the charts and on the same charts negated (one random stream for
// both): the detection of the clear sizes (the planted type on the charts, its mirror type
// on the negated ones) and the window-stage patterns per in-control chart of each type
// (against its mirror type's on the negated charts); the wrong-type shares and the cycles
// beside them. True when every detection and false-pattern figure of the two pairs is
// within one percentage point of its mirror's (false patterns counted per hundred charts).
bool report_symmetry(std::uint64_t seed, int charts) {
    bool within = true;
    std::printf("| Figure | charts | negated charts | difference (points) | within 1 point |\n|---|---|---|---|---|\n");
    auto line = [&](const std::string& what, double a, double b, bool held, bool counts) {
        const double diff = counts ? 100.0 * (a - b) : a - b;
        const bool ok = std::fabs(diff) <= 1.0 + 1e-9;
        if (held) within = within && ok;
        if (counts)
            std::printf("| %s | %.3f | %.3f | %+.1f | %s |\n", what.c_str(), a, b, diff, held ? ok ? "yes" : "no" : "(not held)");
        else
            std::printf("| %s | %.1f%% | %.1f%% | %+.1f | %s |\n", what.c_str(), a, b, diff, held ? ok ? "yes" : "no" : "(not held)");
    };
    random_source rng(seed);
    pattern_list class_list, list;
    int extra[2][6] = {};
    for (int k = 0; k < charts; ++k) {
        const planted_chart c = in_control_chart(rng);
        for (int side = 0; side < 2; ++side) {
            const planted_chart drawn = side ? negated(c) : c;
            search(drawn, class_list, true);
            search(drawn, list);
            for (int t = 1; t <= 5; ++t) extra[side][t] += list.count[t] - class_list.count[t];
        }
    }
    struct planted_row {
        int type;
        const char* what;
        std::function<planted_chart(random_source&, int)> make;
    };
    const planted_row rows[] = {
        {1, "inc_trend, 0.1-0.25 sigma/point, 30-60 points", [](random_source& r, int) { return trend_chart(r, r.uniform(0.1, 0.25)); }},
        {2, "dec_trend, 0.1-0.25 sigma/point, 30-60 points", [](random_source& r, int) { return trend_chart(r, -r.uniform(0.1, 0.25)); }},
        {3, "shift_up, 2-3 sigma, >= 10 points each side", [](random_source& r, int) { return shift_chart(r, r.uniform(2.0, 3.0)); }},
        {4, "shift_down, 2-3 sigma, >= 10 points each side", [](random_source& r, int) { return shift_chart(r, -r.uniform(2.0, 3.0)); }},
        {5, "cyclic, amplitude 2-3 sigma, period 8-16, 2-4 periods", [](random_source& r, int) { return cycle_chart(r, r.uniform(2.0, 3.0)); }},
    };
    for (const planted_row& row : rows) {
        outcome o[2];
        for (int k = 0; k < charts; ++k) {
            const planted_chart c = row.make(rng, k);
            for (int side = 0; side < 2; ++side) {
                const planted_chart drawn = side ? negated(c) : c;
                search(drawn, class_list, true);
                search(drawn, list);
                judge(drawn, class_list, list, o[side]);
            }
        }
        const int type = row.type;
        const bool pair = type != 5;
        const std::string mirror = std::string(" (negated: as ") + pattern_type_name[mirrored_type[type]] + ")";
        line(std::string(row.what) + ": detected" + (pair ? mirror : ""), pct(o[0].found, o[0].charts),
             pct(o[1].found, o[1].charts), pair, false);
        line(std::string(row.what) + ": wrong type too", pct(o[0].wrong, o[0].charts), pct(o[1].wrong, o[1].charts),
             false, false);
    }
    for (int t = 1; t <= 5; ++t) {
        const int m = mirrored_type[t];
        line(std::string("false ") + pattern_type_name[t] + " per in-control chart" +
                 (t != 5 ? std::string(" (negated: ") + pattern_type_name[m] + ")" : std::string()),
             double(extra[0][t]) / charts, double(extra[1][m]) / charts, t != 5, true);
    }
    std::printf("\nEvery detection and false-pattern figure of the pairs within 1 point of its mirror's: %s\n",
                within ? "yes" : "no");
    std::fflush(stdout);
    return within;
}

int main(int argc, char** argv) {
    std::uint64_t seed = 20260101;
    int charts = 1000, train_charts = 0, threshold_noise = -1;
    double bound_size = 0.0, trend_bound_slope = 0.0;
    bool sweep_thresholds = false, sweep_overlaps = false, chart_types = false, peers = false, symmetry = false;
    int sweep_one_type = 0;
    bool cycle_bound = false, shift_trend_bound = false;
    std::vector<double> trend_weights = {1.0, 4.0};
    std::vector<float> levels, thresholds;
    std::vector<noise_model> models = {noise_model::gaussian};
    std::string cfg = std::string(QVZ_SOURCE_DIR) + "/data/qvz.cfg";
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--seed") && i + 1 < argc)
            seed = std::strtoull(argv[++i], nullptr, 10);
        else if (!std::strcmp(argv[i], "--charts") && i + 1 < argc)
            charts = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--train-charts") && i + 1 < argc)
            train_charts = std::max(1, std::atoi(argv[++i]));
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
        else if (!std::strcmp(argv[i], "--threshold-noise") && i + 1 < argc) {
            const char* name = argv[++i];
            for (int m = 0; m < noise_model_count; ++m)
                if (!std::strcmp(name, noise_model_name[m])) threshold_noise = m;
            if (threshold_noise < 0) {
                std::fprintf(stderr, "unknown noise model %s\n", name);
                return 2;
            }
        }
        else if (!std::strcmp(argv[i], "--bound") && i + 1 < argc)
            bound_size = std::strtod(argv[++i], nullptr);
        else if (!std::strcmp(argv[i], "--trend-bound") && i + 1 < argc)
            trend_bound_slope = std::strtod(argv[++i], nullptr);
        else if (!std::strcmp(argv[i], "--cycle-bound"))
            cycle_bound = true;
        else if (!std::strcmp(argv[i], "--shift-trend-bound"))
            shift_trend_bound = true;
        else if (!std::strcmp(argv[i], "--trend-weights") && i + 1 < argc) {
            trend_weights.clear();
            for (char* p = argv[++i]; *p;) {
                trend_weights.push_back(std::max(0.0, std::strtod(p, &p)));
                if (*p != ',') break;
                ++p;
            }
            if (trend_weights.empty()) trend_weights.push_back(1.0);
        }
        else if (!std::strcmp(argv[i], "--peers"))
            peers = true;
        else if (!std::strcmp(argv[i], "--chart-types"))
            chart_types = true;
        else if (!std::strcmp(argv[i], "--mirror"))
            mirror_charts = true;
        else if (!std::strcmp(argv[i], "--symmetry"))
            symmetry = true;
        else if (!std::strcmp(argv[i], "--wrong-types"))
            show_wrong_types = true;
        else if (!std::strcmp(argv[i], "--one-direction"))
            one_direction = true;
        else if (!std::strcmp(argv[i], "--sweep"))
            sweep_thresholds = true;
        else if (!std::strcmp(argv[i], "--sweep-type") && i + 1 < argc) {
            sweep_one_type = std::atoi(argv[++i]);
            if (sweep_one_type < 1 || sweep_one_type > 5) {
                std::fprintf(stderr, "--sweep-type takes a pattern type 1 to 5\n");
                return 2;
            }
        }
        else if (!std::strcmp(argv[i], "--sweep-overlaps"))
            sweep_thresholds = sweep_overlaps = true;
        else if ((!std::strcmp(argv[i], "--levels") || !std::strcmp(argv[i], "--thresholds")) && i + 1 < argc) {
            std::vector<float>& list = argv[i][2] == 'l' ? levels : thresholds;
            for (char* p = argv[++i]; *p;) {
                list.push_back(std::strtof(p, &p));
                if (*p != ',') break;
                ++p;
            }
        }
        else {
            std::fprintf(stderr, "usage: %s [--seed N] [--charts N] [--cfg FILE] [--thresholds a,b,c,d,e] [--noise MODEL|all] [--mirror] [--symmetry] [--wrong-types] [--one-direction] [--chart-types] [--peers] [--bound SIZE [--threshold-noise MODEL]] [--trend-bound SLOPE] [--cycle-bound] [--shift-trend-bound [--trend-weights a,b,..]] [--train-charts N] [--sweep|--sweep-overlaps|--sweep-type T [--levels a,b,..]]\n", argv[0]);
            return 2;
        }
    }
    if (charts < 1) charts = 1;
    if (read_search_cfg(cfg.c_str()) < 0) {
        std::fprintf(stderr, "cannot read %s\n", cfg.c_str());
        return 2;
    }
    if (!thresholds.empty() && thresholds.size() != 5) {
        std::fprintf(stderr, "--thresholds takes the five thresholds of the types 1 to 5\n");
        return 2;
    }
    for (std::size_t t = 0; t < thresholds.size(); ++t) pattern_threshold[t + 1] = thresholds[t];
    if ((bound_size > 0.0 && threshold_noise < 0) || trend_bound_slope > 0.0) {
        set_chart_noise(models.front());
        std::printf("Noise: %s.\n", noise_model_name[int(models.front())]);
    }
    if (bound_size > 0.0) {
        if (threshold_noise >= 0)
            report_cross_noise_bound(seed, charts, train_charts ? train_charts : 3 * charts, bound_size, models,
                                     noise_model(threshold_noise));
        else
            report_bound(seed, charts, train_charts ? train_charts : 3 * charts, bound_size, bound_kind::shift,
                         models.front());
        return 0;
    }
    if (shift_trend_bound) {
        report_shift_trend_bound(seed, charts, train_charts ? train_charts : 3 * charts, trend_weights,
                                 threshold_noise >= 0 ? noise_model(threshold_noise) : noise_model::ar1);
        return 0;
    }
    if (cycle_bound) {
        report_cycle_bound(seed, charts, train_charts ? train_charts : 3 * charts, models,
                           threshold_noise >= 0 ? noise_model(threshold_noise) : noise_model::ar1);
        return 0;
    }
    if (trend_bound_slope > 0.0) {
        report_bound(seed, charts, train_charts ? train_charts : 3 * charts, trend_bound_slope, bound_kind::trend,
                     models.front());
        return 0;
    }
    if (symmetry) {
        bool within = true;
        for (noise_model m : models) {
            set_chart_noise(m);
            std::printf("%sNoise: %s; seed %llu, %d charts per set.\n\n", m == models.front() ? "" : "\n",
                        noise_model_name[int(m)], static_cast<unsigned long long>(seed), charts);
            within = report_symmetry(seed, charts) && within;
        }
        return within ? 0 : 1;
    }
    if (peers) {
        report_peers(seed, seed + 2, charts);
        return 0;
    }
    if (chart_types) {
        report_chart_types(seed, charts);
        return 0;
    }
    if (sweep_one_type) {
        sweep_type(seed, charts, sweep_one_type, levels, models);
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
