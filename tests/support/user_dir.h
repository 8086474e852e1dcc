// A test that runs in a fresh user directory of its own (the current directory while it
// runs), on the test console, with the settings records freed afterwards.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/files.h"
#include "platform/headless.h"
#include "settings/options_record.h"
#include "settings/printer_record.h"
#include "screen/screen_state.h"
#include "settings/current_settings.h"
#include "shell/status.h"

class UserDirTest : public ::testing::Test {
protected:
    // with_system_data: the system's paragraph files are read from the source tree and
    // indexed into index/ of the test's directory.
    explicit UserDirTest(bool with_system_data = false) : with_system_data_(with_system_data) {}

    void SetUp() override {
        namespace fs = std::filesystem;
        old_ = fs::current_path();
        dir_ = fs::temp_directory_path() / ("qvz-test-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "index");
        fs::current_path(dir_);
        if (with_system_data_)
            platform::set_system_dirs({std::string(QVZ_SOURCE_DIR) + "/data", (dir_ / "index").string()});
        con_ = &platform::use_headless_console(true);
        current_status = status_record{};
    }

    void TearDown() override {
        platform::set_system_dirs({});
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(dir_);
        delete optcfg;
        optcfg = nullptr;
        delete printcfg;
        printcfg = nullptr;
        notice_rows = 0;
    }

    platform::HeadlessConsole* con_ = nullptr;
    std::filesystem::path old_, dir_;

private:
    bool with_system_data_;
};
