// A private CUPS scheduler for tests that print through a real queue: cupsd with every
// directory of its own in a fresh directory under /tmp, listening only on a Unix socket
// there (set CUPS_SERVER to socket() for lp), and one queue whose device is a file in that
// directory.
//
// A queue without a driver (a raw queue) cannot print to a file: the scheduler writes a
// file device only from the output of the queue's last filter, and a raw queue has none, so
// its jobs end as completed with nothing written. The queue therefore has a small driver
// whose one filter passes the job through unchanged: what arrives in the file is exactly
// what was sent.
//
//   test_support::CupsScheduler cups;
//   if (!test_support::CupsScheduler::installed()) GTEST_SKIP() << "...";
//   ASSERT_TRUE(cups.start("Office")) << cups.failure();
//   ::setenv("CUPS_SERVER", cups.socket().c_str(), 1);
//   ... "lp -d Office" ...
//   EXPECT_TRUE(cups.wait_for_output(expected)) << cups.failure();
//
// The scheduler is stopped and its directory removed when the object goes, and it dies
// with the test process should that end first.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace test_support {

class CupsScheduler {
public:
    CupsScheduler() = default;
    CupsScheduler(const CupsScheduler&) = delete;
    CupsScheduler& operator=(const CupsScheduler&) = delete;
    ~CupsScheduler() { stop(); }

    // The scheduler and the lp command, or empty when either is missing.
    static std::string program(const char* name) {
        std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
        path += ":/usr/sbin:/sbin:/usr/bin:/bin";
        std::size_t from = 0;
        while (from <= path.size()) {
            const std::size_t to = std::min(path.find(':', from), path.size());
            const std::string candidate = path.substr(from, to - from) + "/" + name;
            if (to > from && ::access(candidate.c_str(), X_OK) == 0) return candidate;
            from = to + 1;
        }
        return {};
    }
    static bool installed() { return !program("cupsd").empty() && !program("lp").empty(); }

