// Showing finished pages: inline in the terminal (kitty or sixel graphics through chafa),
// in an SDL2 window, as a character-cell picture in the text console, or not at all (PNG
// capture only). Also the capture of every shown page and the wait for a key or a click.
#include <SDL.h>
#include <chafa.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/files.h"
#include "platform/devices/graphics_show.h"

namespace platform {
namespace gfx {

namespace {

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// The page's colours as RGBA pixels.
std::vector<std::uint8_t> page_rgba(const Framebuffer& page) {
    std::vector<std::uint8_t> rgba(page.pixels.size() * 4);
    for (std::size_t i = 0; i < page.pixels.size(); ++i) {
        const std::uint32_t c = palette_rgb(page.pixels[i]);
        rgba[4 * i] = (c >> 16) & 0xFF;
        rgba[4 * i + 1] = (c >> 8) & 0xFF;
        rgba[4 * i + 2] = c & 0xFF;
        rgba[4 * i + 3] = 0xFF;
    }
    return rgba;
}

// ---- input common to every viewer ------------------------------------------------------------
// A code from the terminal: a key, or a click counted by the mouse driver since the last
// poll. -1 when nothing came.
int poll_terminal() {
    if (!backend()) return -1;
    if (kbhit()) return getch();
    if (backend()->has_mouse()) {
        int presses[3];
        for (int b = 0; b < 3; ++b) {
            int ax = 5, bx = b, cx = 0, dx = 0;
            mouse_driver(ax, bx, cx, dx);
            presses[b] = bx;
        }
        if (presses[0] > 0 || presses[2] > 0) return 1;
        if (presses[1] > 0) return 2;
    }
    return -1;
}

const std::string& last_capture_path();

class Viewer {
public:
    virtual ~Viewer() = default;
    virtual bool start() = 0;
    virtual void show(const Framebuffer& page, std::string_view name) = 0;
    // A key code or click code, or -1 after waiting a short while.
    virtual int poll() {
        if (!backend()) return 27;  // nothing could ever answer
        return poll_terminal();
    }
    virtual void stop() {}
};

// ---- the character-cell picture ------------------------------------------------------------------
ChafaTermInfo* detect_terminal();

// On a terminal that takes raw output: the terminal-graphics library's symbols (sextants,
// braille, blocks) in the richest colours the terminal has, over all rows but the last,
// which says where the page was saved or how to save it. Elsewhere (the test console) the
// screen model in CP437 half blocks.
class TextViewer : public Viewer {
public:
    bool start() override {
        raw_ = backend() && backend()->can_write_raw();
        if (raw_) {
            term_ = detect_terminal();
            backend()->suspend_screen();
        }
        return true;
    }
    void show(const Framebuffer& page, std::string_view) override {
        if (raw_) {
            backend()->write_raw(symbol_picture(page));
            return;
        }
        const std::vector<std::uint8_t> cells = text_picture(page);
        TextScreen& s = screen();
        for (std::size_t i = 0; i < s.cells.size(); ++i) s.cells[i] = Cell{cells[2 * i], cells[2 * i + 1]};
        set_cursor(CursorShape::off);
        flush();
    }
    void stop() override {
        if (raw_) backend()->resume_screen();
        raw_ = false;
        if (term_) chafa_term_info_unref(term_);
        term_ = nullptr;
        set_cursor(CursorShape::normal);
    }

private:
    std::string symbol_picture(const Framebuffer& page) {
        int cols = text_cols, rows = text_rows;
        winsize ws{};
        if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 1) {
            cols = ws.ws_col;
            rows = ws.ws_row;
        }
        ChafaCanvasConfig* cfg = chafa_canvas_config_new();
        chafa_canvas_config_set_pixel_mode(cfg, CHAFA_PIXEL_MODE_SYMBOLS);
        ChafaCanvasMode mode = CHAFA_CANVAS_MODE_INDEXED_16;
        if (term_ && chafa_term_info_have_seq(term_, CHAFA_TERM_SEQ_SET_COLOR_FGBG_DIRECT))
            mode = CHAFA_CANVAS_MODE_TRUECOLOR;
        else if (term_ && chafa_term_info_have_seq(term_, CHAFA_TERM_SEQ_SET_COLOR_FGBG_256))
            mode = CHAFA_CANVAS_MODE_INDEXED_240;
        chafa_canvas_config_set_canvas_mode(cfg, mode);
        ChafaSymbolMap* symbols = chafa_symbol_map_new();
        const std::string term = env("TERM");
        const bool plain_console = term.rfind("linux", 0) == 0 || term.rfind("vt", 0) == 0;
        chafa_symbol_map_add_by_tags(
            symbols, static_cast<ChafaSymbolTags>(
                         CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_SPACE |
                         (plain_console ? 0
                                        : CHAFA_SYMBOL_TAG_BORDER | CHAFA_SYMBOL_TAG_SEXTANT |
                                              CHAFA_SYMBOL_TAG_BRAILLE | CHAFA_SYMBOL_TAG_DIAGONAL)));
        chafa_canvas_config_set_symbol_map(cfg, symbols);
        chafa_canvas_config_set_geometry(cfg, cols, rows - 1);
        chafa_canvas_config_set_work_factor(cfg, 1.0f);
        ChafaCanvas* canvas = chafa_canvas_new(cfg);
        const std::vector<std::uint8_t> rgba = highlight_widened_rgba(page);
        chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(), page.width,
                                     page.height, page.width * 4);
        // Each row is placed by itself: a full row leaves the cursor waiting to wrap, so a
        // bare line feed after it would skip a row.
        GString* out = chafa_canvas_print(canvas, term_);
        std::string bytes;
        const std::string_view text(out->str, out->len);
        int row = 1;
        for (std::size_t at = 0; at <= text.size() && row < rows; ++row) {
            std::size_t end = text.find('\n', at);
            if (end == std::string_view::npos) end = text.size();
            bytes += "\x1b[" + std::to_string(row) + ";1H";
            bytes.append(text.substr(at, end - at));
            at = end + 1;
        }
        g_string_free(out, TRUE);
        chafa_canvas_unref(canvas);
        chafa_symbol_map_unref(symbols);
        chafa_canvas_config_unref(cfg);
        std::string line = picture_notice(last_capture_path());
        if (line.size() > static_cast<std::size_t>(cols)) line.resize(static_cast<std::size_t>(cols));
        bytes += "\x1b[0m\x1b[" + std::to_string(rows) + ";1H\x1b[2K" + line;
        return bytes;
    }

