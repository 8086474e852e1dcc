#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The committed coefficients are exactly what the training tool makes with the command
// recorded at the head of the generated file.
TEST(NetworkCoefficients, CommittedFileIsTheTrainingToolsOutput) {
    const std::string committed = slurp(std::string(QVZ_SOURCE_DIR) + "/src/search/network_coefficients.cpp");
    ASSERT_FALSE(committed.empty());
    const std::string tool = std::string(QVZ_BINARY_DIR) + "/tools/search_training/qvz_train_networks";
    const std::string out = std::string(QVZ_BINARY_DIR) + "/network_coefficients.regenerated.cpp";

    // The recorded options: the second comment line names the seed and window count.
    const auto at = committed.find("--seed ");
    ASSERT_NE(at, std::string::npos);
    const auto eol = committed.find(" --output", at);
    const std::string options = committed.substr(at, eol - at);

    std::remove(out.c_str());
    const std::string command = tool + " " + options + " --output " + out;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_TRUE(slurp(out) == committed)
        << "src/search/network_coefficients.cpp differs from the output of: " << command;
    std::remove(out.c_str());
}

}  // namespace

namespace {

const std::string tool_path = std::string(QVZ_BINARY_DIR) + "/tools/search_training/qvz_train_networks";

// The generated source of a small training with the given options.
std::string train(const std::string& options, const std::string& name) {
    const std::string out = std::string(QVZ_BINARY_DIR) + "/" + name;
    std::remove(out.c_str());
    const std::string command = tool_path + " --seed 7 --windows 2000 " + options + " --output " + out;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::string text = slurp(out);
    std::remove(out.c_str());
    return text;
}

// One network's block of a generated file, from its name's comment to the next one's.
std::string block(const std::string& source, const char* name, const char* next) {
    const auto from = source.find(std::string("// ") + name);
    const auto to = next ? source.find(std::string("// ") + next) : source.size();
    if (from == std::string::npos || to == std::string::npos) return {};
    return source.substr(from, to - from);
}

// The options recorded at the head of a generated file (empty when it names none).
std::string recorded_options(const std::string& source) {
    const auto at = source.find("--seed ");
    const auto eol = at == std::string::npos ? std::string::npos : source.find(" --output", at);
    return eol == std::string::npos ? std::string() : source.substr(at, eol - at);
}

// The file the training tool makes again with recorded options.
std::string remade(const std::string& options, const std::string& name) {
    const std::string out = std::string(QVZ_BINARY_DIR) + "/" + name;
    const std::string command = tool_path + " " + options + " --output " + out;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::string text = slurp(out);
    std::remove(out.c_str());
    return text;
}

// Each network is trained on its own: settings given to one network (whole-chart windows
// mined with its own scores, a joint fit) leave the others' coefficients as they were.
TEST(NetworkTraining, OneNetworksSettingsLeaveTheOthersAlone) {
    const std::string base = train("--charts 6 --rounds 1 --chart-networks 5 --mirror", "independent_a.cpp");
    const std::string both = train("--charts 6 --rounds 1 --chart-networks 1,5 --mirror --net 1 --joint-steps 30 "
                                   "--joint-loss hinge --joint-batch 500 --joint-decay",
                                   "independent_b.cpp");
    ASSERT_FALSE(base.empty());
    ASSERT_FALSE(both.empty());
    EXPECT_EQ(block(base, "cyclic", nullptr), block(both, "cyclic", nullptr));
    for (const auto& [name, next] : {std::pair{"dec_trend", "shift_up"}, std::pair{"shift_up", "shift_down"},
                                     std::pair{"shift_down", "cyclic"}})
        EXPECT_EQ(block(base, name, next), block(both, name, next)) << name;
    EXPECT_NE(block(base, "inc_trend", "dec_trend"), block(both, "inc_trend", "dec_trend"));
}

// The command written at the head of the file, with its per-network groups, makes that file
// again.
TEST(NetworkTraining, RecordedCommandWithNetworkGroupsRepeatsTheTraining) {
    const std::string first =
        train("--negative-weights 6,8,8,8,4 --joint-steps 5 --net 2,1 --joint-steps 20 --joint-clip --net 4 "
              "--joint-loss hinge --joint-sharpness 2 --joint-rate 0.01",
              "recorded_a.cpp");
    const std::string options = recorded_options(first);
    ASSERT_FALSE(options.empty());
    EXPECT_NE(options.find("--net 1,2 --joint-steps 20 --joint-clip"), std::string::npos) << options;
    EXPECT_TRUE(remade(options, "recorded_b.cpp") == first) << options;
}

// The cycle periods of the labelled windows, the clip shares of the inputs, the weights of
// the noise models' mined windows (of in-control charts and over planted patterns) and the
// mined positives are settings like the others: given to one network they change its
// coefficients alone, and the command recorded at the head repeats the training.
TEST(NetworkTraining, WindowShapeClipAndNoiseSettingsAreOwnAndRecorded) {
    const std::string common = "--charts 6 --rounds 1 --chart-networks 5 --mirror";
    const std::string base = train(common, "settings_base.cpp");
    ASSERT_FALSE(base.empty());
    struct setting {
        const char* options;   // given after the common ones
        const char* recorded;  // how the head names them
    };
    for (const setting& s : {setting{"--net 5 --cycle-periods 4", "--net 5 --cycle-periods 4"},
                             setting{"--net 5 --input-clip 0.15", "--net 5 --input-clip 0.15"},
                             setting{"--net 5 --feature-clip 15,0.15,0.01", "--net 5 --feature-clip 15,0.15,0.01"},
                             setting{"--net 5 --noise-weights 1,1,1,3,1", "--net 5 --noise-weights 1,1,1,3,1"},
                             setting{"--net 5 --mined-positives 2,3", "--net 5 --mined-positives 2,3"},
                             setting{"--net 5 --other-noise-weights 2,2,2,2,3",
                                     "--net 5 --other-noise-weights 2,2,2,2,3"},
                             setting{"--input-clip 0.1", "--negative-weights 8,8,8,8,4 --input-clip 0.1 --charts"}}) {
        const std::string first = train(common + " " + s.options, "settings_a.cpp");
        EXPECT_NE(block(base, "cyclic", nullptr), block(first, "cyclic", nullptr)) << s.options;
        if (std::string(s.options).rfind("--net 5", 0) == 0) {
            EXPECT_EQ(block(base, "inc_trend", "cyclic"), block(first, "inc_trend", "cyclic")) << s.options;
        }
        const std::string options = recorded_options(first);
        ASSERT_FALSE(options.empty()) << s.options;
        EXPECT_NE(options.find(s.recorded), std::string::npos) << options;
        EXPECT_TRUE(remade(options, "settings_b.cpp") == first) << options;
    }
}

// The step reference trains the shift networks named with it and no other; the command
// recorded at the head of the file makes the same file again.
TEST(NetworkTraining, StepReferenceTrainsTheShiftNetworksAlone) {
    const std::string base = train("", "reference_a.cpp");
    const std::string shifted = train("--net 3,4,1 --step-reference 1 --step-reference-t 4.5,2 "
                                      "--step-reference-line 10,0.03 --step-reference-trends 2 --joint-steps 5 "
                                      "--joint-loss squared --joint-rate 0.01",
                                      "reference_b.cpp");
    ASSERT_FALSE(base.empty());
    ASSERT_FALSE(shifted.empty());
    for (const auto& [name, next] : {std::pair{"shift_up", "shift_down"}, std::pair{"shift_down", "cyclic"}})
        EXPECT_NE(block(base, name, next), block(shifted, name, next)) << name;
    EXPECT_EQ(block(base, "dec_trend", "shift_up"), block(shifted, "dec_trend", "shift_up"));
    EXPECT_EQ(block(base, "cyclic", nullptr), block(shifted, "cyclic", nullptr));
    // The increasing-trend network takes the joint fit of its group, not the reference.
    EXPECT_NE(block(base, "inc_trend", "dec_trend"), block(shifted, "inc_trend", "dec_trend"));

    const std::string options = recorded_options(shifted);
    ASSERT_FALSE(options.empty());
    EXPECT_NE(options.find("--step-reference 1 --step-reference-t 4.5,2 --step-reference-line 10,0.03 "
                           "--step-reference-trends 2"),
              std::string::npos)
        << options;
    EXPECT_TRUE(remade(options, "reference_c.cpp") == shifted) << options;

    // With windows of whole charts, their rounds go on from the reference fit.
    const std::string reference = train("--net 3 --step-reference 1 --joint-steps 5", "reference_d.cpp");
    const std::string rounds = train("--charts 4 --rounds 1 --chart-networks 3 --net 3 --step-reference 1 "
                                     "--joint-steps 5",
                                     "reference_e.cpp");
    ASSERT_FALSE(reference.empty());
    ASSERT_FALSE(rounds.empty());
    EXPECT_NE(block(reference, "shift_up", "shift_down"), block(rounds, "shift_up", "shift_down"));
    const std::string charts_only = train("--charts 4 --rounds 1 --chart-networks 3", "reference_f.cpp");
    EXPECT_NE(block(charts_only, "shift_up", "shift_down"), block(rounds, "shift_up", "shift_down"));
    EXPECT_EQ(block(reference, "shift_down", "cyclic"), block(rounds, "shift_down", "cyclic"));
}

// The distillation from a lookup table trains the shift network named with it and no other;
// its settings are recorded at the head of the file, whose command makes the same file again,
// and a setting out of range is refused.
TEST(NetworkTraining, DistillationTrainsTheShiftNetworkAloneAndIsRecorded) {
    const std::string base = train("", "distill_a.cpp");
    const std::string distilled = train("--net 3 --distill 2 --distill-sizes 2,3 --distill-trends 4,2 "
                                        "--distill-noise-weights 1,1,1,4,1 --distill-level 0.2,1.5 "
                                        "--distill-top-weight 5 --distill-fit 20,0.01 --distill-fine --joint-batch 500",
                                        "distill_b.cpp");
    ASSERT_FALSE(base.empty());
    ASSERT_FALSE(distilled.empty());
    EXPECT_NE(block(base, "shift_up", "shift_down"), block(distilled, "shift_up", "shift_down"));
    EXPECT_EQ(block(base, "inc_trend", "shift_up"), block(distilled, "inc_trend", "shift_up"));
    EXPECT_EQ(block(base, "shift_down", nullptr), block(distilled, "shift_down", nullptr));

    const std::string options = recorded_options(distilled);
    ASSERT_FALSE(options.empty());
    EXPECT_NE(options.find("--net 3 --joint-batch 500 --distill 2 --distill-sizes 2,3 --distill-trends 4,2 "
                           "--distill-noise-weights 1,1,1,4,1 --distill-level 0.2,1.5 --distill-top-weight 5 "
                           "--distill-fit 20,0.01 --distill-fine"),
              std::string::npos)
        << options;
    EXPECT_TRUE(remade(options, "distill_c.cpp") == distilled) << options;

    const std::string out = std::string(QVZ_BINARY_DIR) + "/distill_c.cpp";
    for (const char* bad : {"--distill-level 1.5,2", "--distill-sizes 3,2", "--distill-fit 10,0", "--distill -1"}) {
        const std::string command = tool_path + " " + bad + " --output " + out + " 2> /dev/null";
        EXPECT_NE(std::system(command.c_str()), 0) << bad;
    }
}

// Distilled, a trend network learns from its own inputs' table (with shifts as the other
// pattern) and the other networks keep their coefficients.
TEST(NetworkTraining, DistillationTrainsATrendNetworkAlone) {
    const std::string base = train("", "distill_trend_a.cpp");
    const std::string distilled =
        train("--net 2 --distill 2 --distill-sizes 0.1,0.2 --distill-fit 20,0.01 --joint-batch 500",
              "distill_trend_b.cpp");
    ASSERT_FALSE(base.empty());
    ASSERT_FALSE(distilled.empty());
    EXPECT_NE(block(base, "dec_trend", "shift_up"), block(distilled, "dec_trend", "shift_up"));
    EXPECT_EQ(block(base, "inc_trend", "dec_trend"), block(distilled, "inc_trend", "dec_trend"));
    EXPECT_EQ(block(base, "shift_up", nullptr), block(distilled, "shift_up", nullptr));
}

}  // namespace
