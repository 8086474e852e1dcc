#include "e2e/tmux_session.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace e2e {
namespace {

// Runs argv (no shell); its standard output. The environment is ours, made UTF-8 and
// outside any tmux the tests themselves may run in.
std::string run(const std::vector<std::string>& argv, int* status) {
    int fds[2];
    if (pipe(fds) != 0) {
        if (status) *status = -1;
        return {};
    }
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, 0);
            dup2(null, 2);
        }
        setenv("LC_ALL", "C.UTF-8", 1);
        setenv("SHELL", "/bin/sh", 1);
        unsetenv("TMUX");
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    close(fds[1]);
    std::string out;
    char buf[4096];
    for (;;) {
        ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    int st = 0;
    while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
    }
    if (status) *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return out;
}

std::string read_text_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string trim(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ' || s.back() == '\r')) s.pop_back();
    return s;
}

// The terminal's colour numbers (red 1, blue 4) to DOS colour numbers (blue 1, red 4).
constexpr int dos_from_ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void apply_sgr(const std::vector<int>& p, ScreenCell& cur) {
    if (p.empty()) {
        cur = ScreenCell{};
        return;
    }
    for (std::size_t i = 0; i < p.size(); ++i) {
        int v = p[i];
        if (v == 0) {
            cur.fg = cur.bg = -1;
            cur.bold = cur.blink = cur.reverse = false;
        } else if (v == 1) {
            cur.bold = true;
        } else if (v == 22) {
            cur.bold = false;
        } else if (v == 5 || v == 6) {
            cur.blink = true;
        } else if (v == 25) {
            cur.blink = false;
        } else if (v == 7) {
            cur.reverse = true;
        } else if (v == 27) {
            cur.reverse = false;
        } else if (v >= 30 && v <= 37) {
            cur.fg = dos_from_ansi[v - 30];
        } else if (v >= 40 && v <= 47) {
            cur.bg = dos_from_ansi[v - 40];
        } else if (v >= 90 && v <= 97) {
            cur.fg = dos_from_ansi[v - 90] + 8;
        } else if (v >= 100 && v <= 107) {
            cur.bg = dos_from_ansi[v - 100] + 8;
        } else if (v == 39) {
            cur.fg = -1;
        } else if (v == 49) {
            cur.bg = -1;
        } else if (v == 38 || v == 48) {
            int c = -1;
            if (i + 2 < p.size() && p[i + 1] == 5) {
                int n = p[i + 2];
                c = n < 8 ? dos_from_ansi[n] : n < 16 ? dos_from_ansi[n - 8] + 8 : 16 + n;
                i += 2;
            } else if (i + 4 < p.size() && p[i + 1] == 2) {
                c = 1000;  // a direct colour: not one of the sixteen
                i += 4;
            }
            (v == 38 ? cur.fg : cur.bg) = c;
        }
    }
}

std::atomic<int> session_counter{0};

std::vector<std::string> words(const std::string& s) {
    std::vector<std::string> w;
    std::istringstream in(s);
    std::string t;
    while (in >> t) w.push_back(t);
    return w;
}

}  // namespace

std::string Screen::row_text(int y) const {
    std::string s;
    for (int x = 1; x <= cols; ++x) s += at(x, y).ch;
    return s;
}

std::string Screen::text() const {
    std::string s;
    for (int y = 1; y <= rows; ++y) s += row_text(y) + "\n";
    return s;
}

bool Screen::contains(std::string_view s) const { return find(s).has_value(); }

std::optional<std::pair<int, int>> Screen::find(std::string_view s) const {
    for (int y = 1; y <= rows; ++y) {
        std::string row = row_text(y);
        std::size_t pos = row.find(s);
        if (pos == std::string::npos) continue;
        // Column of byte offset pos: count the characters before it.
        int x = 1;
        for (std::size_t i = 0; i < pos; ++i)
            if ((static_cast<unsigned char>(row[i]) & 0xC0) != 0x80) ++x;
        return std::make_pair(x, y);
    }
    return std::nullopt;
}