    bool raw_ = false;
    ChafaTermInfo* term_ = nullptr;
};

// ---- nothing shown: only the capture --------------------------------------------------------------
// The page is not shown, so the bottom row of the text screen says where it went and that a
// key goes on; the row is given back when graphics close.
class PngViewer : public Viewer {
public:
    bool start() override { return true; }
    void show(const Framebuffer&, std::string_view) override {
        if (!backend()) return;
        if (!saved_) {
            gettext(1, text_rows, text_cols, text_rows, row_);
            saved_ = true;
        }
        const std::string line = png_only_notice(last_capture_path());
        for (int x = 1; x <= text_cols; ++x) {
            const std::size_t i = static_cast<std::size_t>(x - 1);
            put_cell(x, text_rows, static_cast<std::uint8_t>(i < line.size() ? line[i] : ' '), 0x70);
        }
        flush();
    }
    void stop() override {
        if (!saved_ || !backend()) return;
        puttext(1, text_rows, text_cols, text_rows, row_);
        flush();
        saved_ = false;
    }

private:
    bool saved_ = false;
    std::uint8_t row_[2 * text_cols] = {};
};

// ---- an SDL2 window --------------------------------------------------------------------------------
// The DOS scan code of a window key that is an extended key, or 0.
int extended_scan(SDL_Keycode k, Uint16 mod) {
    const bool ctrl = mod & KMOD_CTRL;
    if (k >= SDLK_F1 && k <= SDLK_F10) return scan::f1 + static_cast<int>(k - SDLK_F1);
    switch (k) {
        case SDLK_TAB: return (mod & KMOD_SHIFT) ? scan::shift_tab : 0;
        case SDLK_HOME: return ctrl ? scan::ctrl_home : scan::home;
        case SDLK_END: return ctrl ? scan::ctrl_end : scan::end;
        case SDLK_UP: return ctrl ? scan::ctrl_up : scan::up;
        case SDLK_DOWN: return ctrl ? scan::ctrl_down : scan::down;
        case SDLK_LEFT: return ctrl ? scan::ctrl_left : scan::left;
        case SDLK_RIGHT: return ctrl ? scan::ctrl_right : scan::right;
        case SDLK_PAGEUP: return ctrl ? scan::ctrl_pgup : scan::pgup;
        case SDLK_PAGEDOWN: return ctrl ? scan::ctrl_pgdn : scan::pgdn;
        case SDLK_INSERT: return scan::insert;
        case SDLK_DELETE: return scan::del;
        default: return 0;
    }
}

class WindowViewer : public Viewer {
public:
    bool start() override {
        // The terminal's own handlers must keep INT and TERM (they restore the terminal).
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
        return true;
    }