    // Starts the scheduler with the queue and waits until it takes requests (60 seconds at
    // most). False, with failure() saying why, when it does not come up.
    bool start(const std::string& queue) {
        namespace fs = std::filesystem;
        char tmpl[] = "/tmp/qvz-cups-XXXXXX";  // short: a socket's path has room for 107 bytes
        if (!::mkdtemp(tmpl)) return fail(std::string("no scratch directory: ") + std::strerror(errno));
        dir_ = tmpl;
        // The scheduler runs the filter as its own user (lp) when started by root.
        ::chmod(dir_.c_str(), 0755);
        for (const char* d : {"conf/ppd", "spool/tmp", "cache", "state", "log"}) fs::create_directories(dir_ / d);
        const std::string d = dir_.string();
        write(dir_ / "cups-files.conf",
              "ServerRoot " + d + "/conf\nRequestRoot " + d + "/spool\nTempDir " + d +
                  "/spool/tmp\nCacheDir " + d + "/cache\nStateDir " + d + "/state\nErrorLog " + d +
                  "/log/error_log\nAccessLog " + d + "/log/access_log\nPageLog " + d +
                  "/log/page_log\nFileDevice Yes\nSandboxing Relaxed\n");
        write(dir_ / "cupsd.conf", "Listen " + socket() +
                                       "\nLogLevel debug\nBrowsing No\nWebInterface No\n"
                                       "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                       "<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                                       "  </Limit>\n</Policy>\n");
        write(dir_ / "pass", "#!/bin/sh\nexec cat \"${6:--}\"\n");
        ::chmod((dir_ / "pass").c_str(), 0755);
        write(dir_ / "conf/ppd" / (queue + ".ppd"),
              "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
              "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n*PCFileName: \"PASS.PPD\"\n"
              "*Manufacturer: \"Test\"\n*Product: \"(Pass)\"\n*ModelName: \"Pass\"\n"
              "*ShortNickName: \"Pass\"\n*NickName: \"Pass\"\n*PSVersion: \"(3010.000) 0\"\n"
              "*LanguageLevel: \"3\"\n*ColorDevice: False\n*DefaultColorSpace: Gray\n"
              "*FileSystem: False\n*Throughput: \"1\"\n*LandscapeOrientation: Plus90\n"
              "*TTRasterizer: Type42\n"
              "*cupsFilter: \"application/postscript 0 " + d + "/pass\"\n"
              "*cupsFilter: \"application/octet-stream 0 " + d + "/pass\"\n"
              "*OpenUI *PageSize: PickOne\n*DefaultPageSize: Letter\n"
              "*PageSize Letter: \"<</PageSize[612 792]>>setpagedevice\"\n*CloseUI: *PageSize\n"
              "*DefaultImageableArea: Letter\n*ImageableArea Letter: \"0 0 612 792\"\n"
              "*DefaultPaperDimension: Letter\n*PaperDimension Letter: \"612 792\"\n");
        write(dir_ / "conf/printers.conf", "<Printer " + queue + ">\nInfo Test queue\nDeviceURI file://" +
                                               output().string() +
                                               "\nState Idle\nAccepting Yes\nShared No\n</Printer>\n");

        const std::string cupsd = program("cupsd");
        const std::string conf = d + "/cupsd.conf", files = d + "/cups-files.conf", log = d + "/log/stdout";
        const pid_t parent = ::getpid();
        pid_ = ::fork();
        if (pid_ < 0) return fail(std::string("fork: ") + std::strerror(errno));
        if (pid_ == 0) {
            // Never outlive the test, and be stopped with everything started here.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent) ::_exit(1);
            ::setpgid(0, 0);
            const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int in = ::open("/dev/null", O_RDONLY);
            if (out >= 0) {
                ::dup2(out, 1);
                ::dup2(out, 2);
            }
            if (in >= 0) ::dup2(in, 0);
            ::execl(cupsd.c_str(), "cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(), nullptr);
            ::_exit(127);
        }
        ::setpgid(pid_, pid_);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!accepts_connection()) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return fail("cupsd ended at start-up (status " + std::to_string(status) + ")");
            }
            if (std::chrono::steady_clock::now() > deadline) return fail("cupsd did not come up in 60 seconds");
            ::poll(nullptr, 0, 20);
        }
        return true;
    }

    std::string socket() const { return (dir_ / "cups.sock").string(); }
    // The queue's device: the file the jobs are written to.
    std::filesystem::path output() const { return dir_ / "out"; }

    // Waits until the queue's file holds exactly the bytes given (60 seconds at most).
    bool wait_for_output(const std::string& expected) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        std::string got;
        while (true) {
            std::ifstream f(output(), std::ios::binary);
            got.assign(std::istreambuf_iterator<char>(f), {});
            if (got == expected) return true;
            if (std::chrono::steady_clock::now() > deadline) break;
            ::poll(nullptr, 0, 20);
        }
        return fail("the queue's file holds " + std::to_string(got.size()) + " bytes, not the " +
                    std::to_string(expected.size()) + " sent");
    }

    // Why the last step failed, with the end of the scheduler's log.
    std::string failure() const {
        std::ifstream f(dir_ / "log/error_log");
        std::string log(std::istreambuf_iterator<char>(f), {});
        if (log.size() > 4000) log = log.substr(log.size() - 4000);
        return failure_ + "\n--- cupsd log:\n" + log;
    }

    // Stops the scheduler (and anything it started) and removes its directory.
    void stop() {
        if (pid_ > 0) {
            // Waited for without being reaped, so that its process group is still its own
            // when whatever it left running is stopped.
            ::kill(-pid_, SIGTERM);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            siginfo_t info{};
            while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                   info.si_pid == 0) {
                if (std::chrono::steady_clock::now() > deadline) break;
                ::poll(nullptr, 0, 20);
            }
            ::kill(-pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
            pid_ = -1;
        }
        if (!dir_.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(dir_, ec);
            dir_.clear();
        }
    }

private:
    static void write(const std::filesystem::path& p, const std::string& text) {
        std::ofstream(p, std::ios::binary) << text;
    }
    bool fail(std::string why) {
        failure_ = std::move(why);
        return false;
    }
    bool accepts_connection() const {
        const std::string path = socket();
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        if (path.size() >= sizeof addr.sun_path) return false;
        std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
        ::close(fd);
        return ok;
    }

    std::filesystem::path dir_;
    pid_t pid_ = -1;
    std::string failure_;
};

}  // namespace test_support
