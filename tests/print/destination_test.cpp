// Where jobs go: new files never replacing one, devices, commands run without a shell, the
// serial port's settings on a pseudo-terminal pair, and the failures of each.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/headless.h"
#include "platform/devices/destination.h"
#include "platform/devices/device.h"
#include "platform/devices/serial.h"
#include "support/print_pages.h"

using namespace platform::print;
namespace fs = std::filesystem;

namespace {

std::string read_all(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// A fresh current directory and no destinations configured.
class Destinations : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = fs::current_path();
        dir_ = fs::path(QVZ_BINARY_DIR) / "test-tmp" / "destinations" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        fs::current_path(dir_);
        for (const char* v : {"QVZ_LPT1", "QVZ_LPT2", "QVZ_COM1", "QVZ_COM2"}) unsetenv(v);
    }
    void TearDown() override {
        platform::simulate_full_disk(false);
        for (const char* v : {"QVZ_LPT1", "QVZ_LPT2", "QVZ_COM1", "QVZ_COM2"}) unsetenv(v);
        fs::current_path(old_);
    }
    Delivery send(int port, const std::string& text, std::string_view preamble = {}, int serial_param = 163) {
        bytes_.assign(text.begin(), text.end());
        JobToSend job;
        job.port_code = port;
        job.name = "XBAR_R";
        job.extension = "ps";
        job.preamble = preamble;
        job.serial_param = serial_param;
        job.bytes = &bytes_;
        return deliver(job);
    }
    fs::path old_, dir_;
    std::vector<std::uint8_t> bytes_;
};

// The master side of a new pseudo-terminal pair standing in for a serial port; -1 when none
// can be had.
int open_pty_master() {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master >= 0 && (::grantpt(master) != 0 || ::unlockpt(master) != 0)) {
        ::close(master);
        return -1;
    }
    return master;
}

// What has arrived on the master side, until nothing more comes for 200 ms.
std::string drain(int master) {
    std::string received;
    char buf[4096];
    while (::poll(std::array<pollfd, 1>{pollfd{master, POLLIN, 0}}.data(), 1, 200) > 0) {
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n <= 0) break;
        received.append(buf, static_cast<std::size_t>(n));
    }
    return received;
}

}  // namespace

TEST_F(Destinations, ANewFileNamedAfterTheJobNeverReplacesOne) {
    std::ofstream("XBAR_R-2.ps") << "someone else's";
    Delivery a = send(0, "first");
    Delivery b = send(0, "second");
    Delivery c = send(32, "third");
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(a.where, "the file \"XBAR_R.ps\"");
    EXPECT_EQ(b.where, "the file \"XBAR_R-3.ps\"");
    EXPECT_EQ(c.where, "the file \"XBAR_R-4.ps\"");
    EXPECT_EQ(read_all("XBAR_R.ps"), "first");
    EXPECT_EQ(read_all("XBAR_R-2.ps"), "someone else's");
    EXPECT_EQ(read_all("XBAR_R-3.ps"), "second");
    // A dangling link is a taken name too: nothing is written through it.
    fs::create_symlink(dir_ / "elsewhere", "XBAR_R-5.ps");
    EXPECT_EQ(send(0, "fourth").where, "the file \"XBAR_R-6.ps\"");
    EXPECT_FALSE(fs::exists(dir_ / "elsewhere"));
}

TEST_F(Destinations, AFullDiskLeavesNoFileBehind) {
    platform::simulate_full_disk(true);
    Delivery d = send(0, "job");
    EXPECT_LT(d.status, 0);
    EXPECT_EQ(printer_error_text(d.status), "Error writing work file (disk full?)");
    EXPECT_NE(d.reason.find("full"), std::string::npos) << d.reason;
    EXPECT_TRUE(fs::is_empty(dir_)) << "a half-written or temporary file was left";
}

TEST_F(Destinations, AnUnwritableDirectoryIsSaid) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not hold for root";
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    Delivery d = send(0, "job");
    fs::permissions(dir_, fs::perms::owner_all);
    EXPECT_EQ(printer_error_text(d.status), "Error opening work file");
    EXPECT_FALSE(d.reason.empty());
}

