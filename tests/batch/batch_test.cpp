// qvz-batch: the same search as the interactive program's, its exit codes and messages,
// many files with workers, and vector pages that render to the framebuffer's page.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "charts/chart_file.h"
#include "platform/devices/vector_file.h"
#include "platform/display_list.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "search/search.h"
#include "shell/batch.h"
#include "shell/demonstration.h"
#include "support/test_kit.h"

namespace fs = std::filesystem;
namespace batch = shell::batch;

namespace {

const fs::path samples = fs::path(QVZ_SOURCE_DIR) / "data" / "samples";
std::string program() { return std::string(QVZ_BINARY_DIR) + "/qvz-batch"; }

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs a shell command line; its exit status, stdout and stderr in files of the directory.
int run(const std::string& args, std::string* out = nullptr, std::string* err = nullptr) {
    const int status = std::system((program() + " " + args + " > out.txt 2> err.txt").c_str());
    if (out) *out = slurp("out.txt");
    if (err) *err = slurp("err.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(BatchSearch, FindsExactlyWhatTheInteractiveSearchFinds) {
    test_kit::Scratch dir({.system_data = true});
    // The keyboard is looked at once per chart: the test console has no keys to give.
    set_search_poll_interval(1000000);
    int compared = 0;
    for (const shell::DemonstrationSample& s : shell::demonstration_samples()) {
        if (!s.patterns || !chart_type_available(s.chart_type)) continue;
        fs::copy_file(samples / s.raw_data, s.raw_data, fs::copy_options::overwrite_existing);
        std::vector<batch::Pattern> short_found;
        for (const bool long_search : {false, true}) {
            ASSERT_GT(setup_chart(s.chart_type, s.raw_data, "mlox.cht", 0), 0) << s.raw_data;
            ASSERT_GT(search_patterns(s.chart_type, "mlox.cht", "mlox.pat", "qvz.cfg",
                                      long_search ? search_length::long_search : search_length::short_search),
                      0);
            std::string text;
            batch::SearchOptions o;
            o.long_search = long_search;
            std::vector<batch::Pattern> found;
            ASSERT_EQ(batch::search(s.raw_data, s.chart_type, o, text, &found).code, batch::exit_ok) << s.raw_data;
            EXPECT_EQ(text, slurp("mlox.pat")) << s.raw_data << (long_search ? " long" : " short");
            // A pattern of the long search is the rules' when the short search finds it too.
            for (const batch::Pattern& p : found) {
                bool in_short = false;
                for (const batch::Pattern& q : short_found)
                    in_short = in_short || (q.chart == p.chart && q.name == p.name && q.first == p.first && q.last == p.last);
                EXPECT_EQ(p.stage, long_search && !in_short ? "windows" : "rules")
                    << s.raw_data << ": " << p.chart << " " << p.name << " " << p.first << "-" << p.last;
            }
            if (!long_search) short_found = found;
            ++compared;
        }
    }
    EXPECT_GT(compared, 0);
    set_search_poll_interval(100);
}

TEST(BatchSearch, JsonAndCsvHoldEveryPatternWithItsStage) {
    test_kit::Scratch dir;
    const std::string raw = (samples / "inbox.gph").string();
    std::string text, json, csv;
    ASSERT_EQ(run("search " + raw + " --type XBAR_R", &text), 0);
    ASSERT_EQ(run("search " + raw + " --type XBAR_R --format json", &json), 0);
    ASSERT_EQ(run("search " + raw + " --type XBAR_R --format csv -o copy.pat", &csv), 0);
    EXPECT_EQ(slurp("copy.pat"), text) << "the pattern file is the text output";
    const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    ASSERT_GT(lines, 0);
    EXPECT_EQ(static_cast<int>(std::count(csv.begin(), csv.end(), '\n')), lines + 1);
    EXPECT_EQ(csv.rfind("file,chart,pattern,first,last,score,stage\r\n", 0), 0u);
    int entries = 0;
    for (std::size_t at = json.find("\"stage\""); at != std::string::npos; at = json.find("\"stage\"", at + 1)) ++entries;
    EXPECT_EQ(entries, lines);
    EXPECT_NE(json.find("\"stage\": \"windows\""), std::string::npos) << "the shift comes from the windows";
    EXPECT_NE(json.find("\"stage\": \"rules\""), std::string::npos);

    // A file name that is not UTF-8 is still named in the JSON, its bad byte replaced.
    fs::copy_file(raw, "lot\xff.gph");
    ASSERT_EQ(run("search 'lot\xff.gph' --type XBAR_R --short --format json", &json), 0) << json;
    EXPECT_NE(json.find("\"file\": \"lot\xef\xbf\xbd.gph\""), std::string::npos) << json;
}

TEST(BatchCommand, ExitCodesAndMessages) {
    test_kit::Scratch dir;
    const std::string shaft = (samples / "shaft.dat").string();
    fs::create_directory("adir");
    ASSERT_EQ(std::system("mkfifo pipe.dat"), 0);
    std::ofstream("letters.dat") << "T\nS\nV\nH\n1.5 2.5\n4,2 3\n";
    std::ofstream("tabs.dat") << "T\nS\nV\nH\n1.5\t2.5\n";
    std::ofstream("two.dat") << "T\nS\nV\nH\n1.5 2.5\n";
    fs::copy_file(shaft, "mine.dat");
    fs::create_directories("a");
    fs::create_directories("b");
    fs::copy_file(shaft, "a/x.dat");
    fs::copy_file(samples / "bore.dat", "b/x.dat");
    fs::copy_file(shaft, "page.png");
    struct Case {
        std::string args;
        int code;
        const char* said;
    };
    const Case cases[] = {
        {"check " + shaft + " --type XBAR_R", 0, ""},
        {"check missing.dat --type XBAR_R", 3, "missing.dat: cannot be read"},
        {"check adir --type XBAR_R", 3, "adir: cannot be read"},
        {"check pipe.dat --type XBAR_R", 3, "pipe.dat: cannot be read: it is not a regular file"},
        {"check " + shaft + " --type NOPE", 2, "unknown chart type \"NOPE\""},
        {"check " + shaft + " --type P", 1, "do not suit the P chart"},
        {"check letters.dat --type XMR", 1, "line 6: \"4,2\" is not a plain number"},
        {"check tabs.dat --type RUN", 1, "line 5 holds a tab"},
        {"check two.dat --type XMR", 1, "2 numbers follow the four header lines; the chart takes the individual measurements"},
        {"chart " + shaft + " --type XBAR_R -o adir/no/such.png", 3, "cannot be written"},
        {"chart " + shaft + " --type XBAR_R -o x.gif", 2, "extension"},
        {"chart " + shaft + " --type XBAR_R -o x.png --size 12", 2, "--size"},
        // Beyond the largest page the graphics make: refused, not drawn as an empty page.
        {"chart " + shaft + " --type XBAR_R -o x.svg --size 10001x480", 2, "--size takes WxH, from 64x48 to 10000x10000"},
        {"chart " + shaft + " --type XBAR_R -o x.png --mark 20-99", 2, "--mark 20-99: the chart has 25 points"},
        {"chart " + (samples / "division.bar").string() + " --type BAR -o x.png --mark 1-2", 2, "BAR is a diagram"},
        {"search --type XBAR_R", 2, "files is required"},
        {"frobnicate", 2, ""},
        // An output that would replace a raw data file, or one output for two files.
        {"search mine.dat --type XBAR_R -o mine.dat", 2, "mine.dat is the raw data file mine.dat itself"},
        {"chart page.png --type XBAR_R -o ./page.png", 2, "./page.png is the raw data file page.png itself"},
        {"chart a/x.dat b/x.dat --type XBAR_R --out-dir out2", 2, "a/x.dat and b/x.dat would both be written to out2/x.png"},
    };
    for (const Case& c : cases) {
        std::string err;
        EXPECT_EQ(run(c.args, nullptr, &err), c.code) << c.args << "\n" << err;
        EXPECT_NE(err.find(c.said), std::string::npos) << c.args << "\n" << err;
    }
    EXPECT_EQ(slurp("mine.dat"), slurp(shaft));
    EXPECT_EQ(slurp("page.png"), slurp(shaft));
    EXPECT_FALSE(fs::exists("out2")) << "nothing is drawn into a shared output";
    // Patterns that do not reach standard output are no success.
    if (fs::exists("/dev/full")) {
        for (const char* args : {" --format json", " --format csv", ""}) {
            const int status = std::system((program() + " search b/x.dat --type XBAR_R" + args + " > /dev/full 2> err.txt").c_str());
            EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 3) << args;
            EXPECT_NE(slurp("err.txt").find("the output could not be written"), std::string::npos) << args;
        }
    }
    // The same file named twice is no conflict.
    EXPECT_EQ(run("chart a/x.dat ./a/x.dat --type XBAR_R --out-dir out3"), 0);
}

TEST(BatchCommand, ManyFilesWithWorkersGoOnAfterBadOnes) {
    test_kit::Scratch dir;
    fs::create_directories("in");
    const std::string good = slurp(samples / "shaft.dat");
    std::string names;
    for (int i = 0; i < 200; ++i) {
        const std::string name = "in/s" + std::to_string(i) + ".dat";
        std::ofstream(name) << (i % 20 == 7 ? std::string("Title\nSub\nmm\nn\n5\n1 2 x\n") : good);
        names += " " + name;
    }
    // Each process works in one scratch directory of its own and removes it before it ends:
    // nothing is left in the temporary directory, by the workers or by one process alone.
    fs::create_directories("tmp");
    const char* old_tmp = std::getenv("TMPDIR");
    const std::string kept_tmp = old_tmp ? old_tmp : "";
    setenv("TMPDIR", fs::absolute("tmp").c_str(), 1);
    for (const char* workers : {"8", "1"}) {
        SCOPED_TRACE(std::string("-j ") + workers);
        fs::remove_all("out");
        std::string err;
        EXPECT_EQ(run("chart" + names + " --type XBAR_R --out-dir out -j " + workers, nullptr, &err), 1) << err;
        int outputs = 0;
        for (const auto& e : fs::directory_iterator("out")) outputs += e.path().extension() == ".png" ? 1 : 0;
        EXPECT_EQ(outputs, 190);
        for (int i = 7; i < 200; i += 20)
            EXPECT_NE(err.find("in/s" + std::to_string(i) + ".dat: the data do not suit"), std::string::npos) << i;
        EXPECT_NE(err.find("190 of 200 files drawn, 10 failed"), std::string::npos) << err;
        EXPECT_TRUE(fs::is_empty("tmp")) << "a scratch directory was left behind";
    }
    if (old_tmp) setenv("TMPDIR", kept_tmp.c_str(), 1);
    else unsetenv("TMPDIR");
}

// The share of ink pixels (not black) of a that have ink in b within one pixel.
double ink_within_one_pixel(const platform::Framebuffer& a, const std::vector<bool>& b_ink, int w, int h) {
    long ink = 0, near = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            if (a.at(x, y) == 0) continue;
            ++ink;
            bool found = false;
            for (int dy = -1; dy <= 1 && !found; ++dy)
                for (int dx = -1; dx <= 1 && !found; ++dx) {
                    const int u = x + dx, v = y + dy;
                    found = u >= 0 && v >= 0 && u < w && v < h && b_ink[static_cast<std::size_t>(v * w + u)];
                }
            near += found ? 1 : 0;
        }
    return ink ? static_cast<double>(near) / static_cast<double>(ink) : 1.0;
}