    void show(const Framebuffer& page, std::string_view name) override {
        const std::string title = "QVZ - " + std::string(name);
        if (!window_ || w_ != page.width || h_ != page.height) {
            destroy();
            w_ = page.width;
            h_ = page.height;
            // QVZ_WINDOW_SCALE=2..4 opens the window larger; the page is scaled to it.
            const int scale = std::clamp(std::atoi(env("QVZ_WINDOW_SCALE").c_str()), 1, 4);
            window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       w_ * scale, h_ * scale, SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
            if (!window_) return;
            renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
            if (!renderer_) return;
            SDL_RenderSetLogicalSize(renderer_, w_, h_);
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_STREAMING, w_, h_);
            SDL_StartTextInput();
        } else {
            SDL_SetWindowTitle(window_, title.c_str());
        }
        if (!texture_) return;
        rgb_.resize(static_cast<std::size_t>(w_) * h_);
        for (std::size_t i = 0; i < rgb_.size(); ++i) rgb_[i] = 0xFF000000u | palette_rgb(page.pixels[i]);
        SDL_UpdateTexture(texture_, nullptr, rgb_.data(), w_ * 4);
        redraw();
    }

    int poll() override {
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, backend() ? 5 : 20)) {
            int code = handle(e);
            while (code < 0 && SDL_PollEvent(&e)) code = handle(e);
            if (code >= 0) return code;
        }
        return poll_terminal();
    }

    void stop() override {
        destroy();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool ok() const { return texture_ != nullptr; }

private:
    void redraw() {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
    }

    void destroy() {
        if (texture_) SDL_DestroyTexture(texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) {
            SDL_StopTextInput();
            SDL_DestroyWindow(window_);
        }
        texture_ = nullptr;
        renderer_ = nullptr;
        window_ = nullptr;
    }

    // A window event as a wait result, or -1.
    int handle(const SDL_Event& e) {
        switch (e.type) {
            case SDL_MOUSEBUTTONDOWN:
                return e.button.button == SDL_BUTTON_RIGHT ? 2 : 1;
            case SDL_TEXTINPUT: {
                // The first character of the UTF-8 text, as its CP437 code.
                const unsigned char* s = reinterpret_cast<const unsigned char*>(e.text.text);
                char32_t u = s[0];
                if (s[0] >= 0xC0) {
                    int n = s[0] >= 0xF0 ? 3 : s[0] >= 0xE0 ? 2 : 1;
                    u = s[0] & (0x3F >> n);
                    for (int i = 1; i <= n && s[i]; ++i) u = (u << 6) | (s[i] & 0x3F);
                }
                if (u < 0x80) return static_cast<int>(u);
                int c = unicode_to_cp437(u);
                return c > 0 ? c : -1;
            }
            case SDL_KEYDOWN: {
                const SDL_Keycode k = e.key.keysym.sym;
                const bool ctrl = e.key.keysym.mod & KMOD_CTRL;
                if (ctrl && k == SDLK_c) {
                    // Ctrl-C in the window does what it does in the terminal.
                    if (break_mode() == BreakMode::exit_program) exit_program(130);
                    return break_mode() == BreakMode::as_key ? 3 : -1;
                }
                if (ctrl && k >= SDLK_a && k <= SDLK_z) return k - SDLK_a + 1;
                switch (k) {
                    case SDLK_RETURN: case SDLK_KP_ENTER: return 13;
                    case SDLK_ESCAPE: return 27;
                    case SDLK_BACKSPACE: return 8;
                    case SDLK_TAB:
                        if (!(e.key.keysym.mod & KMOD_SHIFT)) return 9;
                        break;
                    default: break;
                }
                // Function and cursor keys are extended keys: 0, with the scan code left
                // waiting on the console as for a key typed in the terminal.
                const int scan = extended_scan(k, e.key.keysym.mod);
                if (scan > 0) {
                    push_key(extended_key | scan);
                    return getch();
                }
                return -1;  // printable keys arrive as text input
            }
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                    e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                    redraw();
                return -1;
            case SDL_QUIT:
                return 27;  // closing the window is as Esc
            default:
                return -1;
        }
    }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int w_ = 0, h_ = 0;
    std::vector<std::uint32_t> rgb_;
};

