// Trains the five scoring networks and writes their coefficients as a source file.
//   qvz_train_networks [--seed N] [--windows N] [--negative-weights W1,..,W5]
//                      [--other-weight W] [--min-evidence E] [--charts N] [--rounds R]
//                      [--hard-per-type K[,K2]] [--hard-weight W[,W2]] [--chart-networks T,..]
//                      [--joint-steps N] [--joint-rate R] [--mirror] [--output FILE]
// --charts N adds the windows of whole generated charts in R rounds (see training.h): K and
// W for the hard negatives of in-control charts, K2 and W2 for those over another type's
// planted pattern (K and W when left out); with --joint-steps each round ends with N steps
// of the joint fit at rate R instead of a new node by node fit. --chart-networks names the
// pattern types (1 to 5) whose networks take this training (all when left out).
// Without --output the source goes to standard output.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/files.h"
#include "training.h"

int main(int argc, char** argv) {
    training_config config;
    const char* output = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--seed") && i + 1 < argc)
            config.seed = std::strtoull(argv[++i], nullptr, 10);
        else if (!std::strcmp(argv[i], "--windows") && i + 1 < argc)
            config.windows = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--negative-weights") && i + 1 < argc) {
            char* p = argv[++i];
            for (double& w : config.negative_weight) {
                w = std::strtod(p, &p);
                if (*p == ',') ++p;
            }
        }
        else if (!std::strcmp(argv[i], "--other-weight") && i + 1 < argc)
            config.other_weight = std::strtod(argv[++i], nullptr);
        else if (!std::strcmp(argv[i], "--min-evidence") && i + 1 < argc)
            config.min_evidence = std::strtod(argv[++i], nullptr);
        else if (!std::strcmp(argv[i], "--charts") && i + 1 < argc)
            config.charts = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc)
            config.rounds = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--hard-per-type") && i + 1 < argc) {
            char* p = argv[++i];
            config.hard_per_type = config.other_hard_per_type = int(std::strtol(p, &p, 10));
            if (*p == ',') config.other_hard_per_type = int(std::strtol(p + 1, nullptr, 10));
        } else if (!std::strcmp(argv[i], "--hard-weight") && i + 1 < argc) {
            char* p = argv[++i];
            config.hard_weight = config.other_hard_weight = std::strtod(p, &p);
            if (*p == ',') config.other_hard_weight = std::strtod(p + 1, nullptr);
        }
        else if (!std::strcmp(argv[i], "--chart-networks") && i + 1 < argc) {
            config.chart_networks = 0;
            for (char* p = argv[++i]; *p;) {
                const long t = std::strtol(p, &p, 10);
                if (t >= 1 && t <= window_score_count) config.chart_networks |= 1u << (t - 1);
                if (*p != ',') break;
                ++p;
            }
        } else if (!std::strcmp(argv[i], "--joint-steps") && i + 1 < argc)
            config.joint_steps = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--joint-rate") && i + 1 < argc)
            config.joint_rate = std::strtod(argv[++i], nullptr);
        else if (!std::strcmp(argv[i], "--mirror"))
            config.mirror = true;
        else if (!std::strcmp(argv[i], "--output") && i + 1 < argc)
            output = argv[++i];
        else {
            std::fprintf(stderr, "usage: %s [--seed N] [--windows N] [--negative-weights W1,..,W5] [--other-weight W] [--min-evidence E] [--charts N] [--rounds R] [--hard-per-type K[,K2]] [--hard-weight W[,W2]] [--chart-networks T,..] [--joint-steps N] [--joint-rate R] [--mirror] [--output FILE]\n", argv[0]);
            return 2;
        }
    }
    if (config.windows < 100) {
        std::fprintf(stderr, "--windows must be at least 100\n");
        return 2;
    }
    const std::string source = coefficients_source(train_all(config), config);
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
