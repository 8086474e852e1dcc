// The window viewer on a virtual X server (Xvfb): the window shows exactly the captured
// page, and a key and a click in the window each end the wait.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/devices/graphics_show.h"
#include "platform/graphics_testpage.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

bool have(const char* program) {
    return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

// A console that never has input, so that only the window can answer.
class QuietConsole : public ConsoleBackend {
public:
    void present(const TextScreen&) override {}
    InputEvent next_event(int timeout_ms) override {
        if (timeout_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(std::min(timeout_ms, 5)));
        return {};
    }
    bool has_mouse() const override { return false; }
    void bell() override {}
    void leave_program_mode() override {}
    void enter_program_mode() override {}
    void shutdown() override {}
};

// An Xvfb server on a display number it picks itself; stopped by the destructor.
class VirtualDisplay {
public:
    VirtualDisplay() {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);  // the server goes when the test dies
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
                   "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        char buf[32] = {};
        std::size_t n = 0;
        while (n < sizeof buf - 1) {
            ssize_t r = read(fds[0], buf + n, 1);
            if (r <= 0 || buf[n] == '\n') break;
            ++n;
        }
        close(fds[0]);
        if (n > 0) display_ = ":" + std::string(buf, n);
    }
    ~VirtualDisplay() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& name() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// Runs a shell script in the background; wait() collects its status.
class Background {
public:
    explicit Background(const std::string& script) {
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    int wait() {
        int status = 0;
        if (pid_ > 0) waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    ~Background() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }

private:
    pid_t pid_ = -1;
};

// Reads an XWD window dump (ZPixmap, 24 or 32 bits per pixel) as 0xRRGGBB values.
bool read_xwd(const std::string& path, int& w, int& h, std::vector<std::uint32_t>& rgb) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto u32 = [&](std::size_t off) -> std::uint32_t {
        return (d[off] << 24) | (d[off + 1] << 16) | (d[off + 2] << 8) | d[off + 3];
    };
    if (d.size() < 100) return false;
    const std::uint32_t header = u32(0), format = u32(8);
    w = static_cast<int>(u32(16));
    h = static_cast<int>(u32(20));
    const std::uint32_t byte_order = u32(28), bpp = u32(44), bpl = u32(48);
    const std::uint32_t rmask = u32(56), gmask = u32(60), bmask = u32(64), ncolors = u32(76);
    if (format != 2 || (bpp != 32 && bpp != 24)) return false;
    const std::size_t base = header + 12u * ncolors;
    if (d.size() < base + static_cast<std::size_t>(bpl) * h) return false;
    auto channel = [](std::uint32_t v, std::uint32_t mask) {
        int shift = 0;
        while (mask && !(mask & 1)) {
            mask >>= 1;
            ++shift;
        }
        return (v >> shift) & mask;
    };
    rgb.assign(static_cast<std::size_t>(w) * h, 0);
    const int bytes = static_cast<int>(bpp / 8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* p = &d[base + static_cast<std::size_t>(y) * bpl + x * bytes];
            std::uint32_t v = 0;
            for (int i = 0; i < bytes; ++i) v |= byte_order == 0 ? p[i] << (8 * i) : p[i] << (8 * (bytes - 1 - i));
            rgb[static_cast<std::size_t>(y) * w + x] =
                (channel(v, rmask) << 16) | (channel(v, gmask) << 8) | channel(v, bmask);
        }
    return true;
}

}  // namespace

TEST(Window, ShowsTheCapturedPageAndAnswersAKeyAndAClick) {
    if (!have("Xvfb") || !have("xdotool") || !have("xwd")) GTEST_SKIP() << "needs xvfb, xdotool, x11-apps";
    VirtualDisplay x;
    ASSERT_FALSE(x.name().empty()) << "Xvfb did not start";
    const fs::path dir = fs::path(QVZ_BINARY_DIR) / "test-tmp" / "window";
    fs::remove_all(dir);
    fs::create_directories(dir);
    setenv("DISPLAY", x.name().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    setenv("QVZ_GRAPHICS", "window", 1);
    setenv("QVZ_CAPTURE_DIR", dir.c_str(), 1);
    gfx::reset_capture_numbering();
    install_backend(std::make_unique<QuietConsole>());

    int gd = 0, gm = 0;
    initgraph(&gd, &gm, "");
    draw_test_page();
    ASSERT_EQ(page_view(), PageView::window);
    const std::string shot = (dir / "shot.xwd").string();
    // Find the window, let it draw, take its picture, then press 'q' in it. The key is sent
    // even when the picture fails, and the wait gives up after a while, so nothing hangs.
    gfx::set_wait_limit_ms(30000);
    const std::string find = "export DISPLAY=" + x.name() +
                             "; for i in $(seq 100); do w=$(xdotool search --onlyvisible --name "
                             "'QVZ - WINTEST' 2>/dev/null | tail -n 1); [ -n \"$w\" ] && break; "
                             "sleep 0.1; done; ";
    // The picture is taken once two pictures in a row agree, so a window still being drawn
    // on a busy machine is not compared.
    Background keys(find + "sleep 0.3; ok=0; prev=; for i in $(seq 40); do xwd -silent -id $w > " + shot +
                    ".new 2>/dev/null || { sleep 0.2; continue; }; cur=$(md5sum < " + shot +
                    ".new); if [ \"$cur\" = \"$prev\" ]; then mv " + shot + ".new " + shot +
                    "; ok=1; break; fi; prev=$cur; sleep 0.25; done; xdotool mousemove --window $w 30 30;"
                    " sleep 0.2; xdotool key q; [ $ok = 1 ]");
    show_page("WINTEST");
    const int key = wait_key_or_click();
    EXPECT_EQ(keys.wait(), 0) << "finding or taking a picture of the window failed";
    EXPECT_EQ(key, 'q');

    int w = 0, h = 0;
    std::vector<std::uint32_t> rgb;
    EXPECT_TRUE(read_xwd(shot, w, h, rgb)) << "no window picture";
    Framebuffer captured;
    ASSERT_TRUE(read_png((dir / "0001-WINTEST.png").string(), captured));
    if (!rgb.empty()) {
        ASSERT_EQ(w, captured.width);
        ASSERT_EQ(h, captured.height);
        std::size_t differ = 0;
        for (std::size_t i = 0; i < rgb.size(); ++i) differ += rgb[i] != palette_rgb(captured.pixels[i]);
        EXPECT_EQ(differ, 0u) << "the window shows the captured page pixel for pixel";
    }

    // A right click, then a left click in the window.
    struct Click {
        int button, answer;
    } clicks[] = {{3, 2}, {1, 1}};
    for (const Click& c : clicks) {
        Background click(find + "xdotool mousemove --window $w 100 100 && sleep 0.2 && xdotool click " +
                         std::to_string(c.button));
        EXPECT_EQ(wait_key_or_click(), c.answer) << "button " << c.button;
        EXPECT_EQ(click.wait(), 0);
    }
    // A function key: 0, then its scan code from the console, as for a terminal key.
    Background f1(find + "xdotool mousemove --window $w 100 100 && sleep 0.2 && xdotool key F1");
    EXPECT_EQ(wait_key_or_click(), 0);
    EXPECT_EQ(getch(), scan::f1);
    EXPECT_EQ(f1.wait(), 0);
    gfx::set_wait_limit_ms(0);

    closegraph();
    unsetenv("QVZ_GRAPHICS");
    unsetenv("QVZ_CAPTURE_DIR");
    unsetenv("DISPLAY");
}