Screen parse_capture(std::string_view in, int cols, int rows) {
    Screen s;
    s.cols = cols;
    s.rows = rows;
    s.cells.assign(static_cast<std::size_t>(cols * rows), ScreenCell{});
    ScreenCell cur;
    int x = 0, y = 0;
    std::size_t i = 0;
    while (i < in.size() && y < rows) {
        unsigned char c = static_cast<unsigned char>(in[i]);
        if (c == '\n') {
            ++y;
            x = 0;
            ++i;
            continue;
        }
        if (c == 0x1b) {
            if (i + 1 < in.size() && in[i + 1] == '[') {
                std::size_t j = i + 2;
                std::vector<int> params;
                int v = -1;
                while (j < in.size() && !(in[j] >= 0x40 && in[j] <= 0x7E)) {
                    if (in[j] >= '0' && in[j] <= '9') {
                        v = (v < 0 ? 0 : v) * 10 + (in[j] - '0');
                    } else if (in[j] == ';' || in[j] == ':') {
                        params.push_back(v < 0 ? 0 : v);
                        v = -1;
                    }
                    ++j;
                }
                if (v >= 0 || !params.empty()) params.push_back(v < 0 ? 0 : v);
                if (j < in.size() && in[j] == 'm') apply_sgr(params, cur);
                i = j + 1;
            } else if (i + 1 < in.size() && in[i + 1] == ']') {  // OSC: up to BEL or ST
                std::size_t j = i + 2;
                while (j < in.size() && in[j] != '\a' && !(in[j] == 0x1b && j + 1 < in.size() && in[j + 1] == '\\')) ++j;
                i = j + (j < in.size() && in[j] == '\a' ? 1 : 2);
            } else {
                i += 2;
            }
            continue;
        }
        std::size_t len = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        if (x < cols) {
            ScreenCell cell = cur;
            cell.ch = std::string(in.substr(i, len));
            s.cells[static_cast<std::size_t>(y * cols + x)] = cell;
        }
        ++x;
        i += len;
    }
    return s;
}

bool tmux_available() {
    int status = -1;
    run({"tmux", "-V"}, &status);
    return status == 0;
}

std::string testdriver() {
    const char* dir = std::getenv("QVZ_BINARY_DIR");
#ifdef QVZ_BINARY_DIR
    if (!dir) dir = QVZ_BINARY_DIR;
#endif
    return std::string(dir ? dir : ".") + "/qvz_testdriver";
}

std::string shell_quote(std::string_view s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'') q += "'\\''";
        else q += c;
    }
    return q + "'";
}

TmuxSession::TmuxSession(const std::vector<std::string>& argv) : TmuxSession(argv, Options{}) {}

TmuxSession::TmuxSession(const std::vector<std::string>& argv, const Options& o) {
    char tmpl[] = "/tmp/qvz-e2e-XXXXXX";
    dir_ = mkdtemp(tmpl) ? tmpl : "/tmp";
    std::string cmd = "ulimit -c 0; TERM=" + shell_quote(o.term);
    for (const auto& [k, v] : o.env) cmd += " " + k + "=" + shell_quote(v);
    for (const auto& a : argv) cmd += " " + shell_quote(a);
    std::string d = shell_quote(dir_);
    cmd += "; s=$?; stty -a > " + d + "/stty 2>&1; echo $s > " + d + "/status.tmp; mv " + d +
           "/status.tmp " + d + "/status; exec sleep 300";
    start(cmd, o);
}

TmuxSession TmuxSession::shell(const Options& o) {
    TmuxSession s;
    char tmpl[] = "/tmp/qvz-e2e-XXXXXX";
    s.dir_ = mkdtemp(tmpl) ? tmpl : "/tmp";
    s.start("exec env PS1='$ ' ENV= TERM=" + shell_quote(o.term) + " /bin/sh -i", o);
    return s;
}

void TmuxSession::start(const std::string& command, const Options& o) {
    socket_ = "qvz-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++session_counter);
    cols_ = o.cols;
    rows_ = o.rows;
    tmux({"start-server", ";", "set-option", "-g", "remain-on-exit", "on", ";", "set-option", "-g",
          "status", "off", ";", "new-session", "-d", "-s", target_, "-x", std::to_string(cols_), "-y",
          std::to_string(rows_), "-c", dir_, command});
    live_ = true;
}

TmuxSession::TmuxSession(TmuxSession&& o) noexcept
    : socket_(std::move(o.socket_)), dir_(std::move(o.dir_)), target_(std::move(o.target_)),
      cols_(o.cols_), rows_(o.rows_), live_(o.live_) {
    o.live_ = false;
    o.dir_.clear();
}

TmuxSession::~TmuxSession() {
    if (live_) tmux({"kill-server"});
    if (!dir_.empty() && dir_ != "/tmp") run({"rm", "-rf", dir_}, nullptr);
}

std::string TmuxSession::tmux(const std::vector<std::string>& args, int* status) const {
    std::vector<std::string> argv = {"tmux", "-L", socket_, "-f", "/dev/null"};
    argv.insert(argv.end(), args.begin(), args.end());
    return run(argv, status);
}

void TmuxSession::send_keys(const std::vector<std::string>& keys) {
    std::vector<std::string> args = {"send-keys", "-t", target_};
    args.insert(args.end(), keys.begin(), keys.end());
    tmux(args);
}

