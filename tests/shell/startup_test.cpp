// The start-up sequence on the test console, in a fresh user directory.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/exit.h"
#include "platform/files.h"
#include "platform/headless.h"
#include "settings/printer_record.h"
#include "shell/startup.h"
#include "screen/screen_state.h"
#include "shell/status.h"
#include "support/test_kit.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

// Each test puts its files, status and queued keys in place before calling start_up(), because the
// sequence reads them as it runs.
class StartUp : public test_kit::ScratchTest {
protected:
    StartUp() : ScratchTest({.system_data = true, .loads_settings = true}) {}
};

TEST_F(StartUp, EmptiesThePatternFileCreatesTheSettingsAndResetsTheStatus) {
    // The temporary stream is closed at the end of the statement, so 14 bytes are on disk before
    // start_up() runs. With the stale chart type and search state set below, this shows that
    // start-up clears old values and does not merely find them clear.
    std::ofstream("mlox.pat") << "X 1 5 run 0.9\n";
    std::strcpy(current_status.chart_type, "P");
    current_status.search_state = search_state::retrieved;
    start_up();
    EXPECT_EQ(fs::file_size("mlox.pat"), 0u);
    // These are exact byte counts: a default file whose written length changes fails here, but a
    // changed value of the same length does not.
    EXPECT_EQ(fs::file_size("intface.cfg"), 73u);
    EXPECT_EQ(fs::file_size("qvzopt.cfg"), 183u);
    EXPECT_EQ(fs::file_size("qvzprint.cfg"), 176u);
    for (const auto& f : paragraph_files) EXPECT_TRUE(fs::exists(dir_ / "index" / f.index_file)) << f.index_file;
    EXPECT_STREQ(current_status.chart_type, "");
    EXPECT_EQ(current_status.search_state, 0);
    EXPECT_EQ(current_status.search_not_applicable, 1);
    EXPECT_STREQ(current_status.pattern_file, "mlox.pat");
    EXPECT_STREQ(current_status.search_config_file, "qvz.cfg");
    EXPECT_STREQ(banner_text, "QVZ Version 1.1    :    MAIN MENU");
    EXPECT_EQ(notice_rows, 0) << "no marker file, no notice";
    EXPECT_TRUE(con_->script_empty());
}

TEST_F(StartUp, TheMarkerFileBringsTheNoticeWithTheDateMonthFirst) {
    // The file is created and closed within this statement, so it is already there when start_up()
    // looks for it.
    std::ofstream("new_vers.sys") << "";
    std::string seen_banner;
    // The banner is caught while screens are being presented, since a later screen may replace it.
    // Columns count from 1 here, and the last matching row is kept.
    con_->on_present = [&](const TextScreen& s) {
        std::string row;
        for (int x = 1; x <= 80; ++x) row.push_back(static_cast<char>(s.at(x, 1).ch));
        if (row.find("System Date is") != std::string::npos) seen_banner = row;
    };
    con_->key(' ');  // the notice waits for a key
    start_up();
    EXPECT_EQ(notice_rows, 7);
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char expected[64];
    // tm_mon counts from 0 and tm_year from 1900, hence the two additions: 5 March 2024 gives
    // "System Date is 03/05/2024".
    std::snprintf(expected, sizeof expected, "System Date is %02d/%02d/%4d", tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_year + 1900);
    EXPECT_NE(seen_banner.find(expected), std::string::npos) << seen_banner;
    EXPECT_TRUE(con_->script_empty());
}

TEST_F(StartUp, AMissingParagraphFileEndsTheProgramAfterItsMessageAndAKey) {
    // A data directory holding every paragraph file but the manual.
    fs::create_directories(dir_ / "data");
    for (const auto& f : paragraph_files)
        if (std::string(f.paragraph_file) != "mlox_man.pgh")
            fs::copy_file(std::string(QVZ_SOURCE_DIR) + "/data/" + f.paragraph_file, dir_ / "data" / f.paragraph_file);
    // This must come before start_up(), so that the paragraph files are looked for in the
    // incomplete copy.
    set_system_dirs({(dir_ / "data").string(), (dir_ / "index").string()});
    bool message = false;
    // The cells are joined without line breaks, so the message must occupy consecutive cells. Once
    // seen, the flag stays true whatever is shown later.
    con_->on_present = [&](const TextScreen& s) {
        std::string all;
        for (const Cell& c : s.cells) all.push_back(static_cast<char>(c.ch));
        if (all.find("Could not open file \"mlox_man.pgh\" in index_paragraphs()") != std::string::npos) message = true;
    };
    con_->key(' ').key(' ');  // the message box, then the key start-up waits for
    try {
        start_up();
        FAIL() << "start-up went on without the manual";
    } catch (const ProgramExit& e) {
        // The exit arrives as an exception, which lets the test go on; its status is 0 even though
        // a file was missing.
        EXPECT_EQ(e.status, 0);
    }
    EXPECT_TRUE(message);
    EXPECT_TRUE(con_->script_empty());
}

}  // namespace

// Only a readable regular file exists as a data file: a directory or a named pipe is none
// (and asking about a pipe does not wait for a writer).
TEST(FileExists, OnlyRegularFiles) {
    // The process id keeps test programs that run at the same time out of each other's directory.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("qvz-exists-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "data.dat") << "1\n";
    ASSERT_EQ(::mkfifo((dir / "pipe.dat").c_str(), 0600), 0);
    struct Case {
        std::string name;
        int exists;
    };
    for (const Case& c : {Case{"data.dat", 1}, Case{"pipe.dat", 0}, Case{"", 0}, Case{"missing.dat", 0}})
        EXPECT_EQ(file_exists((dir / c.name).c_str()), c.exists) << c.name;
    std::filesystem::remove_all(dir);
}
