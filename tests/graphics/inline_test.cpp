// Pages shown inline in the terminal: the console back end is asked to put the text screen
// aside, receives the picture as kitty or sixel graphics, and gets the text screen back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/graphics_testpage.h"

using namespace platform;

namespace {

// A terminal back end that can take raw bytes; one scripted key answers the wait.
class PictureTerminal : public ConsoleBackend {
public:
    std::string raw;
    int suspends = 0, resumes = 0;
    bool key_sent = false;

    void present(const TextScreen&) override {}
    InputEvent next_event(int) override {
        InputEvent e;
        if (key_sent) return e;
        key_sent = true;
        e.kind = InputEvent::Kind::key;
        e.key = 'q';
        return e;
    }
    bool has_mouse() const override { return false; }
    void bell() override {}
    void leave_program_mode() override {}
    void enter_program_mode() override {}
    void shutdown() override {}
    bool can_write_raw() const override { return true; }
    void suspend_screen() override { ++suspends; }
    void write_raw(std::string_view bytes) override { raw += bytes; }
    void resume_screen() override { ++resumes; }
    bool cell_pixels(int& w, int& h) override {
        if (cell_w == 0) return false;
        w = cell_w;
        h = cell_h;
        return true;
    }
    int cell_w = 0, cell_h = 16;
};

// The payload of a kitty command sequence: the base64 chunks joined and decoded.
std::vector<std::uint8_t> kitty_payload(const std::string& raw) {
    std::string b64;
    for (std::size_t at = raw.find("\x1b_G"); at != std::string::npos; at = raw.find("\x1b_G", at + 1)) {
        const std::size_t semi = raw.find(';', at), end = raw.find("\x1b\\", at);
        if (semi != std::string::npos && semi < end) b64 += raw.substr(semi + 1, end - semi - 1);
    }
    std::vector<std::uint8_t> out;
    std::uint32_t acc = 0;
    int bits = 0;
    for (char c : b64) {
        const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        const char* p = c ? std::strchr(digits, c) : nullptr;
        if (!p) continue;
        acc = (acc << 6) | static_cast<std::uint32_t>(p - digits);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<std::uint8_t>((acc >> bits) & 0xFF));
        }
    }
    return out;
}

struct Env {
    std::string name;
    std::string old;
    bool had;
    Env(const char* n, const char* v) : name(n) {
        const char* o = std::getenv(n);
        had = o != nullptr;
        if (o) old = o;
        if (v) setenv(n, v, 1);
        else unsetenv(n);
    }
    ~Env() {
        if (had) setenv(name.c_str(), old.c_str(), 1);
        else unsetenv(name.c_str());
    }
};

}  // namespace

TEST(Inline, KittyTerminalGetsThePictureAndTheTextScreenBack) {
    Env term("TERM", "xterm-kitty"), kitty("KITTY_WINDOW_ID", "1"), mode("QVZ_GRAPHICS", nullptr),
        display("DISPLAY", nullptr), wayland("WAYLAND_DISPLAY", nullptr);
    auto owned = std::make_unique<PictureTerminal>();
    PictureTerminal& t = *owned;
    install_backend(std::move(owned));
    int gd = 0, gm = 0;
    initgraph(&gd, &gm, "");
    draw_test_page();
    EXPECT_EQ(page_view(), PageView::inline_image) << "chosen before a window or text";
    show_page("INLINE");
    EXPECT_EQ(t.suspends, 1);
    EXPECT_EQ(t.raw.rfind("\x1b[H", 0), 0u) << "the picture starts at the top left";
    EXPECT_NE(t.raw.find("\x1b_Ga=T,f=100,"), std::string::npos) << "kitty graphics commands with PNG data";
    EXPECT_LT(t.raw.size(), 100000u) << "PNG data, not raw pixels";
    // The payload is the page as PNG, and it reads back as the page drawn.
    const std::vector<std::uint8_t> png = kitty_payload(t.raw);
    EXPECT_EQ(png, encode_png(current_page()));
    // 80 x 25 cells of 8 x 16 pixels when the terminal tells nothing: 66 columns keep 4:3.
    EXPECT_NE(t.raw.find(",c=66,r=25,"), std::string::npos) << t.raw.substr(0, 60);
    // A cell size the terminal tells fits the picture to it.
    t.cell_w = 12;
    t.raw.clear();
    show_page("INLINE");
    EXPECT_NE(t.raw.find(",c=44,r=25,"), std::string::npos) << t.raw.substr(0, 60);
    EXPECT_EQ(wait_key_or_click(), 'q');
    closegraph();
    EXPECT_EQ(t.resumes, 1);
    EXPECT_NE(t.raw.find("\x1b_Ga=d"), std::string::npos) << "the picture is deleted afterwards";
}

TEST(Inline, WithoutPictureSupportTheCellPictureIsDrawnInSymbols) {
    Env term("TERM", "vt100"), kitty("KITTY_WINDOW_ID", nullptr), mode("QVZ_GRAPHICS", "inline"),
        display("DISPLAY", nullptr), wayland("WAYLAND_DISPLAY", nullptr), tp("TERM_PROGRAM", nullptr);
    auto owned = std::make_unique<PictureTerminal>();
    PictureTerminal& t = *owned;
    install_backend(std::move(owned));
    int gd = 0, gm = 0;
    initgraph(&gd, &gm, "");
    EXPECT_EQ(page_view(), PageView::text) << "forced inline falls back along the order";
    show_page("TEXT");
    // The character-cell picture in symbols, with no picture commands, and the line below.
    EXPECT_EQ(t.raw.find("\x1b_G"), std::string::npos) << "no kitty commands";
    EXPECT_EQ(t.raw.find("\x1bP"), std::string::npos) << "no sixels";
    EXPECT_EQ(t.raw.rfind("\x1b[1;1H", 0), 0u) << testing::PrintToString(t.raw.substr(0, 40));
    EXPECT_NE(t.raw.find(";1H\x1b[2KQVZ_GRAPHICS=inline: no pictures in this terminal; text instead.  Press a key."),
              std::string::npos)
        << "the last row says why the pictures asked for are not shown";
    EXPECT_EQ(t.suspends, 1);
    closegraph();
    EXPECT_EQ(t.resumes, 1) << "the text screen comes back";
}