TEST_F(Destinations, DevicesTakeTheJobOrSayWhyNot) {
    std::ofstream("spool");  // an existing file stands for a device: the job is added to it
    setenv("QVZ_LPT1", (dir_ / "spool").c_str(), 1);
    EXPECT_EQ(send(0, "job one").status, 0);
    EXPECT_EQ(send(0, "+two").where, "the device " + (dir_ / "spool").string());
    EXPECT_EQ(read_all("spool"), "job one+two");

    struct Case {
        const char* device;
        const char* reason;
    } cases[] = {
        {"/nonexistent/lp0", "No such file or directory"},  // never created
        {"/dev/full", "No space left on device"},
        {"/", "Is a directory"},
    };
    for (const Case& c : cases) {
        setenv("QVZ_LPT2", c.device, 1);
        Delivery d = send(32, "job");
        EXPECT_LT(d.status, 0) << c.device;
        EXPECT_EQ(printer_error_text(d.status).rfind("I/O Port Error 0x", 0), 0u) << c.device;
        EXPECT_NE(d.reason.find(c.reason), std::string::npos) << d.reason;
    }
    EXPECT_FALSE(fs::exists("/nonexistent"));
    // A named pipe nobody reads is said at once instead of waiting for a reader.
    ASSERT_EQ(::mkfifo("pipe", 0600), 0);
    setenv("QVZ_LPT2", (dir_ / "pipe").c_str(), 1);
    EXPECT_LT(send(32, "job").status, 0);
}

TEST_F(Destinations, CommandsRunWithoutAShell) {
    // The words reach the program as they are: quotes group, nothing is expanded.
    setenv("QVZ_COM2", "|sh -c 'cat > \"$0\"' 'out $HOME;.txt'", 1);
    Delivery d = send(160, "plotted");
    EXPECT_EQ(d.status, 0) << d.reason;
    EXPECT_EQ(d.where, "the command sh");
    EXPECT_EQ(read_all("out $HOME;.txt"), "plotted");

    setenv("QVZ_LPT1", "|sh -c 'echo paper jam >&2; exit 3'", 1);
    d = send(0, "job");
    EXPECT_LT(d.status, 0);
    EXPECT_EQ(printer_error_text(d.status), "I/O Port Error 0x03 (device not online?)");
    EXPECT_NE(d.reason.find("exit status 3"), std::string::npos) << d.reason;
    EXPECT_NE(d.reason.find("paper jam"), std::string::npos) << d.reason;

    // A command that ends well without reading the job did not print it; a command that
    // does not exist; an open quote.
    struct Case {
        const char* command;
        const char* reason;
    } cases[] = {
        {"|true", "did not take the whole job"},
        {"|/nonexistent/lp", "exit status 127"},
        {"|lp 'Office", "quote left open"},
    };
    for (const Case& c : cases) {
        setenv("QVZ_LPT1", c.command, 1);
        d = send(0, std::string(1 << 20, 'x'));
        EXPECT_LT(d.status, 0) << c.command;
        EXPECT_NE(d.reason.find(c.reason), std::string::npos) << d.reason;
    }
}

