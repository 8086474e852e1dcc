/*
 * Takes one encoded job to where its port's environment variable points: a device, a command's
 * standard input or, with nothing set, a new file. deliver looks the destination up afresh for
 * each job and hands over to one of three routes, which fill in a Delivery whose status stays 0
 * unless a step fails. The device and command routes share the write loop and the stall time; the
 * file route uses neither. In every route the preamble goes out ahead of the job's bytes.
 */
#include "platform/devices/destination.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "platform/files.h"
#include "platform/devices/device.h"
#include "platform/devices/serial.h"

namespace platform::print {

namespace {

// In milliseconds, shared by the poll in write_all and the wait in wait_for. It must stay
// positive, since poll takes a negative time as no limit at all.
int g_stall_ms = 30000;

// Writes all bytes to a descriptor in non-blocking mode; false with errno set, ETIMEDOUT
// when the reader took nothing for the stall time (a printer that is off line, a command
// that does not read its input).
bool write_all(int fd, const void* data, std::size_t n) {
    // The stall time starts again at each poll, so a slow reader that keeps taking a little is
    // never cut off, however long the whole job lasts.
    const auto* p = static_cast<const std::uint8_t*>(data);
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            // EAGAIN only means that the reader's buffer is full; any other error ends the job.
            if (errno != EAGAIN) return false;
            pollfd pfd{fd, POLLOUT, 0};
            const int r = ::poll(&pfd, 1, g_stall_ms);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) {
                // A poll that times out leaves errno alone, so it is set here for the callers,
                // which choose their message by it.
                if (r == 0) errno = ETIMEDOUT;
                return false;
            }
            continue;
        }
        // A write may take only part of the data; the loop goes on with the rest.
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

// Waits for the command to end; one that has not ended a stall time after its input was
// closed is stopped.
int wait_for(pid_t pid, bool& stopped) {
    // Looks every 10 ms without blocking and counts the time slept. With a stall time of 25 the
    // looks come at 0, 10, 20 and 30, and the command is killed at 30. The result is the raw wait
    // status, to be read with WIFEXITED and its relatives.
    int wstatus = 0;
    stopped = false;
    for (int waited = 0;; waited += 10) {
        const pid_t r = ::waitpid(pid, &wstatus, WNOHANG);
        if (r == pid) return wstatus;
        if (r < 0 && errno != EINTR) return 0;
        if (waited >= g_stall_ms && !stopped) {
            ::kill(pid, SIGKILL);
            stopped = true;
            // Waiting without a limit is possible here because SIGKILL cannot be caught; it also
            // collects the process, so that no zombie is left.
            while (::waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {}
            return wstatus;
        }
        ::poll(nullptr, 0, 10);
    }
}

bool write_job(int fd, const JobToSend& job) {
    // job.bytes must not be null. On failure errno is still the one write_all left.
    if (!job.preamble.empty() && !write_all(fd, job.preamble.data(), job.preamble.size())) return false;
    return write_all(fd, job.bytes->data(), job.bytes->size());
}

std::string errno_text(int e) { return std::strerror(e); }

// SIGPIPE is ignored while a job is written to a device or a command, so that a reader
// that goes away gives a write error instead of ending the program.
class IgnoreSigpipe {
public:
    // The signal's handling belongs to the whole process, so the previous handler is kept and put
    // back when the guard goes out of scope.
    IgnoreSigpipe() { old_ = std::signal(SIGPIPE, SIG_IGN); }
    ~IgnoreSigpipe() { std::signal(SIGPIPE, old_); }

private:
    void (*old_)(int) = nullptr;
};

Delivery to_device(const JobToSend& job, const std::string& path) {
    Delivery d;
    d.where = "the device " + path;
    // Never created, never waited for at the open: a missing device or a pipe without a
    // reader is reported at once.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int e = errno;
        d.status = failure_status(FailureKind::port_io, e);
        d.reason = path + ": " + errno_text(e);
        return d;
    }
    // A serial port's variable may also name something that is no terminal, such as a pipe; that
    // has no line settings and is written to as it is.
    if (is_serial_port(job.port_code) && ::isatty(fd)) {
        std::string why;
        if (!apply_serial_param(fd, job.serial_param, why)) {
            ::close(fd);
            d.status = failure_status(FailureKind::port_io, EINVAL);
            d.reason = path + ": " + why;
            return d;
        }
    }
    IgnoreSigpipe guard;
    if (!write_job(fd, job)) {
        // Saved before the close, which may change errno.
        const int e = errno;
        ::close(fd);
        d.status = failure_status(FailureKind::port_io, e);
        d.reason = path + (e == ETIMEDOUT ? ": it took nothing for " + std::to_string(g_stall_ms / 1000) + " seconds"
                                          : ": " + errno_text(e));
        return d;
    }
    // Waits until the terminal has sent its queued output, before the descriptor is closed.
    if (::isatty(fd)) ::tcdrain(fd);
    // An error held back from earlier writes can first show at the close, so a failing close fails
    // the job too.
    if (::close(fd) != 0) {
        const int e = errno;
        d.status = failure_status(FailureKind::port_io, e);
        d.reason = path + ": " + errno_text(e);
    }
    return d;
}

std::string first_line(int fd) {
    char buf[512];
    // Reads from offset 0 explicitly: the command wrote through a copy of this descriptor, and
    // copies share one file position, which now stands at the end of its output.
    const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    if (n <= 0) return "";
    std::string s(buf, static_cast<std::size_t>(n));
    const auto nl = s.find('\n');
    if (nl != std::string::npos) s.resize(nl);
    return s;
}

Delivery to_command(const JobToSend& job, const std::vector<std::string>& argv) {
    Delivery d;
    // argv must hold at least one word; deliver checks this before calling.
    d.where = "the command " + argv[0];
    int in[2];
    // Close-on-exec keeps the pipe's own descriptors out of the command. If it inherited the
    // writing end, it would never see the end of its input.
    if (::pipe2(in, O_CLOEXEC) != 0) {
        const int e = errno;
        d.status = failure_status(FailureKind::port_io, e);
        d.reason = "no pipe for the command: " + errno_text(e);
        return d;
    }
    // A file in memory takes any error output without a reader, so the command cannot block on it
    // as on a full pipe. Without one, the error output is discarded.
    const int errors = ::memfd_create("qvz-print-errors", MFD_CLOEXEC);
    std::vector<char*> args;
    // The pointers lead into argv's strings, which outlive the call. The list is built before the
    // fork, leaving the child nothing to allocate.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in[0], 0);
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) ::dup2(null, 1);
        if (errors >= 0) ::dup2(errors, 2);
        else if (null >= 0) ::dup2(null, 2);
        ::execvp(args[0], args.data());
        // Reached only when execvp failed. The reason goes to the error output, where first_line
        // finds it for the message.
        const char* why = std::strerror(errno);
        if (::write(2, why, std::strlen(why)) < 0) {}
        ::_exit(127);
    }
    ::close(in[0]);
    // Only our end waits no longer than the stall time; the command reads as usual.
    ::fcntl(in[1], F_SETFL, ::fcntl(in[1], F_GETFL) | O_NONBLOCK);
    if (pid < 0) {
        const int e = errno;
        ::close(in[1]);
        if (errors >= 0) ::close(errors);
        d.status = failure_status(FailureKind::port_io, e);
        d.reason = "the command could not be started: " + errno_text(e);
        return d;
    }
    bool written;
    int write_errno = 0;
    {
        // The inner block closes the pipe before wait_for runs: a command that reads to the end of
        // its input would otherwise not finish.
        IgnoreSigpipe guard;
        written = write_job(in[1], job);
        // Saved at once, as the calls that follow can overwrite errno.
        if (!written) write_errno = errno;
        ::close(in[1]);
    }
    bool stopped = false;
    const int wstatus = wait_for(pid, stopped);
    const std::string said = errors >= 0 ? first_line(errors) : "";
    if (errors >= 0) ::close(errors);
    const bool exited_ok = WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0;
    if (exited_ok && written) return d;
    // A signal counts as 128 plus its number, as in a shell: SIGKILL, 9, gives 137.
    const int code = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    d.status = failure_status(FailureKind::port_io, exited_ok ? write_errno : code);
    // The stall is tested first because a command that stalled may also have been stopped
    // afterwards, and the stall is the cause.
    if (!written && write_errno == ETIMEDOUT)
        d.reason = argv[0] + " took nothing of the job for " + std::to_string(g_stall_ms / 1000) + " seconds";
    else if (stopped)
        d.reason = argv[0] + " did not end after the job; it was stopped";
    else if (!WIFEXITED(wstatus))
        d.reason = argv[0] + " was ended by signal " + std::to_string(WTERMSIG(wstatus));
    else if (!exited_ok)
        d.reason = argv[0] + " ended with exit status " + std::to_string(code);
    else
        d.reason = argv[0] + " did not take the whole job: " + errno_text(write_errno);
    if (!said.empty()) d.reason += " (" + said + ")";
    return d;
}

