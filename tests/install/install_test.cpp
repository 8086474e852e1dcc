// The programs as they are installed and documented: `cmake --install` into a staging
// directory gives programs that find their data beside their bin with no environment
// variable; --help and --version answer without a terminal; the manual pages format
// without warnings and name every option the programs take.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "platform/files.h"
#include "platform/headless.h"
#include "platform/scratch_dir.h"
#include "screen/paragraph.h"
#include "shell/startup.h"

namespace fs = std::filesystem;

namespace {

const std::string kBinary = QVZ_BINARY_DIR;
const std::string kSource = QVZ_SOURCE_DIR;

std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

struct Ran {
    int status = -1;
    std::string out;
};

// Runs a shell command with the given input (none: /dev/null), its standard output (and
// with errors_too its error output) read back.
Ran run(const std::string& command, bool errors_too = false) {
    Ran r;
    const std::string full = command + (errors_too ? " 2>&1" : "") + " </dev/null";
    FILE* p = ::popen(full.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    const int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

bool have(const char* tool) { return run(std::string("command -v ") + tool + " >/dev/null").status == 0; }

// The long options a program's help lists (--help itself included).
std::set<std::string> long_options(const std::string& help) {
    std::set<std::string> found;
    static const std::regex option(R"(--[a-z][a-z-]*)");
    for (auto it = std::sregex_iterator(help.begin(), help.end(), option); it != std::sregex_iterator(); ++it)
        found.insert(it->str());
    return found;
}

// A manual page as plain text, as man shows it (hyphens as "-", no overstriking).
std::string formatted(const std::string& page) {
    return run("groff -man -Tascii -P-cbou " + quote(page)).out;
}

TEST(ManualPages, FormatWithoutWarnings) {
    if (!have("groff")) GTEST_SKIP() << "groff is not installed (scripts/install-deps.sh installs groff-base)";
    for (const char* page : {"qvz.1", "qvz-batch.1"}) {
        const std::string path = kSource + "/man/" + page;
        const Ran g = run("groff -man -ww -z -Tutf8 " + quote(path), true);
        EXPECT_EQ(g.status, 0) << page;
        EXPECT_EQ(g.out, "") << page << ": groff warns";
        if (have("man")) {
            const Ran m = run("MANWIDTH=80 man --warnings -l " + quote(path) + " >/dev/null", true);
            EXPECT_EQ(m.status, 0) << page;
            EXPECT_EQ(m.out, "") << page << ": man warns";
        }
    }
}

// A page that leaves out an option the program takes, or an exit code, is out of date.
TEST(ManualPages, NameEveryOptionAndExitCode) {
    if (!have("groff")) GTEST_SKIP() << "groff is not installed (scripts/install-deps.sh installs groff-base)";
    const std::string batch_page = formatted(kSource + "/man/qvz-batch.1");
    const std::string batch = quote(kBinary + "/qvz-batch");
    for (const char* help : {"--help", "check --help", "chart --help", "search --help"}) {
        const Ran h = run(batch + " " + help);
        ASSERT_EQ(h.status, 0) << help;
        for (const std::string& o : long_options(h.out))
            EXPECT_NE(batch_page.find(o), std::string::npos) << "qvz-batch.1 does not name " << o << " (" << help << ")";
    }
    for (const char* sub : {"check", "chart", "search"})
        EXPECT_NE(batch_page.find(std::string("qvz-batch ") + sub), std::string::npos) << sub;

    const std::string qvz_page = formatted(kSource + "/man/qvz.1");
    const Ran h = run(quote(kBinary + "/qvz") + " --help");
    ASSERT_EQ(h.status, 0);
    for (const std::string& o : long_options(h.out))
        EXPECT_NE(qvz_page.find(o), std::string::npos) << "qvz.1 does not name " << o;
    for (const char* o : {"-a", "-d"}) EXPECT_NE(qvz_page.find(o), std::string::npos) << o;

    for (const std::string* page : {&batch_page, &qvz_page}) {
        const auto at = page->find("EXIT STATUS");
        ASSERT_NE(at, std::string::npos);
        for (const char* code : {"0", "1", "2", "3"})
            EXPECT_NE(page->find(std::string("\n       ") + code + " ", at), std::string::npos) << "exit code " << code;
    }
}

// --help and --version answer on standard output and never draw on the terminal; the
// arguments the program always took keep their meaning (the e2e tests drive those).
TEST(InteractiveProgram, HelpAndVersionAnswerWithoutTheTerminal) {
    const std::string qvz = quote(kBinary + "/qvz");
    const Ran help = run("TERM=dumb " + qvz + " --help", true);
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: qvz"), std::string::npos) << help.out;
    for (const char* arg : {"-a", "-d SECONDS", "CHART_TYPE"}) EXPECT_NE(help.out.find(arg), std::string::npos) << arg;
    const Ran version = run("TERM=dumb " + qvz + " --version", true);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind(std::string("qvz ") + QVZ_PROJECT_VERSION + "\n", 0), 0u) << version.out;
    for (const Ran* r : {&help, &version}) EXPECT_EQ(r->out.find('\x1b'), std::string::npos) << "escape sequence";
    EXPECT_EQ(run("TERM=dumb " + qvz + " -h", true).out, help.out) << "-h is --help";
    // An option the program does not have is refused, not taken as a raw data file's name.
    const Ran unknown = run("TERM=dumb " + qvz + " --frobnicate", true);
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.out.find("unknown option \"--frobnicate\""), std::string::npos) << unknown.out;
    // Output that cannot be written is a failure, not a silent success.
    if (fs::exists("/dev/full")) {
        EXPECT_NE(run(qvz + " --version >/dev/full").status, 0);
    }
}

TEST(Install, StagedProgramsFindTheirDataWithoutEnvironment) {
    platform::ScratchDirectory scratch;
    ASSERT_TRUE(scratch.ok());
    const std::string stage = scratch.path() + "/stage";
    const std::string prefix = "/opt/qvz-test";
    const Ran inst = run("DESTDIR=" + quote(stage) + " " + quote(QVZ_CMAKE_COMMAND) + " --install " + quote(kBinary) +
                             " --prefix " + prefix,
                         true);
    ASSERT_EQ(inst.status, 0) << inst.out;
    const fs::path root = fs::path(stage + prefix);
    for (const char* f : {"bin/qvz", "bin/qvz-batch", "share/qvz/qvz.cfg", "share/qvz/samples/bore.dat",
                          "share/man/man1/qvz.1", "share/man/man1/qvz-batch.1"})
        EXPECT_TRUE(fs::is_regular_file(root / f)) << f;
    for (const auto& e : fs::directory_iterator(kSource + "/data")) {
        if (e.path().extension() != ".pgh") continue;
        EXPECT_TRUE(fs::is_regular_file(root / "share/qvz" / e.path().filename())) << e.path().filename();
    }
    EXPECT_EQ(fs::status(root / "bin/qvz-batch").permissions() & fs::perms::owner_exec, fs::perms::owner_exec);

    // The indexes come installed, current and sound: the program never has to write one.
    const std::string share = (root / "share/qvz").string();
    const platform::SystemDirs saved = platform::system_dirs();
    platform::set_system_dirs({share, share});
    platform::use_headless_console(false);
    for (const auto& f : paragraph_files)
        EXPECT_EQ(index_paragraphs(f.paragraph_file, f.index_file), 3) << f.index_file << " is missing or not current";
    platform::set_system_dirs(saved);

    // Run from a directory of their own, with no QVZ_DATA_DIR: the data are the staged ones.
    const std::string work = scratch.path() + "/work";
    ASSERT_TRUE(platform::make_directories(work));
    fs::copy_file(kSource + "/data/samples/bore.dat", work + "/bore.dat");
    const std::string env = "cd " + quote(work) + " && env -u QVZ_DATA_DIR ";
    const std::string data = fs::canonical(root / "share/qvz").string();
    for (const char* program : {"qvz", "qvz-batch"}) {
        const Ran v = run(env + quote((root / "bin" / program).string()) + " --version", true);
        EXPECT_EQ(v.status, 0) << program;
        EXPECT_NE(v.out.find("system data: " + data + "\n"), std::string::npos) << program << ": " << v.out;
    }
    const Ran staged = run(env + quote((root / "bin/qvz-batch").string()) + " search bore.dat --type XBAR_R --format csv");
    const Ran built = run("cd " + quote(work) + " && " + quote(kBinary + "/qvz-batch") +
                          " search bore.dat --type XBAR_R --format csv");
    EXPECT_EQ(staged.status, 0);
    EXPECT_NE(staged.out.find("bore.dat,X,freak_point"), std::string::npos) << staged.out;
    EXPECT_EQ(staged.out, built.out);
    const Ran chart =
        run(env + quote((root / "bin/qvz-batch").string()) + " chart bore.dat --type XBAR_R -o bore.svg", true);
    EXPECT_EQ(chart.status, 0) << chart.out;
    EXPECT_GT(fs::file_size(work + "/bore.svg"), 1000u);
}

}  // namespace
