// Terminal input bytes to DOS keys and mouse events.
#include "platform/key_decoder.h"

#include <array>

#include "platform/cp437.h"

namespace platform {
namespace {

constexpr char esc = '\x1b';
// A control sequence longer than this is garbage; it is skipped rather than waited for.
constexpr std::size_t max_sequence = 40;

// Modifier bits as xterm reports them (parameter value - 1).
constexpr int mod_shift = 1, mod_alt = 2, mod_ctrl = 4;

DecodeResult key_result(int key, std::size_t used) {
    DecodeResult r;
    r.status = DecodeStatus::event;
    r.used = used;
    r.event.kind = InputEvent::Kind::key;
    r.event.key = key;
    return r;
}

DecodeResult ignored(std::size_t used) {
    DecodeResult r;
    r.status = DecodeStatus::ignored;
    r.used = used;
    return r;
}

DecodeResult need_more() { return DecodeResult{}; }

DecodeResult mouse_result(MouseEvent::Kind kind, int button, int col, int row, std::size_t used) {
    DecodeResult r;
    r.status = DecodeStatus::event;
    r.used = used;
    r.event.kind = InputEvent::Kind::mouse;
    r.event.mouse = MouseEvent{kind, button, col < 0 ? 0 : col, row < 0 ? 0 : row};
    return r;
}

// The cursor-block keys and their DOS scan codes: plain, with Ctrl, with Alt.
enum class Nav : std::uint8_t { up, down, left, right, home, end, pgup, pgdn, insert, del };
struct NavCodes {
    int plain, ctrl, alt;
};
constexpr std::array<NavCodes, 10> nav_codes = {{
    {scan::up, scan::ctrl_up, 152},
    {scan::down, scan::ctrl_down, 160},
    {scan::left, scan::ctrl_left, 155},
    {scan::right, scan::ctrl_right, 157},
    {scan::home, scan::ctrl_home, 151},
    {scan::end, scan::ctrl_end, 159},
    {scan::pgup, scan::ctrl_pgup, 153},
    {scan::pgdn, scan::ctrl_pgdn, 161},
    {scan::insert, 146, 162},
    {scan::del, 147, 163},
}};

int nav_key(Nav k, int mods) {
    const NavCodes& c = nav_codes[static_cast<std::size_t>(k)];
    if (mods & mod_ctrl) return extended_key | c.ctrl;
    if (mods & mod_alt) return extended_key | c.alt;
    return extended_key | c.plain;  // Shift with a grey key gives the plain code, as on a PC
}

// Function key n (1-12) with modifiers: the PC's codes, F1 59 … F10 68, F11 133, F12 134;
// Shift, Ctrl and Alt have their own rows.
int function_key(int n, int mods) {
    int row = (mods & mod_alt) ? 3 : (mods & mod_ctrl) ? 2 : (mods & mod_shift) ? 1 : 0;
    if (n <= 10) {
        static constexpr int base[4] = {59, 84, 94, 104};
        return extended_key | (base[row] + n - 1);
    }
    static constexpr int base11[4] = {133, 135, 137, 139};
    return extended_key | (base11[row] + n - 11);
}

// The final bytes that CSI and SS3 sequences share: the arrows, Home, End and F1-F4 with
// the sequence's modifiers, and rxvt's lower-case arrows, which stand for one modifier of
// their own. 0 for any other final byte.
int arrow_or_pf_key(char final, int mods, int lower_case_mods) {
    switch (final) {
        case 'A': return nav_key(Nav::up, mods);
        case 'B': return nav_key(Nav::down, mods);
        case 'C': return nav_key(Nav::right, mods);
        case 'D': return nav_key(Nav::left, mods);
        case 'H': return nav_key(Nav::home, mods);
        case 'F': return nav_key(Nav::end, mods);
        case 'P': return function_key(1, mods);
        case 'Q': return function_key(2, mods);
        case 'R': return function_key(3, mods);
        case 'S': return function_key(4, mods);
        case 'a': return nav_key(Nav::up, lower_case_mods);
        case 'b': return nav_key(Nav::down, lower_case_mods);
        case 'c': return nav_key(Nav::right, lower_case_mods);
        case 'd': return nav_key(Nav::left, lower_case_mods);
        default: return 0;
    }
}

struct Params {
    std::array<int, 4> v{-1, -1, -1, -1};  // -1: not given
    int count = 0;
    char prefix = 0;  // '<', '?', '>' or '='
    bool intermediate = false;
    int get(int i, int fallback) const { return i < count && v[i] >= 0 ? v[i] : fallback; }
};

// Decodes the final byte of a CSI sequence with its parameters.
DecodeResult csi_key(char final, const Params& p, std::size_t used) {
    if (p.prefix || p.intermediate) return ignored(used);
    int mods = p.get(1, 1) - 1;
    if (mods < 0) mods = 0;
    if (int key = arrow_or_pf_key(final, mods, mod_shift)) return key_result(key, used);  // rxvt: Shift-arrows
    switch (final) {
        case 'Z': return key_result(extended_key | scan::shift_tab, used);
        case '~': case '^': case '$': case '@': {
            // rxvt says Ctrl and Shift by the final byte instead of a parameter.
            if (final == '^') mods |= mod_ctrl;
            if (final == '$') mods |= mod_shift;
            if (final == '@') mods |= mod_ctrl | mod_shift;
            switch (p.get(0, 0)) {
                case 1: case 7: return key_result(nav_key(Nav::home, mods), used);
                case 4: case 8: return key_result(nav_key(Nav::end, mods), used);
                case 2: return key_result(nav_key(Nav::insert, mods), used);
                case 3: return key_result(nav_key(Nav::del, mods), used);
                case 5: return key_result(nav_key(Nav::pgup, mods), used);
                case 6: return key_result(nav_key(Nav::pgdn, mods), used);
                case 11: case 12: case 13: case 14: case 15:
                    return key_result(function_key(p.get(0, 0) - 10, mods), used);
                case 17: case 18: case 19: case 20: case 21:
                    return key_result(function_key(p.get(0, 0) - 11, mods), used);
                case 23: case 24:
                    return key_result(function_key(p.get(0, 0) - 12, mods), used);
                default: return ignored(used);  // F13 and beyond, bracketed paste marks
            }
        }
        default: return ignored(used);
    }
}

// SGR (1006) mouse report: CSI < button ; column ; row M (press, motion) or m (release).
DecodeResult sgr_mouse(const Params& p, char final, std::size_t used) {
    if (p.count != 3 || p.intermediate) return ignored(used);
    int b = p.get(0, 0), col = p.get(1, 1) - 1, row = p.get(2, 1) - 1;
    if (b & (64 | 128)) return ignored(used);  // the wheel and extra buttons have no DOS meaning
    static constexpr int dos_button[4] = {0, 2, 1, -1};  // terminal left, middle, right, none
    int button = dos_button[b & 3];
    if (b & 32) return mouse_result(MouseEvent::Kind::move, button, col, row, used);
    if (button < 0) return ignored(used);
    return mouse_result(final == 'M' ? MouseEvent::Kind::press : MouseEvent::Kind::release, button,
                        col, row, used);
}

// X10 mouse report: CSI M then three bytes, each the value + 32. A release names no button.
DecodeResult x10_mouse(std::string_view s) {
    constexpr std::size_t used = 6;
    if (s.size() < used) return need_more();
    int b = static_cast<unsigned char>(s[3]) - 32;
    int col = static_cast<unsigned char>(s[4]) - 33, row = static_cast<unsigned char>(s[5]) - 33;
    if (b < 0 || (b & (64 | 128))) return ignored(used);
    static constexpr int dos_button[4] = {0, 2, 1, -1};
    int button = dos_button[b & 3];
    if (b & 32) return mouse_result(MouseEvent::Kind::move, button, col, row, used);
    return mouse_result(button < 0 ? MouseEvent::Kind::release : MouseEvent::Kind::press, button,
                        col, row, used);
}

DecodeResult decode_csi(std::string_view s) {
    // s starts with ESC [
    if (s.size() < 3) return need_more();
    if (s[2] == '[') {  // Linux console F1-F5: ESC [ [ A … E
        if (s.size() < 4) return need_more();
        if (s[3] >= 'A' && s[3] <= 'E') return key_result(function_key(s[3] - 'A' + 1, 0), 4);
        return ignored(4);
    }
    if (s[2] == 'M') return x10_mouse(s);
    Params p;
    std::size_t i = 2;
    if (s[i] == '<' || s[i] == '?' || s[i] == '>' || s[i] == '=') p.prefix = s[i++];
    int value = -1;
    for (; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (i >= max_sequence) return ignored(i);
        if (c >= '0' && c <= '9') {
            value = (value < 0 ? 0 : value) * 10 + (c - '0');
            if (value > 100000) value = 100000;
        } else if (c == ';' || c == ':') {
            if (p.count < static_cast<int>(p.v.size())) p.v[static_cast<std::size_t>(p.count)] = value;
            ++p.count;
            value = -1;
        } else if (c >= 0x20 && c <= 0x2F) {
            p.intermediate = true;
        } else if (c >= 0x40 && c <= 0x7E) {
            if (p.count < static_cast<int>(p.v.size())) p.v[static_cast<std::size_t>(p.count)] = value;
            ++p.count;
            if (p.count == 1 && value < 0) p.count = 0;
            if (p.prefix == '<' && (c == 'M' || c == 'm')) return sgr_mouse(p, static_cast<char>(c), i + 1);
            return csi_key(static_cast<char>(c), p, i + 1);
        } else {
            return ignored(i);  // a control byte inside: the sequence was cut off
        }
    }
    return need_more();
}

DecodeResult decode_ss3(std::string_view s) {
    // s starts with ESC O; some terminals put a modifier digit before the final byte.
    std::size_t i = 2;
    int mods = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        mods = mods * 10 + (s[i] - '0');
        if (++i > 4) return ignored(i);
    }
    if (i >= s.size()) return need_more();
    mods = mods > 0 ? mods - 1 : 0;
    std::size_t used = i + 1;
    if (int key = arrow_or_pf_key(s[i], mods, mod_ctrl)) return key_result(key, used);  // rxvt: Ctrl-arrows
    switch (s[i]) {
        case 'M': return key_result(13, used);  // keypad Enter in application mode
        default:
            if (s[i] >= 'j' && s[i] <= 'y') {  // keypad characters in application mode
                static constexpr char keypad[] = "*+,-./0123456789";
                return key_result(keypad[s[i] - 'j'], used);
            }
            return ignored(used);
    }
}

DecodeResult decode_utf8(std::string_view s) {
    unsigned char lead = static_cast<unsigned char>(s[0]);
    std::size_t len = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (len == 0 || lead > 0xF4) return ignored(1);  // a stray continuation or invalid byte
    char32_t cp = lead & (0x7F >> len);
    for (std::size_t i = 1; i < len; ++i) {
        if (i >= s.size()) return need_more();
        unsigned char c = static_cast<unsigned char>(s[i]);
        if ((c & 0xC0) != 0x80) return ignored(i);
        cp = (cp << 6) | (c & 0x3F);
    }
    int code = unicode_to_cp437(cp);
    // No such character in code page 437, or one of its pictures for a control code: a key
    // that says so, for the line input to refuse.
    if (code < 32 || code == 127) return key_result(extended_key | scan::untypable, len);
    return key_result(code, len);
}

}  // namespace

DecodeResult decode_input(std::string_view s) {
    if (s.empty()) return need_more();
    unsigned char c = static_cast<unsigned char>(s[0]);
    if (c == static_cast<unsigned char>(esc)) {
        if (s.size() < 2) return need_more();
        if (s[1] == '[') return decode_csi(s);
        if (s[1] == 'O') return decode_ss3(s);
        DecodeResult r = key_result(27, 1);
        r.status = DecodeStatus::not_sequence;
        return r;
    }
    if (c == 0) return key_result(extended_key | 3, 1);  // Ctrl-@ is the PC's 0,3
    if (c == 127) return key_result(8, 1);              // the Backspace key sends DEL
    if (c < 0x80) return key_result(c, 1);
    return decode_utf8(s);
}

DecodeResult decode_input_timed_out(std::string_view s) {
    DecodeResult r = decode_input(s);
    if (r.status != DecodeStatus::need_more) return r;
    if (!s.empty() && s[0] == esc) return key_result(27, 1);
    return ignored(s.size());
}

}  // namespace platform