Delivery to_new_file(const JobToSend& job) {
    Delivery d;
    std::vector<std::uint8_t> bytes(job.preamble.begin(), job.preamble.end());
    // Joined in one buffer because write_new_file gets the whole content in one call.
    bytes.insert(bytes.end(), job.bytes->begin(), job.bytes->end());
    const std::string first = std::string(job.name) + "." + std::string(job.extension);
    int e = EEXIST;
    // Only EEXIST leads to another name; any other error ends the search. With all 9999 names
    // taken, e is still EEXIST and is reported as a file that could not be opened.
    for (int n = 1; n <= 9999 && e == EEXIST; ++n) {
        const std::string name =
            n == 1 ? first : std::string(job.name) + "-" + std::to_string(n) + "." + std::string(job.extension);
        d.where = "the file \"" + name + "\"";
        if (write_new_file(name, bytes.data(), bytes.size())) return d;
        e = errno;
    }
    const bool no_space = e == ENOSPC || e == EDQUOT || e == EIO || e == EFBIG;
    d.status = failure_status(no_space ? FailureKind::write_work_file : FailureKind::open_work_file, e);
    d.reason = (no_space ? "the job could not be written: " : "no new file could be made: ") + file_error_text(e);
    return d;
}

}  // namespace

void set_stall_time_ms(int ms) { g_stall_ms = ms < 1 ? 1 : ms; }

