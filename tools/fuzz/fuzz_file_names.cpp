// File-name entry and the file picker over hostile names: the input's first line is what
// the user types, each further line names a file created in a fresh directory "pick" (any
// bytes but "/" and NUL, as a file system allows). The answer is typed on the input line
// and the picker opened on the directory at a position the input chooses.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "harness_support.h"
#include "screen/filename.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::start();
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::remove_all("pick", ec);
    fs::create_directory("pick", ec);
    std::string_view all(reinterpret_cast<const char*>(data), size);
    const std::size_t nl = all.find('\n');
    std::string answer(all.substr(0, nl));
    for (char& c : answer)
        if (c == '\0' || c == '\r') c = ' ';
    std::string_view rest = nl == std::string_view::npos ? std::string_view() : all.substr(nl + 1);
    int files = 0;
    while (!rest.empty() && files < 40) {
        const std::size_t e = rest.find('\n');
        std::string name(rest.substr(0, e));
        rest.remove_prefix(e == std::string_view::npos ? rest.size() : e + 1);
        for (char& c : name)
            if (c == '/' || c == '\0') c = '_';
        if (name.empty() || name == "." || name == ".." || name.size() > 255) continue;
        fuzz::write_file(("pick/" + name).c_str(), std::string_view("x"));
        ++files;
    }
    const int column = size > 0 ? 1 + data[size - 1] % 80 : 1;
    const int row = size > 1 ? 1 + data[size - 2] % 25 : 1;

    platform::HeadlessConsole& c = fuzz::console(0);
    c.line(answer).key(13).ext(platform::scan::down).key(13);
    for (int i = 0; i < 8; ++i) c.key(27);
    fuzz::guarded([&] {
        char name[20];
        get_file_name(name, sizeof name, "Enter the file name", 12, row, column);
        if (strnlen(name, sizeof name) == sizeof name) std::abort();
    });

    platform::HeadlessConsole& c2 = fuzz::console(0);
    c2.ext(platform::scan::end).ext(platform::scan::pgup).key(13);
    for (int i = 0; i < 8; ++i) c2.key(27);
    fuzz::guarded([&] {
        std::string chosen;
        menu_files(column, row, ("pick/" + answer).c_str(), chosen);
        if (!chosen.empty() && !fs::exists(chosen)) std::abort();  // only a listed file is chosen
    });
    return 0;
}