void TmuxSession::send_text(std::string_view text) { tmux({"send-keys", "-t", target_, "-l", std::string(text)}); }

void TmuxSession::send_bytes(std::string_view bytes) {
    std::vector<std::string> args = {"send-keys", "-t", target_, "-H"};
    char hex[4];
    for (unsigned char c : bytes) {
        std::snprintf(hex, sizeof hex, "%02x", c);
        args.emplace_back(hex);
    }
    tmux(args);
}

void TmuxSession::click(int col, int row, int button) {
    std::string pos = std::to_string(button) + ";" + std::to_string(col) + ";" + std::to_string(row);
    send_bytes("\x1b[<" + pos + "M");
    send_bytes("\x1b[<" + pos + "m");
}

void TmuxSession::resize(int cols, int rows) {
    cols_ = cols;
    rows_ = rows;
    tmux({"resize-window", "-t", target_, "-x", std::to_string(cols), "-y", std::to_string(rows)});
}

void TmuxSession::signal_program(int sig) {
    // The program is the child of the pane's shell (the wrapper that records its end).
    std::string pane_pid = pane_format("#{pane_pid}");
    DIR* proc = opendir("/proc");
    if (!proc) return;
    while (dirent* e = readdir(proc)) {
        if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
        std::string stat = read_text_file(std::string("/proc/") + e->d_name + "/stat");
        std::size_t close_paren = stat.rfind(')');
        if (close_paren == std::string::npos) continue;
        std::vector<std::string> f = words(stat.substr(close_paren + 1));
        if (f.size() > 1 && f[1] == pane_pid && stat.find("(sleep)") == std::string::npos)
            kill(std::atoi(e->d_name), sig);
    }
    closedir(proc);
}

Screen TmuxSession::screen() {
    std::string cap = tmux({"capture-pane", "-p", "-e", "-N", "-t", target_});
    return parse_capture(cap, cols_, rows_);
}

bool TmuxSession::wait_until(const std::function<bool(const Screen&)>& pred, std::chrono::milliseconds timeout) {
    auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (pred(screen())) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(20ms);
    }
}

bool TmuxSession::wait_for_text(std::string_view text, std::chrono::milliseconds timeout) {
    return wait_until([&](const Screen& s) { return s.contains(text); }, timeout);
}

std::string TmuxSession::pane_format(const std::string& format) {
    return trim(tmux({"display-message", "-p", "-t", target_, format}));
}

std::optional<int> TmuxSession::wait_for_exit(std::chrono::milliseconds timeout) {
    auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        std::string s = read_text_file(dir_ + "/status");
        if (!s.empty()) return std::atoi(s.c_str());
        if (std::chrono::steady_clock::now() >= end) return std::nullopt;
        std::this_thread::sleep_for(20ms);
    }
}

std::string TmuxSession::pane_stty() {
    return run({"stty", "-F", pane_format("#{pane_tty}"), "-a"}, nullptr);
}

std::string TmuxSession::stty_after_exit() const { return read_text_file(dir_ + "/stty"); }

std::string TmuxSession::terminal_leftovers(bool with_stty) {
    std::vector<std::string> f = words(pane_format(
        "#{alternate_on} #{mouse_standard_flag} #{mouse_button_flag} #{mouse_any_flag} "
        "#{mouse_sgr_flag} #{cursor_flag} #{keypad_cursor_flag}"));
    if (f.size() != 7) return "pane state unreadable";
    std::string out;
    auto add = [&](const char* what) { out += out.empty() ? what : std::string("; ") + what; };
    if (f[0] == "1") add("alternate screen on");
    if (f[1] == "1" || f[2] == "1" || f[3] == "1") add("mouse reporting on");
    if (f[4] == "1") add("SGR mouse mode on");
    if (f[5] != "1") add("cursor hidden");
    if (f[6] == "1") add("application cursor keys on");
    if (!with_stty) return out;
    std::string faults = cooked_mode_faults(stty_after_exit());
    if (!faults.empty()) add(faults.c_str());
    return out;
}

std::string cooked_mode_faults(const std::string& stty) {
    std::vector<std::string> modes = words(stty);
    if (modes.empty()) return "no stty record";
    std::string out;
    // Line editing, echo, signals from the keyboard, CR to NL, output mapping.
    for (const char* m : {"icanon", "echo", "isig", "icrnl", "opost", "onlcr"}) {
        for (const auto& w : modes)
            if (w == std::string("-") + m) out += (out.empty() ? "terminal in -" : " -") + std::string(m);
    }
    return out;
}

std::string read_file_text(const std::string& path) { return read_text_file(path); }

}  // namespace e2e
