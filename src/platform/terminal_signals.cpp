// Signal handlers of the terminal back end. Everything a handler touches is prepared
// before the handlers are installed; handlers call only async-signal-safe functions.
#include "platform/terminal_signals.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "platform/tempfile.h"

namespace platform::terminal_signals {
namespace {

volatile sig_atomic_t g_armed = 0;
volatile sig_atomic_t g_resized = 0;
volatile sig_atomic_t g_resumed = 0;
int g_tty_fd = -1;
termios g_saved{};
char g_reset[512];
std::size_t g_reset_len = 0;
int g_pipe[2] = {-1, -1};
bool g_installed = false;
bool g_can_suspend = false;

// Signals that end the program: the terminal is restored, then the signal's default action
// (termination, or a core dump for the crashes) follows.
constexpr int ending_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};
constexpr int crash_signals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS};
constexpr int flag_signals[] = {SIGWINCH, SIGCONT};

struct SavedAction {
    int sig = 0;
    struct sigaction action {};
};
SavedAction g_old[32];
int g_old_count = 0;

alignas(16) char g_alt_stack[64 * 1024];

void write_all(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

void restore_terminal() {
    if (!g_armed) return;
    g_armed = 0;
    write_all(g_tty_fd, g_reset, g_reset_len);
    tcsetattr(g_tty_fd, TCSANOW, &g_saved);
}

void wake() {
    if (g_pipe[1] >= 0) {
        char c = 1;
        [[maybe_unused]] ssize_t w = ::write(g_pipe[1], &c, 1);  // a full pipe is awake anyway
    }
}

void on_ending_signal(int sig) {
    int saved_errno = errno;
    restore_terminal();
    remove_all_temp_files();
    // The disposition is the default again (SA_RESETHAND); the signal stays blocked until
    // the handler returns and then ends the process. A fault re-raised by returning does
    // the same.
    raise(sig);
    errno = saved_errno;
}

void install_tstp();

void on_stop_signal(int) {
    int saved_errno = errno;
    restore_terminal();
    // Default disposition and not blocked (SA_RESETHAND | SA_NODEFER): this stops here.
    raise(SIGTSTP);
    install_tstp();
    g_resumed = 1;
    wake();
    errno = saved_errno;
}

void on_flag_signal(int sig) {
    int saved_errno = errno;
    if (sig == SIGWINCH) g_resized = 1;
    if (sig == SIGCONT) g_resumed = 1;
    wake();
    errno = saved_errno;
}

void set_handler(int sig, void (*handler)(int), int flags) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = flags;
    struct sigaction old {};
    sigaction(sig, &sa, &old);
    if (!g_installed && g_old_count < static_cast<int>(std::size(g_old))) {
        g_old[g_old_count].sig = sig;
        g_old[g_old_count].action = old;
        ++g_old_count;
    }
}

void install_tstp() {
    struct sigaction sa {};
    sa.sa_handler = on_stop_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND | SA_NODEFER | SA_RESTART;
    sigaction(SIGTSTP, &sa, nullptr);
}

bool ignored_now(int sig) {
    struct sigaction old {};
    sigaction(sig, nullptr, &old);
    return !(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN;
}

}  // namespace

int install(int tty_fd, const termios& saved, std::string_view reset) {
    g_armed = 0;
    g_tty_fd = tty_fd;
    g_saved = saved;
    g_reset_len = std::min(reset.size(), sizeof g_reset);
    std::memcpy(g_reset, reset.data(), g_reset_len);
    if (g_pipe[0] < 0) {
        if (::pipe(g_pipe) == 0) {
            for (int fd : g_pipe) {
                fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
                fcntl(fd, F_SETFD, FD_CLOEXEC);
            }
        } else {
            g_pipe[0] = g_pipe[1] = -1;
        }
    }
    if (g_installed) return g_pipe[0];

    stack_t ss{};
    ss.ss_sp = g_alt_stack;
    ss.ss_size = sizeof g_alt_stack;
    sigaltstack(&ss, nullptr);  // a stack overflow can still be reported

    for (int sig : ending_signals) {
        // A signal ignored by whoever started us (nohup, a background job) stays ignored.
        if (!ignored_now(sig)) set_handler(sig, on_ending_signal, SA_RESETHAND);
    }
    for (int sig : crash_signals) set_handler(sig, on_ending_signal, SA_RESETHAND | SA_ONSTACK);
    for (int sig : flag_signals) set_handler(sig, on_flag_signal, SA_RESTART);
    g_can_suspend = !ignored_now(SIGTSTP);
    if (g_can_suspend) set_handler(SIGTSTP, on_stop_signal, SA_RESETHAND | SA_NODEFER | SA_RESTART);
    g_installed = true;
    return g_pipe[0];
}

void set_armed(bool armed) { g_armed = armed ? 1 : 0; }

bool take_resized() {
    if (!g_resized) return false;
    g_resized = 0;
    return true;
}

bool take_resumed() {
    if (!g_resumed) return false;
    g_resumed = 0;
    return true;
}

void drain_wakeups() {
    if (g_pipe[0] < 0) return;
    char buf[64];
    while (::read(g_pipe[0], buf, sizeof buf) > 0) {
    }
}

bool can_suspend() { return g_installed && g_can_suspend; }

void suspend() {
    if (!can_suspend()) return;
    // The whole process group stops, as when the terminal sends the stop signal itself, so
    // that the shell sees its job stopped.
    kill(0, SIGTSTP);
}

void uninstall() {
    if (!g_installed) return;
    g_armed = 0;
    for (int i = g_old_count - 1; i >= 0; --i) sigaction(g_old[i].sig, &g_old[i].action, nullptr);
    g_old_count = 0;
    g_installed = false;
    g_can_suspend = false;
}

}  // namespace platform::terminal_signals
