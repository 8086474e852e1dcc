#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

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