// ---- inline in the terminal (kitty or sixel graphics) -----------------------------------------------
ChafaPixelMode terminal_pixel_mode(ChafaTermInfo* ti) {
    if (chafa_term_info_have_seq(ti, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1))
        return CHAFA_PIXEL_MODE_KITTY;
    if (chafa_term_info_have_seq(ti, CHAFA_TERM_SEQ_BEGIN_SIXELS)) return CHAFA_PIXEL_MODE_SIXELS;
    return CHAFA_PIXEL_MODE_SYMBOLS;
}

ChafaTermInfo* detect_terminal() {
    gchar** envp = g_get_environ();
    ChafaTermInfo* ti = chafa_term_db_detect(chafa_term_db_get_default(), envp);
    g_strfreev(envp);
    return ti;
}

bool terminal_speaks_pictures() {
    ChafaTermInfo* ti = detect_terminal();
    if (!ti) return false;
    const bool yes = terminal_pixel_mode(ti) != CHAFA_PIXEL_MODE_SYMBOLS;
    chafa_term_info_unref(ti);
    return yes;
}

class InlineViewer : public Viewer {
public:
    bool start() override {
        if (!backend() || !backend()->can_write_raw()) return false;
        term_ = detect_terminal();
        if (!term_) return false;
        mode_ = terminal_pixel_mode(term_);
        if (mode_ == CHAFA_PIXEL_MODE_SYMBOLS) return false;
        backend()->suspend_screen();
        suspended_ = true;
        return true;
    }