std::string_view port_name(int port_code) {
    switch (port_code) {
        case 32: return "LPT2";
        case 128: return "COM1";
        case 160: return "COM2";
        default: return "LPT1";
    }
}

bool is_serial_port(int port_code) { return port_code == 128 || port_code == 160; }

bool split_command(std::string_view line, std::vector<std::string>& words) {
    words.clear();
    std::string word;
    // Tells an empty word from no word: lp "" gives two words, the second empty, while a run of
    // blanks adds none.
    bool in_word = false;
    char quote = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quote) {
            if (c == quote) {
                quote = 0;
            } else if (c == '\\' && quote == '"' && i + 1 < line.size()) {
                // Within double quotes a backslash takes the next character literally; within
                // single quotes it is an ordinary character.
                word += line[++i];
            } else {
                word += c;
            }
        } else if (c == '\'' || c == '"') {
            quote = c;
            in_word = true;
        } else if (c == '\\' && i + 1 < line.size()) {
            // A backslash that ends the line has nothing to escape and is kept as a character.
            word += line[++i];
            in_word = true;
        } else if (c == ' ' || c == '\t') {
            if (in_word) words.push_back(word);
            word.clear();
            in_word = false;
        } else {
            word += c;
            in_word = true;
        }
    }
    if (quote) return false;
    if (in_word) words.push_back(word);
    return true;
}

Destination destination_for(int port_code) {
    Destination d;
    const std::string var = "QVZ_" + std::string(port_name(port_code));
    const char* value = std::getenv(var.c_str());
    if (!value || !*value) return d;
    std::string_view v = value;
    // Only a bar in the very first place marks a command; after a leading blank the value is a
    // device path.
    if (v.front() == '|') {
        d.kind = Destination::Kind::command;
        // An open quote empties the words, as a bar alone does, and deliver reports both as no
        // command.
        if (!split_command(v.substr(1), d.argv)) d.argv.clear();
        return d;
    }
    d.kind = Destination::Kind::device;
    d.device = value;
    return d;
}

Delivery deliver(const JobToSend& job) {
    const Destination dest = destination_for(job.port_code);
    switch (dest.kind) {
        case Destination::Kind::device: return to_device(job, dest.device);
        case Destination::Kind::command: {
            if (!dest.argv.empty()) return to_command(job, dest.argv);
            const std::string var = "QVZ_" + std::string(port_name(job.port_code));
            Delivery d;
            d.where = "the command of " + var;
            d.status = failure_status(FailureKind::port_io, EINVAL);
            d.reason = var + " names no command that can be run (none given, or a quote left open)";
            return d;
        }
        case Destination::Kind::file: break;
    }
    return to_new_file(job);
}

}  // namespace platform::print
