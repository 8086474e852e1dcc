// The screen viewers (see screen_viewers.h): inline in the terminal (kitty or sixel graphics
// through chafa), in an SDL2 window, or as a character-cell picture in the text console.
#include <SDL.h>
#include <chafa.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/devices/graphics_show.h"
#include "platform/exit.h"
#include "platform/viewers/screen_viewers.h"

namespace platform::gfx {

namespace {

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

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

}  // namespace

bool terminal_speaks_pictures() {
    ChafaTermInfo* ti = detect_terminal();
    if (!ti) return false;
    const bool yes = terminal_pixel_mode(ti) != CHAFA_PIXEL_MODE_SYMBOLS;
    chafa_term_info_unref(ti);
    return yes;
}

std::unique_ptr<Viewer> make_screen_viewer(PageView view) {
    switch (view) {
        case PageView::inline_image: return std::make_unique<InlineViewer>();
        case PageView::window: return std::make_unique<WindowViewer>();
        case PageView::text: return std::make_unique<TextViewer>();
        case PageView::png_only: break;
    }
    return nullptr;
}

}  // namespace platform::gfx