    void show(const Framebuffer& page, std::string_view) override {
        // The picture fills the terminal's 80 x 25 top-left cells, or its pixel size scaled
        // to them when the terminal tells its cell size.
        int cols = text_cols, rows = text_rows, cell_w = 8, cell_h = 16;
        winsize ws{};
        if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
            cols = ws.ws_col;
            rows = ws.ws_row - 1;
        }
        int cw = 0, ch = 0;
        if (backend()->cell_pixels(cw, ch)) {
            cell_w = cw;
            cell_h = ch;
        }
        // Keep the page's proportions inside cols x rows cells.
        int w = cols, h = rows;
        const double page_aspect = static_cast<double>(page.width) / page.height;
        if (static_cast<double>(w * cell_w) / (h * cell_h) > page_aspect)
            w = std::max(1, static_cast<int>(h * cell_h * page_aspect / cell_w));
        else
            h = std::max(1, static_cast<int>(w * cell_w / page_aspect / cell_h));
        if (mode_ == CHAFA_PIXEL_MODE_KITTY) {
            // Kitty takes the page as PNG data and scales it to w x h cells itself.
            backend()->write_raw("\x1b[H" + kitty_png_picture(encode_png(page), w, h));
            return;
        }
        ChafaCanvasConfig* cfg = chafa_canvas_config_new();
        chafa_canvas_config_set_pixel_mode(cfg, mode_);
        chafa_canvas_config_set_canvas_mode(cfg, CHAFA_CANVAS_MODE_TRUECOLOR);
        chafa_canvas_config_set_cell_geometry(cfg, cell_w, cell_h);
        chafa_canvas_config_set_geometry(cfg, w, h);
        ChafaCanvas* canvas = chafa_canvas_new(cfg);
        const std::vector<std::uint8_t> rgba = page_rgba(page);
        chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(), page.width,
                                     page.height, page.width * 4);
        GString* out = chafa_canvas_print(canvas, term_);
        std::string bytes = "\x1b[H";  // the picture starts at the top left
        bytes.append(out->str, out->len);
        g_string_free(out, TRUE);
        chafa_canvas_unref(canvas);
        chafa_canvas_config_unref(cfg);
        backend()->write_raw(bytes);
    }

    void stop() override {
        // Kitty keeps its pictures over the text until they are deleted.
        if (suspended_ && mode_ == CHAFA_PIXEL_MODE_KITTY) backend()->write_raw("\x1b_Ga=d\x1b\\");
        if (suspended_) backend()->resume_screen();
        suspended_ = false;
        if (term_) chafa_term_info_unref(term_);
        term_ = nullptr;
    }

private:
    ChafaTermInfo* term_ = nullptr;
    ChafaPixelMode mode_ = CHAFA_PIXEL_MODE_SYMBOLS;
    bool suspended_ = false;
};

// ---- the session ------------------------------------------------------------------------------
struct Session {
    bool dirty = true;
    std::string last_name = "page";
    bool chosen = false;
    PageView view = PageView::text;
    std::unique_ptr<Viewer> viewer;
};
Session session;
int capture_count = 0;
std::string last_capture;  // the file the page last shown was saved as, or empty
int wait_limit_ms = 0;
bool capture_failure_reported = false;

bool display_available() { return !env("DISPLAY").empty() || !env("WAYLAND_DISPLAY").empty(); }

std::unique_ptr<Viewer> make_viewer(PageView v) {
    switch (v) {
        case PageView::inline_image: return std::make_unique<InlineViewer>();
        case PageView::window: return std::make_unique<WindowViewer>();
        case PageView::text: return std::make_unique<TextViewer>();
        case PageView::png_only: return std::make_unique<PngViewer>();
    }
    return std::make_unique<TextViewer>();
}

// Chooses and starts the viewer: the forced one or the first that works, in the order
// inline, window, text.
void choose_viewer() {
    session.chosen = true;
    const std::string forced = env("QVZ_GRAPHICS");
    std::vector<PageView> order;
    if (forced == "png") order = {PageView::png_only};
    else if (forced == "text") order = {PageView::text};
    else if (forced == "window") order = {PageView::window, PageView::text};
    else if (forced == "inline") order = {PageView::inline_image, PageView::window, PageView::text};
    else {
        if (backend() && backend()->can_write_raw() && terminal_speaks_pictures())
            order.push_back(PageView::inline_image);
        if (display_available()) order.push_back(PageView::window);
        order.push_back(PageView::text);
    }
    for (PageView v : order) {
        if (v == PageView::window && !display_available()) continue;
        auto viewer = make_viewer(v);
        if (viewer->start()) {
            session.view = v;
            session.viewer = std::move(viewer);
            return;
        }
    }
    session.view = PageView::png_only;
    session.viewer = std::make_unique<PngViewer>();
}