TEST_F(Destinations, AReaderThatTakesNothingFailsTheJobInsteadOfHanging) {
    set_stall_time_ms(300);
    // A command that never reads nor ends, and a pipe whose reader never reads.
    setenv("QVZ_LPT1", "|sleep 600", 1);
    Delivery d = send(0, std::string(1 << 20, 'x'));
    EXPECT_LT(d.status, 0);
    EXPECT_NE(d.reason.find("took nothing of the job"), std::string::npos) << d.reason;
    ASSERT_EQ(::mkfifo("slow", 0600), 0);
    const int reader = ::open("slow", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    setenv("QVZ_LPT2", (dir_ / "slow").c_str(), 1);
    d = send(32, std::string(1 << 20, 'x'));
    ::close(reader);
    EXPECT_EQ(printer_error_text(d.status).rfind("I/O Port Error", 0), 0u);
    EXPECT_NE(d.reason.find("it took nothing for"), std::string::npos) << d.reason;
    // A command that reads the job but does not end is stopped.
    setenv("QVZ_LPT1", "|sh -c 'cat > got; exec sleep 600'", 1);
    d = send(0, "job");
    EXPECT_NE(d.reason.find("did not end after the job"), std::string::npos) << d.reason;
    set_stall_time_ms(30000);
}

TEST(CommandWords, SplitAsTyped) {
    struct Case {
        const char* line;
        std::vector<std::string> words;
        bool ok;
    } cases[] = {
        {"lp -d Office", {"lp", "-d", "Office"}, true},
        {"  lp   -d\tOffice ", {"lp", "-d", "Office"}, true},
        {"lp -t 'Q 1' \"a\\\"b\"", {"lp", "-t", "Q 1", "a\"b"}, true},
        {"lpr a\\ b ''", {"lpr", "a b", ""}, true},
        {"lp $(rm -rf x);`y`", {"lp", "$(rm", "-rf", "x);`y`"}, true},
        {"lp 'open", {}, false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words;
        EXPECT_EQ(split_command(c.line, words), c.ok) << c.line;
        if (c.ok) {
            EXPECT_EQ(words, c.words) << c.line;
        }
    }
}

TEST(SerialParameter, TheBiosByteDecodes) {
    struct Case {
        int byte;
        SerialParams p;
    } cases[] = {
        {163, {2400, 'N', 1, 8}}, {0xE3, {9600, 'N', 1, 8}}, {0x1A, {110, 'E', 1, 7}},
        {0x4F, {300, 'O', 2, 8}}, {0x94, {1200, 'N', 2, 5}}, {0xD1, {4800, 'N', 1, 6}},
    };
    for (const Case& c : cases) EXPECT_EQ(decode_serial_param(c.byte), c.p) << c.byte;
}

TEST_F(Destinations, ASerialPortGetsItsSettingsThenThePlotterString) {
    const int master = open_pty_master();
    ASSERT_GE(master, 0);
    const std::string slave = ::ptsname(master);
    // The slave side held open by the test too, so that its settings stay while read back.
    const int held = ::open(slave.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(held, 0);
    // A pseudo-terminal keeps the speed and the stop bits it is given (it always has 8 data
    // bits and no parity), so the bytes here ask for 8 bits without parity.
    for (int byte : {163, 0xE7, 0x03}) {
        setenv("QVZ_COM1", slave.c_str(), 1);
        const std::string job = "IN;SP1;PU0,0;PD100,100;";
        Delivery d = send(128, job, plotter_init_string(), byte);
        ASSERT_EQ(d.status, 0) << d.reason;
        SerialParams got;
        ASSERT_TRUE(read_serial_params(held, got));
        EXPECT_EQ(got, decode_serial_param(byte));
        const std::string received = drain(master);
        EXPECT_EQ(received, std::string(plotter_init_string()) + job);
    }
    ::close(held);
    ::close(master);
}

TEST_F(Destinations, APlotterOnASerialPortGetsItsStringBeforeTheJobWhenTheRecordAsks) {
    const int master = open_pty_master();
    ASSERT_GE(master, 0);
    const int held = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(held, 0);
    setenv("QVZ_COM2", ::ptsname(master), 1);
    for (int flag : {1, 0}) {
        PrintSettings s;
        s.driver_name = "$HP7475A";
        s.port_code = 160;
        s.serial_setup_flag = flag;
        ASSERT_EQ(printer_open(s, "XBAR_R"), platform::grOk);
        platform::line(0, 0, 100, 100);
        platform::cleardevice();
        EXPECT_EQ(printer_status(), 0) << printer_job_reason();
        EXPECT_EQ(printer_job_where(), std::string("the device ") + ::ptsname(master));
        printer_close();
        const std::string received = drain(master);
        const std::string init(plotter_init_string());
        EXPECT_EQ(received.rfind(flag ? init + "IN;" : "IN;", 0), 0u) << flag;
        EXPECT_NE(received.find("PD"), std::string::npos);
    }
    ::close(held);
    ::close(master);
}
