// Labelled windows and whole charts for training and evaluating the window scoring.
// Every random number comes from one 64-bit generator through our own transforms, so a
// seed gives the same data with every standard library.
#pragma once

#include <cstdint>
#include <vector>

class random_source {
public:
    explicit random_source(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next();              // splitmix64
    double uniform();                  // [0, 1)
    double uniform(double lo, double hi);
    int integer(int lo, int hi);       // lo..hi inclusive
    double normal();                   // standard normal (Box-Muller)
private:
    std::uint64_t state_;
    bool have_spare_ = false;
    double spare_ = 0.0;
};

// What a training window holds. Labels are +1 for a window that shows the network's
// pattern and -1 otherwise, in score order (inc_trend, dec_trend, shift_up, shift_down,
// cyclic).
enum class window_kind {
    noise,        // independent standard normal points
    // The patterns' sizes in sigma are chosen so that the evidence against noise (the rise
    // times sqrt(L / 12), the step times sqrt(L) / 2, the amplitude times sqrt(L / 2)) is
    // 4.5 to 13.5: short windows need larger sizes than long ones.
    inc_trend,    // a straight rise over the window
    dec_trend,
    shift_up,     // a step near the middle of the window
    shift_down,
    cycle,        // a sine of period 6 to 20 (4 in the shortest windows), at least two periods
    near_miss,    // the same shapes with evidence below 1.5, steps far off the middle, a lone freak
    partial,      // a clear pattern over at most 40 percent of the window, noise elsewhere
    flat,         // equal values
    ties,         // equal values with a few points one or two steps off, or noise recorded
                  // on a coarse grid (two to four distinct values)
};

struct labelled_window {
    window_kind kind;
    std::vector<float> x;
    float label[5];
};

// A share of the windows of every kind is also recorded on a grid of 0.3 to 1.5 sigma, as
// data written with few decimals are: ties alone never make a pattern.
// Trends and shifts get an evidence of min_evidence to 13.5 (cycles always 4.5 to 13.5).
// With cycle_periods above 2, a cycle window holds 2 to cycle_periods periods of 4 to 20
// points instead of a period of 6 to 20 points (4 in the shortest windows).
// A share strong_trend_share of the trend windows gets an evidence of 13.5 to
// strong_trend_max instead: the nearly clean ramps that windows of a long, steep trend are.
labelled_window make_training_window(random_source& rng, double min_evidence = 4.5,
                                     double cycle_periods = 0.0, double strong_trend_share = 0.0,
                                     double strong_trend_max = 13.5);

// The noise of the evaluation's charts, always of mean 0 and standard deviation 1.
enum class noise_model {
    gaussian,
    uniform,   // flat between -sqrt(3) and sqrt(3)
    student5,  // Student t with 5 degrees of freedom, scaled to unit variance
    ar1,       // first-order autoregressive, phi 0.3
    rounded,   // Gaussian, the chart's values then recorded on a grid of 0.5 sigma
};
inline constexpr int noise_model_count = 5;
extern const char* const noise_model_name[noise_model_count];
// The model of every chart made from now on (Gaussian until set).
void set_chart_noise(noise_model m);

// Whole 100-point charts for the evaluation, in sigma units around a centre line of 0.
// The planted pattern spans points first..last (0-based, inclusive).
struct planted_chart {
    std::vector<float> x;
    int type = 0;  // pattern type 1..5 planted, 0 none
    int first = 0, last = -1;
};

// The points a window of len points from b shares with the span first..last (0 or less:
// none).
inline int points_in_common(int first, int last, int b, int len) {
    return (last < b + len - 1 ? last : b + len - 1) - (first > b ? first : b) + 1;
}

planted_chart in_control_chart(random_source& rng, int n = 100);
// A ramp of `slope` sigma per point over 30 to 60 points (down when slope < 0).
planted_chart trend_chart(random_source& rng, double slope, int n = 100);
// A ramp of `slope` sigma per point over the whole chart, as a worn tool draws it.
planted_chart whole_trend_chart(random_source& rng, double slope, int n = 100);
// A level change of `size` sigma with at least 10 points on each side; the planted pattern
// is the change with the 10 points before and the 10 points after it.
planted_chart shift_chart(random_source& rng, double size, int n = 100);
// A sine of `amplitude` sigma, period 8 to 16, over two to four periods.
planted_chart cycle_chart(random_source& rng, double amplitude, int n = 100);

// A Poisson count of this mean (0 for a mean of 0 or less).
int poisson(random_source& rng, double mean);
// Counts of a C chart (Poisson, mean `rate`) whose mean moves by `size` of its sigma,
// sqrt(rate), with at least 10 points on each side (counts stay at 0 or more: a shift down
// piles them up there); the planted pattern is the change with the 10 points either side.
planted_chart count_shift_chart(random_source& rng, double size, double rate = 8.0, int n = 100);
// Counts of the same kind whose mean follows a ramp of `slope` of its sigma per point over 30
// to 60 points (down when slope < 0, to 0 at the most); the planted pattern is the ramp.
planted_chart count_trend_chart(random_source& rng, double slope, double rate = 8.0, int n = 100);