void capture(const Framebuffer& page, std::string_view name) {
    last_capture.clear();
    const std::string dir = env("QVZ_CAPTURE_DIR");
    if (dir.empty()) return;
    // The capture directory is made when it does not exist yet (one level, as named).
    if (!is_directory(dir)) ::mkdir(dir.c_str(), 0777);
    const std::string path = dir + "/" + capture_name(++capture_count, name);
    if (write_png(page, path)) {
        last_capture = path;
    } else if (!capture_failure_reported) {
        capture_failure_reported = true;
        std::fprintf(stderr, "QVZ: the page cannot be saved as %s\n", path.c_str());
    }
}

const std::string& last_capture_path() { return last_capture; }

}  // namespace

void page_touched() { session.dirty = true; }

std::string kitty_png_picture(const std::vector<std::uint8_t>& png, int cols, int rows) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string b64;
    b64.reserve((png.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < png.size(); i += 3) {
        const std::uint32_t v = (static_cast<std::uint32_t>(png[i]) << 16) |
                                (i + 1 < png.size() ? static_cast<std::uint32_t>(png[i + 1]) << 8 : 0) |
                                (i + 2 < png.size() ? png[i + 2] : 0);
        b64 += digits[(v >> 18) & 63];
        b64 += digits[(v >> 12) & 63];
        b64 += i + 1 < png.size() ? digits[(v >> 6) & 63] : '=';
        b64 += i + 2 < png.size() ? digits[v & 63] : '=';
    }
    // Chunks of at most 4096 characters; the first carries the keys, m=1 while more follow.
    constexpr std::size_t chunk = 4096;
    std::string out;
    for (std::size_t at = 0; at < b64.size() || at == 0; at += chunk) {
        const bool more = at + chunk < b64.size();
        out += "\x1b_G";
        if (at == 0)
            out += "a=T,f=100,q=2,c=" + std::to_string(cols) + ",r=" + std::to_string(rows) + ",";
        out += more ? "m=1;" : "m=0;";
        out += b64.substr(at, chunk);
        out += "\x1b\\";
        if (b64.empty()) break;
    }
    return out;
}

std::vector<std::uint8_t> highlight_widened_rgba(const Framebuffer& page) {
    // The pattern highlight (a yellow ring one pixel wide) is widened to five pixels, so that
    // it weighs enough in its cells to keep its colour.
    Framebuffer widened = page;
    constexpr std::uint8_t highlight = 14;
    constexpr int reach = 2;
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x) {
            if ((page.at(x, y) & 15) != highlight) continue;
            for (int dy = -reach; dy <= reach; ++dy)
                for (int dx = -reach; dx <= reach; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < page.width && ny < page.height)
                        widened.pixels[static_cast<std::size_t>(ny) * page.width + nx] = highlight;
                }
        }
    return page_rgba(widened);
}

std::string picture_notice(const std::string& saved_as) {
    if (saved_as.empty()) return "Press a key.  QVZ_CAPTURE_DIR=DIR saves every chart as a PNG file in DIR.";
    return "Press a key.  Saved as " + saved_as;
}

std::string png_only_notice(const std::string& saved_as) {
    const std::string tail = "  -  press a key";
    if (saved_as.empty()) return "Chart not shown (QVZ_GRAPHICS=png); QVZ_CAPTURE_DIR=DIR saves it" + tail;
    std::string path = saved_as;
    const std::size_t room = text_cols - std::strlen("Chart saved as ") - tail.size();
    if (path.size() > room) path = "..." + path.substr(path.size() - (room - 3));
    return "Chart saved as " + path + tail;
}

