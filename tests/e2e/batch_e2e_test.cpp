// qvz-batch against the interactive program: the page qvz-batch draws with --keep-prompt is
// byte for byte the page the interactive program shows for the same file and options.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "charts/chart_file.h"
#include "e2e/qvz_session.h"
#include "shell/demonstration.h"

using namespace e2e;
namespace fs = std::filesystem;

namespace {

TEST(BatchE2E, TheBatchPageIsTheInteractiveProgramsPage) {
    if (!tmux_available()) GTEST_SKIP() << "tmux is not installed (scripts/install-deps.sh installs it)";
    const std::string batch = std::string(QVZ_BINARY_DIR) + "/qvz-batch";
    for (const shell::DemonstrationSample& s : shell::demonstration_samples()) {
        if (!chart_type_available(s.chart_type)) continue;
        TmuxSession q = start_qvz(std::string(s.raw_data) + " " + s.chart_type,
                                  {{s.raw_data, read_file_text(sample_file(s.raw_data))}});
        ASSERT_TRUE(q.wait_for_text("Valid Chart?                  Yes")) << s.raw_data << "\n" << q.screen().text();
        q.send_text("C");
        q.send_keys({"Enter"});
        ASSERT_TRUE(q.wait_until([&](const Screen&) { return captured_pages(q).size() == 1; })) << s.raw_data;
        q.send_keys({"Space"});
        ASSERT_TRUE(q.wait_for_text("CURRENT STATUS")) << q.screen().text();
        const fs::path dir = q.work_dir();
        const std::string command = "cd " + shell_quote(dir.string()) + " && " + shell_quote(batch) + " chart " +
                                    shell_quote(s.raw_data) + " --type " + s.chart_type +
                                    " --options qvzopt.cfg --keep-prompt -o batch.png";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        EXPECT_TRUE(read_file_text((dir / "batch.png").string()) == read_file_text(captured_pages(q)[0].string()))
            << s.chart_type << ": the batch page differs from the program's";
        leave_qvz(q);
    }
}

}  // namespace
