#include "platform/headless.h"

#include <algorithm>

#include "platform/exit.h"

namespace platform {

HeadlessConsole& HeadlessConsole::push(const InputEvent& e) {
    steps_.push_back(Step{false, e});
    return *this;
}

HeadlessConsole& HeadlessConsole::key(int code) {
    InputEvent e;
    e.kind = InputEvent::Kind::key;
    e.key = code & 0xFF;
    return push(e);
}

HeadlessConsole& HeadlessConsole::keys(std::string_view text) {
    for (char c : text) key(static_cast<unsigned char>(c));
    return *this;
}

HeadlessConsole& HeadlessConsole::ext(int scan_code) {
    InputEvent e;
    e.kind = InputEvent::Kind::key;
    e.key = extended_key | (scan_code & 0xFF);
    return push(e);
}

HeadlessConsole& HeadlessConsole::line(std::string_view text) { return keys(text).key('\r'); }

HeadlessConsole& HeadlessConsole::click(int button, int col, int row) {
    InputEvent e;
    e.kind = InputEvent::Kind::mouse;
    e.mouse = MouseEvent{MouseEvent::Kind::press, button, col, row};
    push(e);
    e.mouse.kind = MouseEvent::Kind::release;
    return push(e);
}

HeadlessConsole& HeadlessConsole::move(int col, int row) {
    InputEvent e;
    e.kind = InputEvent::Kind::mouse;
    e.mouse = MouseEvent{MouseEvent::Kind::move, -1, col, row};
    return push(e);
}

HeadlessConsole& HeadlessConsole::pause() {
    steps_.push_back(Step{true, {}});
    return *this;
}

void HeadlessConsole::present(const TextScreen& s) {
    ++presents;
    if (recording_) {
        std::string text = screen_text(s);
        if (screens.empty() || screens.back() != text || !(models.back().cells == s.cells)) {
            screens.push_back(std::move(text));
            models.push_back(s);
        }
    }
    if (on_present) on_present(s);
}

InputEvent HeadlessConsole::next_event(int timeout_ms) {
    // A held-back rest of the script: a poll that does not wait finds nothing; a wait takes
    // the pause away (a read with a timeout then comes back empty once).
    while (!steps_.empty() && steps_.front().pause) {
        if (timeout_ms == 0) return {};
        steps_.pop_front();
        if (timeout_ms > 0) return {};
    }
    if (paced_ && timeout_ms == 0 && !steps_.empty() && ++quick_polls_ < 1000) return {};
    if (!steps_.empty()) {
        idle_polls_ = 0;
        quick_polls_ = 0;
        InputEvent e = steps_.front().event;
        steps_.pop_front();
        return e;
    }
    // A blocking read, or a polling loop that keeps asking, can never be answered.
    if (timeout_ms < 0 || ++idle_polls_ > 2000) {
        idle_polls_ = 0;
        throw ScriptExhausted();
    }
    return {};
}

bool HeadlessConsole::shown(std::string_view text) const {
    const std::string compact = single_blanks(text);
    for (const auto& s : screens) {
        if (s.find(text) != std::string::npos) return true;
        std::string stream = s;  // text that ran on from one row to the next
        std::erase(stream, '\n');
        if (stream.find(text) != std::string::npos) return true;
        if (boxed_text(s).find(compact) != std::string::npos) return true;
    }
    return false;
}

const TextScreen* HeadlessConsole::last_screen_with(std::string_view text) const {
    for (std::size_t i = screens.size(); i-- > 0;)
        if (screens[i].find(text) != std::string::npos) return &models[i];
    return nullptr;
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

std::string screen_text(const TextScreen& s) {
    std::string out;
    out.reserve(static_cast<std::size_t>(text_rows) * (text_cols + 1));
    for (int y = 1; y <= text_rows; ++y) {
        for (int x = 1; x <= text_cols; ++x) out.push_back(static_cast<char>(s.at(x, y).ch));
        out.push_back('\n');
    }
    return out;
}

std::string single_blanks(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c != ' ' || (!out.empty() && out.back() != ' ')) out.push_back(c);
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

std::string boxed_text(const std::string& screen) {
    std::string joined;
    std::size_t begin = 0;
    while (begin < screen.size()) {
        std::size_t end = screen.find('\n', begin);
        if (end == std::string::npos) end = screen.size();
        std::string_view row(screen.data() + begin, end - begin);
        std::size_t l = row.find('\xBA'), r = row.rfind('\xBA');
        if (l != std::string_view::npos && r > l + 1) joined += std::string(row.substr(l + 1, r - l - 1)) + ' ';
        begin = end + 1;
    }
    return single_blanks(joined);
}

}  // namespace platform