void set_wait_limit_ms(int ms) { wait_limit_ms = ms; }

void reset_capture_numbering() {
    capture_count = 0;
    capture_failure_reported = false;
}

void show_open() {
    session.dirty = true;
    session.last_name = "page";
}

void show_close() {
    if (session.viewer) session.viewer->stop();
    session.viewer.reset();
    session.chosen = false;
}

std::string capture_name(int number, std::string_view chart_name) {
    char num[16];
    std::snprintf(num, sizeof num, "%04d-", number);
    std::string name = num;
    for (char c : chart_name) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '_';
        name += keep ? c : '_';
    }
    if (chart_name.empty()) name += "page";
    return name + ".png";
}

std::vector<std::uint8_t> text_picture(const Framebuffer& page) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(text_cols) * text_rows * 2);
    // The colour a half cell shows: the most frequent colour other than black in it, black
    // when it has none (so thin lines stay visible).
    auto half_colour = [&](int x0, int x1, int y0, int y1) {
        int count[16] = {};
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) ++count[page.at(x, y) & 15];
        int best = 0;
        for (int c = 1; c < 16; ++c)
            if (count[c] > 0 && (best == 0 || count[c] > count[best])) best = c;
        return best;
    };
    for (int row = 0; row < text_rows; ++row) {
        const int y0 = row * page.height / text_rows, y2 = (row + 1) * page.height / text_rows;
        const int y1 = (y0 + y2) / 2;
        for (int col = 0; col < text_cols; ++col) {
            const int x0 = col * page.width / text_cols, x1 = (col + 1) * page.width / text_cols;
            const int t = half_colour(x0, x1, y0, y1), b = half_colour(x0, x1, y1, y2);
            std::uint8_t ch = ' ', attr = 0x07;
            if (t == b) {
                if (t != 0) ch = 219, attr = static_cast<std::uint8_t>(t);
            } else if (b == 0) {
                ch = 223, attr = static_cast<std::uint8_t>(t);
            } else if (t == 0) {
                ch = 220, attr = static_cast<std::uint8_t>(b);
            } else if (b < 8) {
                ch = 223, attr = static_cast<std::uint8_t>(t | (b << 4));
            } else if (t < 8) {
                ch = 220, attr = static_cast<std::uint8_t>(b | (t << 4));
            } else {  // two bright colours: the lower one dimmed as the background
                ch = 223, attr = static_cast<std::uint8_t>(t | ((b & 7) << 4));
            }
            const std::size_t i = (static_cast<std::size_t>(row) * text_cols + col) * 2;
            out[i] = ch;
            out[i + 1] = attr;
        }
    }
    return out;
}

}  // namespace gfx

PageView page_view() {
    if (!gfx::session.chosen) gfx::choose_viewer();
    return gfx::session.view;
}

void show_page(std::string_view chart_name) {
    if (!graphics_open()) return;
    gfx::session.last_name = std::string(chart_name);
    gfx::session.dirty = false;
    gfx::capture(current_page(), chart_name);
    if (current_device().kind != DeviceKind::screen) return;
    if (!gfx::session.chosen) gfx::choose_viewer();
    gfx::session.viewer->show(current_page(), chart_name);
}

int wait_key_or_click() {
    if (!graphics_open()) {
        // Outside graphics: the terminal alone.
        for (;;) {
            const int c = gfx::poll_terminal();
            if (c >= 0) return c;
            if (!backend()) return 27;
        }
    }
    if (gfx::session.dirty) show_page(gfx::session.last_name);
    if (!gfx::session.chosen) gfx::choose_viewer();
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        const int c = gfx::session.viewer->poll();
        if (c >= 0) return c;
        if (gfx::wait_limit_ms > 0 &&
            std::chrono::steady_clock::now() - start > std::chrono::milliseconds(gfx::wait_limit_ms))
            return -1;
    }
}

}  // namespace platform
