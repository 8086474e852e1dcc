// A terminal back end writing to a temporary file as to an xterm-256color terminal of
// 80 x 25, for counting the bytes a screen update sends.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/terminal.h"

namespace bench_support {

class CountingTerminal {
public:
    CountingTerminal() {
        file_ = std::tmpfile();
        platform::TerminalOptions o;
        o.own_terminal = false;
        o.output = file_;
        o.term = "xterm-256color";
        console = platform::open_terminal_console(o, &error);
    }
    ~CountingTerminal() {
        console.reset();
        std::fclose(file_);
    }
    // Bytes written since the last call.
    long take_bytes() {
        std::fflush(file_);
        struct stat st {};
        fstat(fileno(file_), &st);
        long n = static_cast<long>(st.st_size);
        if (n > (1L << 24)) {  // keep the file small
            if (ftruncate(fileno(file_), 0) != 0) return n - last_;
            lseek(fileno(file_), 0, SEEK_SET);
        }
        long d = n - last_;
        last_ = n > (1L << 24) ? 0 : n;
        return d;
    }
    std::unique_ptr<platform::ConsoleBackend> console;
    std::string error;

private:
    std::FILE* file_;
    long last_ = 0;
};

}  // namespace bench_support