// Reads a binary PPM (P6) into an ink mask: any channel above 40 of 255.
bool read_ppm_ink(const std::string& path, std::vector<bool>& ink, int& w, int& h) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int max = 0;
    in >> magic >> w >> h >> max;
    in.get();
    if (magic != "P6" || w <= 0 || h <= 0 || max != 255) return false;
    std::vector<unsigned char> rgb(static_cast<std::size_t>(w) * h * 3);
    in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
    ink.assign(static_cast<std::size_t>(w) * h, false);
    for (std::size_t i = 0; i < ink.size(); ++i) ink[i] = rgb[3 * i] > 40 || rgb[3 * i + 1] > 40 || rgb[3 * i + 2] > 40;
    return static_cast<bool>(in);
}

// An interrupted run leaves no scratch directory (each holds a copy of a user's file) in
// $TMPDIR, whichever file each worker was at.
TEST(BatchCommand, AnInterruptedRunLeavesNoScratchDirectory) {
    test_kit::Scratch dir;
    fs::create_directories("in");
    fs::create_directories("tmp");
    for (int i = 0; i < 1000; ++i) fs::copy_file(samples / "shaft.dat", "in/s" + std::to_string(i) + ".dat");
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::setpgid(0, 0);
        ::setenv("TMPDIR", (fs::current_path() / "tmp").c_str(), 1);
        std::string command = "exec " + program() + " chart in/*.dat --type XBAR_R --out-dir out --format pdf -j 4";
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::setpgid(pid, pid);
    // Interrupted once it is under way (or not at all when it ended first).
    auto outputs = [] {
        std::error_code ec;
        int n = 0;
        for (auto it = fs::directory_iterator("out", ec); !ec && it != fs::directory_iterator(); it.increment(ec)) ++n;
        return n;
    };
    for (int i = 0; i < 2000 && outputs() < 20; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ::kill(-pid, SIGINT);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    if (WIFSIGNALED(status)) {
        EXPECT_EQ(WTERMSIG(status), SIGINT);
    }
    // The workers end of the same interrupt, each after removing its own directory (they
    // may still be on their way when the first process has ended).
    auto empty = [] { return fs::is_empty("tmp"); };
    for (int i = 0; i < 2000 && !empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator("tmp")) {
        std::string what = e.path().filename().string() + ":";
        for (const auto& f : fs::directory_iterator(e.path())) what += " " + f.path().filename().string();
        left.push_back(what);
    }
    EXPECT_TRUE(left.empty()) << left.size() << " left, the first " << (left.empty() ? "" : left.front());
}

// qvz-batch never shows a page, so it links the stand-in for the screen viewers and loads
// none of the screen's libraries (each costs its start time).
TEST(BatchCommand, LoadsNoneOfTheScreensLibraries) {
    test_kit::Scratch dir;
    ASSERT_EQ(std::system(("ldd " + program() + " > libs.txt").c_str()), 0);
    const std::string libs = slurp("libs.txt");
    ASSERT_NE(libs.find("libc.so"), std::string::npos) << libs;
    for (const char* screen : {"libSDL2", "libchafa", "libglib", "libncurses", "libX11", "libpulse"})
        EXPECT_EQ(libs.find(screen), std::string::npos) << screen << " in\n" << libs;
}

TEST(BatchVector, SvgAndPdfRenderToTheFramebuffersPage) {
    test_kit::Scratch dir;
    if (std::system("command -v rsvg-convert > /dev/null && command -v pdftoppm > /dev/null") != 0)
        GTEST_SKIP() << "rsvg-convert or pdftoppm missing (scripts/install-deps.sh installs them)";
    for (const shell::DemonstrationSample& s : shell::demonstration_samples()) {
        if (!chart_type_available(s.chart_type)) continue;
        const std::string raw = (samples / s.raw_data).string(), type = s.chart_type;
        ASSERT_EQ(run("chart " + raw + " --type " + type + " -o page.png"), 0) << type;
        ASSERT_EQ(run("chart " + raw + " --type " + type + " -o page.svg"), 0) << type;
        ASSERT_EQ(run("chart " + raw + " --type " + type + " -o page.pdf"), 0) << type;
        platform::Framebuffer page;
        ASSERT_TRUE(platform::read_png("page.png", page));
        ASSERT_EQ(std::system("rsvg-convert -f pdf -o svg.pdf page.svg && pdftoppm -r 96 -singlefile svg.pdf svg && "
                              "pdftoppm -r 72 -singlefile page.pdf pdf"),
                  0);
        for (const char* rendered : {"svg.ppm", "pdf.ppm"}) {
            std::vector<bool> ink;
            int w = 0, h = 0;
            ASSERT_TRUE(read_ppm_ink(rendered, ink, w, h)) << rendered;
            EXPECT_EQ(w, page.width);
            EXPECT_EQ(h, page.height);
            EXPECT_GE(ink_within_one_pixel(page, ink, w, h), 0.99) << type << " " << rendered;
        }
    }
}

// Dotted and dashed lines either way, the bitmap font's dots and filled bars lie on whole
// pixels in a vector page, so rendered at its size it is the framebuffer's page exactly:
// every pixel in its palette colour, none blurred.
TEST(BatchVector, DashesDotsAndBarsRenderPixelForPixel) {
    test_kit::Scratch dir;
    if (std::system("command -v rsvg-convert > /dev/null") != 0) GTEST_SKIP() << "rsvg-convert missing";
    using namespace platform;
    open_device(DeviceSpec{DeviceKind::screen, 64, 48, 96, 96});
    DisplayList list;
    attach_display_list(&list);
    setcolor(WHITE);
    setlinestyle(DOTTED_LINE, 0, NORM_WIDTH);
    line(2, 2, 61, 2);
    line(61, 4, 2, 4);
    setcolor(LIGHTGREEN);
    setlinestyle(DASHED_LINE, 0, NORM_WIDTH);
    line(1, 4, 1, 43);
    line(3, 43, 3, 4);
    setfillstyle(SOLID_FILL, RED);
    bar(20, 8, 40, 18);
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    setcolor(YELLOW);
    outtextxy(8, 24, "QVZ 8");
    const Framebuffer page = current_page();
    list.width = page.width;
    list.height = page.height;
    attach_display_list(nullptr);
    closegraph();
    std::string svg;
    ASSERT_TRUE(encode_vector_page(list, VectorFormat::svg, svg));
    ASSERT_TRUE(write_file_atomic("page.svg", svg.data(), svg.size()));
    ASSERT_EQ(std::system("rsvg-convert -o rendered.png page.svg"), 0);
    Framebuffer got;
    ASSERT_TRUE(read_png("rendered.png", got)) << "a pixel off the palette: a blurred edge";
    ASSERT_EQ(got.width, page.width);
    EXPECT_EQ(got.pixels, page.pixels);
    EXPECT_NE(svg.find("stroke-dasharray"), std::string::npos) << "the dots as one dashed line";
}

TEST(BatchChart, APageOfAnySizeIsDrawnAtThatSize) {
    test_kit::Scratch dir;
    ASSERT_EQ(run("chart " + (samples / "shaft.dat").string() + " --type XBAR_R --size 1600x1200 -o big.png"), 0);
    platform::Framebuffer page;
    ASSERT_TRUE(platform::read_png("big.png", page));
    EXPECT_EQ(page.width, 1600);
    EXPECT_EQ(page.height, 1200);
}

}  // namespace
