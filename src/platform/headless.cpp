#include "platform/headless.h"

#include "platform/exit.h"

namespace platform {

HeadlessConsole& HeadlessConsole::key(int code) {
    InputEvent e;
    e.kind = InputEvent::Kind::key;
    e.key = code & 0xFF;
    events_.push_back(e);
    return *this;
}

HeadlessConsole& HeadlessConsole::keys(std::string_view text) {
    for (char c : text) key(static_cast<unsigned char>(c));
    return *this;
}

HeadlessConsole& HeadlessConsole::ext(int scan_code) {
    InputEvent e;
    e.kind = InputEvent::Kind::key;
    e.key = extended_key | (scan_code & 0xFF);
    events_.push_back(e);
    return *this;
}

HeadlessConsole& HeadlessConsole::line(std::string_view text) { return keys(text).key('\r'); }

HeadlessConsole& HeadlessConsole::click(int button, int col, int row) {
    InputEvent e;
    e.kind = InputEvent::Kind::mouse;
    e.mouse = MouseEvent{MouseEvent::Kind::press, button, col, row};
    events_.push_back(e);
    e.mouse.kind = MouseEvent::Kind::release;
    events_.push_back(e);
    return *this;
}

HeadlessConsole& HeadlessConsole::move(int col, int row) {
    InputEvent e;
    e.kind = InputEvent::Kind::mouse;
    e.mouse = MouseEvent{MouseEvent::Kind::move, -1, col, row};
    events_.push_back(e);
    return *this;
}

InputEvent HeadlessConsole::next_event(int timeout_ms) {
    if (paced_ && timeout_ms == 0 && !events_.empty() && ++quick_polls_ < 1000) return {};
    if (!events_.empty()) {
        idle_polls_ = 0;
        quick_polls_ = 0;
        InputEvent e = events_.front();
        events_.pop_front();
        return e;
    }
    // A blocking read, or a polling loop that keeps asking, can never be answered.
    if (timeout_ms < 0 || ++idle_polls_ > 2000) {
        idle_polls_ = 0;
        throw ScriptExhausted();
    }
    return {};
}

HeadlessConsole& use_headless_console(bool mouse) {
    auto owned = std::make_unique<HeadlessConsole>(mouse);
    HeadlessConsole& ref = *owned;
    install_backend(std::move(owned));
    set_exit_throws(true);
    return ref;
}

std::string row_text(int y) { return text_at(1, y, text_cols); }

std::string text_at(int x, int y, int n) {
    std::string s;
    for (int i = 0; i < n && x + i <= text_cols; ++i) s.push_back(static_cast<char>(screen().at(x + i, y).ch));
    return s;
}

int attr_at(int x, int y) { return screen().at(x, y).attr; }

}  // namespace platform
