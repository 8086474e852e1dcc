// Trains the five scoring networks and writes their coefficients as a source file.
//   qvz_train_networks [--seed N] [--windows N] [--negative-weights W1,..,W5]
//                      [--input-clip C] [--feature-clip F,LO[,HI]] [--other-weight W]
//                      [--min-evidence E]
//                      [--cycle-periods P] [--strong-trends SHARE[,MAX]] [--charts N] [--rounds R]
//                      [--hard-per-type K[,K2]] [--hard-weight W[,W2]]
//                      [--noise-weights W1,..,W5] [--other-noise-weights W1,..,W5]
//                      [--chart-networks T,..]
//                      [--chart-evidence E] [--chart-weight W] [--own-top Q]
//                      [--mined-positives K[,W]] [--chart-fit STEPS,TOP,SIZE,W] [--chart-fit-counts K[,KT]]
//                      [--chart-fit-short K]
//                      [--joint-steps N] [--joint-rate R] [--joint-loss logistic|hinge|squared]
//                      [--joint-sharpness A] [--joint-batch B] [--[no-]joint-clip]
//                      [--[no-]joint-decay] [--[no-]mirror] [--step-reference N]
//                      [--step-reference-t LEVEL,WIDTH] [--step-reference-line PENALTY,MARGIN]
//                      [--step-reference-trends W] [--mirror-of T]
//                      [--distill N] [--distill-sizes LO,HI] [--distill-trends W[,WF]]
//                      [--distill-noise-weights W1,..,W5] [--distill-level SHARE,WIDTH]
//                      [--distill-top-weight W] [--distill-fit STEPS,RATE] [--[no-]distill-fine]
//                      [--net T,.. OPTIONS..]...
//                      [--output FILE]
// --charts N adds the windows of whole generated charts in R rounds (see training.h): K and
// W for the hard negatives of in-control charts, K2 and W2 for those over another type's
// planted pattern (K and W when left out), W times the factor of the chart's noise model
// (gaussian, uniform, student5, ar1, rounded; 1 each when left out) for the in-control
// charts, W2 times the factor of --other-noise-weights (1 each when left out) for the
// windows over the patterns planted in charts of that noise model; with --joint-steps each
// round ends with N steps of the joint fit at rate R instead of a new node by node fit.
// --chart-networks names the pattern types (1 to 5) whose networks take this training (all
// when left out).
// --chart-evidence E takes the windows over planted trends and shifts whose evidence (rise
// or step against the noise, in standard errors) is at least E as positives (4.5 when left
// out), each of weight W (--chart-weight, 1 when left out). After the rounds each network's
// output is mapped so that the highest 1 percent of its in-control hard negatives start at
// 0.5 and the quantile Q of its own pattern's windows (--own-top, 0.995 when left out) at 1.
// --mined-positives K,W takes, each round, the K windows over every planted pattern of the
// network's own type that it scores highest (over at least half of the pattern, at least
// half of their points on it) as its positives of weight W (1 when left out; off by default).
// --chart-fit STEPS,TOP,SIZE,W ends each round of a shift or trend network instead with STEPS
// steps of Adam (at the joint fit's rate and sharpness) on whole charts, each judged by its
// best window as the search judges it: of every chart its TOP best-scored windows (of an
// in-control chart any, of a planted pattern those over at least half of it) form a group;
// the groups of in-control charts and of the other types' patterns (those weighing W) must
// stay low, and of a pattern of the network's own type of at least SIZE (a shift's step in
// sigma, a trend's slope in sigma per point) one window must be high.
// --chart-fit-counts K,KT adds to the planted charts of those rounds K charts of counts (a C
// chart's, mean 8) with a shift of 0.75 to 3 sigma and KT with a trend of 0.04 to 0.25 sigma
// per point (0 when left out), up and down in turn.
// --chart-fit-short K adds K short charts (20 to 40 points, every noise model in turn) with
// a shift of 1.5 to 3 sigma, up and down in turn, 10 or more points either side.
// The joint fit (--joint-steps N > 0) fits every coefficient of a network's nodes together
// by N steps of Adam at rate R, going on from the node by node fit (or the round before);
// for a network without windows of whole charts it runs once on the labelled windows.
// Its loss is logistic, log(1 + exp(-A y z)), or hinge, max(0, 1 - A y z), of the output z
// of a window of label y (A the sharpness, 3 when left out); --joint-clip takes it of the
// score clipped to [-1, 1] as the search sees it; --joint-batch B takes B windows per step
// from a fixed shuffle instead of all; --joint-decay lowers the rate along a half cosine to
// a tenth of R over the steps. The joint fit is off by default.
// --input-clip C clips each input feature without a fixed range at the quantiles C and
// 1 - C of its training values (0.005 when left out); --feature-clip F,LO,HI clips feature
// F instead at the quantiles LO and 1 - HI (HI = LO when left out); --cycle-periods P gives
// the labelled cycle windows 2 to P periods (see generators.h); --strong-trends SHARE,MAX
// gives SHARE of the labelled trend windows an evidence of 13.5 to MAX (60 when left out)
// instead of at most 13.5: a long trend of clear slope is a nearly clean ramp over a window
// of its own, and without such windows the shift networks take it for a step.
// --step-reference N fits the shift networks (types 3 and 4) instead to a reference score of
// the windows of N generated charts of each kind (see training.h): the t statistic of the
// window's centred step, 0.9 at LEVEL and one more per WIDTH, lowered for a ramp by PENALTY
// times the line correlation's excess over a step's beyond MARGIN; --joint-loss squared
// then fits that score jointly; --step-reference-trends W gives the windows over at least
// half of a generated trend the score -1 and the weight W instead. Off by default.
// --distill N fits the shift networks (types 3 and 4) instead to a lookup table of the
// likelihood ratio over cells of their own inputs (the window's length, centred step t, line
// correlation and pair share), learned on the windows of N generated charts of each kind
// (see training.h): the windows over a shift of LO to HI sigma (--distill-sizes, 1.5,3 when
// left out) against those of in-control charts of every noise model in turn (each model's
// windows weighing its factor of --distill-noise-weights, 1 each when left out) and those
// over at least half of a trend (weighing W, 1 when left out: --distill-trends W makes the
// table tell trends from shifts; WF, 1 when left out, is their weight in the fit). The
// network is fitted node by node and then jointly (STEPS steps of Adam at RATE on the squared
// loss, --distill-fit, 1000,0.003 when left out, in the joint fit's batches) to the table's
// log-ratio squashed by tanh, 0.9 at the level that the best window of SHARE of the
// in-control charts of the noise model where it is highest exceeds, one tanh unit per WIDTH
// of log-ratio (--distill-level, 0.1,2 when left out); the windows above the level weigh W
// times more (--distill-top-weight, 1 when left out). With --charts and the network among
// --chart-networks, the rounds of windows of whole charts go on from that fit. Off by default.
// Given to the trend networks (types 1 and 2), --distill fits them the same way to a table
// over their own inputs: the windows over a trend of LO to HI sigma per point (--distill-sizes
// then names slopes) against the in-control windows and those over a shift of 1.5 to 3 sigma
// (weighing W in the table and WF in the fit, --distill-trends).
// --distill-fine learns a shift network's table over finer cells of the inputs both shift
// networks have (f0, f1, f3): the length in steps of five points, the centred step t and the
// ratio of the line correlation to the step correlation, which tells a ramp from a step.
// --mirror-of T (in a --net group of one network) makes that network the exact mirror image
// of the network of type T instead of training it: on the negated series it scores every
// window as that one does on the series itself. Of the pairs only the shift networks (3 and
// 4) have graphs that correspond; the network mirrored then leaves out the node inputs that
// have no image in the other one (shift up's f9 in its fourth node, shift down's f2).
// Options after --net T,.. apply to the networks of those types alone, up to the next
// --net; the options before any --net apply to all five. Each network is trained on its
// own, with its settings, so one network's options never change another's coefficients.
// Without --output the source goes to standard output.
#include <cstdio>
#include <string>

#include "platform/files.h"
#include "training.h"

int main(int argc, char** argv) {
    training_plan plan;
    const char* output = nullptr;
    std::string error;
    if (!parse_training_options(argc, argv, 1, plan, &output, error)) {
        std::fprintf(stderr, "%s\nusage: %s [--seed N] [--windows N] [--negative-weights W1,..,W5] [--input-clip C] [--feature-clip F,LO[,HI]] [--other-weight W] [--min-evidence E] [--cycle-periods P] [--strong-trends SHARE[,MAX]] [--charts N] [--rounds R] [--hard-per-type K[,K2]] [--hard-weight W[,W2]] [--noise-weights W1,..,W5] [--other-noise-weights W1,..,W5] [--chart-networks T,..] [--chart-evidence E] [--chart-weight W] [--own-top Q] [--mined-positives K[,W]] [--chart-fit STEPS,TOP,SIZE,W] [--chart-fit-counts K[,KT]] [--chart-fit-short K] [--joint-steps N] [--joint-rate R] [--joint-loss logistic|hinge|squared] [--joint-sharpness A] [--joint-batch B] [--[no-]joint-clip] [--[no-]joint-decay] [--[no-]mirror] [--step-reference N] [--step-reference-t LEVEL,WIDTH] [--step-reference-line PENALTY,MARGIN] [--step-reference-trends W] [--mirror-of T] [--distill N] [--distill-sizes LO,HI] [--distill-trends W[,WF]] [--distill-noise-weights W1,..,W5] [--distill-level SHARE,WIDTH] [--distill-top-weight W] [--distill-fit STEPS,RATE] [--[no-]distill-fine] [--net T,.. OPTIONS..]... [--output FILE]\n",
                     error.c_str(), argv[0]);
        return 2;
    }
    const std::string source = coefficients_source(train_all(plan), plan);
    if (!output) {
        std::fwrite(source.data(), 1, source.size(), stdout);
        return 0;
    }
    if (!platform::write_file_atomic(output, source.data(), source.size())) {
        std::perror(output);
        return 1;
    }
    return 0;
}
