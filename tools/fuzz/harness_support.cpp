#include "harness_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "screen/paragraph.h"
#include "search/search.h"
#include "screen/screen_state.h"

namespace fuzz {

namespace {

std::filesystem::path scratch;

void remove_scratch() {
    std::error_code ec;
    std::filesystem::current_path("/", ec);
    if (!scratch.empty()) std::filesystem::remove_all(scratch, ec);
}

}  // namespace

void start() {
    if (!scratch.empty()) return;
    // In memory when the machine has a memory file system: the safe writer's fsync calls
    // then cost nothing, and a harness runs at its own speed instead of the disk's.
    std::error_code ec;
    const std::filesystem::path base =
        ::access("/dev/shm", W_OK) == 0 && std::filesystem::is_directory("/dev/shm", ec)
            ? std::filesystem::path("/dev/shm")
            : std::filesystem::temp_directory_path();
    std::string templ = (base / "qvz-fuzz-XXXXXX").string();
    if (!::mkdtemp(templ.data())) {
        std::perror("mkdtemp");
        std::abort();
    }
    scratch = templ;
    std::atexit(remove_scratch);
    std::filesystem::current_path(scratch);
    // Pages are drawn into memory and kept nowhere; no terminal, no window.
    ::setenv("QVZ_GRAPHICS", "png", 1);
    ::unsetenv("QVZ_CAPTURE_DIR");
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ::setenv("TZ", "UTC", 1);
    // Temporary files (the viewer's long texts, the safe writer's) in memory as well.
    ::setenv("TMPDIR", scratch.c_str(), 1);
    console();
    const std::filesystem::path data = QVZ_SOURCE_DIR "/data";
    for (const char* name : {"mlox_scr", "mlox_inf", "qvzpaper"}) {
        const std::string pgh = std::string(name) + ".pgh", ind = std::string(name) + ".ind";
        std::error_code ec;
        std::filesystem::copy_file(data / pgh, pgh, std::filesystem::copy_options::overwrite_existing, ec);
        guarded([&] { index_paragraphs(pgh.c_str(), ind.c_str()); });
    }
}

platform::HeadlessConsole& console(int escapes) {
    platform::HeadlessConsole& c = platform::use_headless_console(false).record_screens(false);
    for (int i = 0; i < escapes; ++i) c.key(27);
    return c;
}

void write_file(const char* name, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void remove_file(const char* name) { std::remove(name); }

std::pair<std::string_view, std::string_view> split(const std::uint8_t* data, std::size_t size) {
    std::string_view all(reinterpret_cast<const char*>(data), size);
    const std::size_t at = all.find(part_separator);
    if (at == std::string_view::npos) return {all, {}};
    return {all.substr(0, at), all.substr(at + part_separator.size())};
}

std::optional<std::int16_t> search_once(const char* chart_file, const char* pattern_file, search_length length,
                                        const char* chart_type) {
    static const bool config = [] {
        std::error_code ec;
        std::filesystem::copy_file(QVZ_SOURCE_DIR "/data/qvz.cfg", "qvz.cfg",
                                   std::filesystem::copy_options::overwrite_existing, ec);
        set_search_poll_interval(0);
        return true;
    }();
    (void)config;
    std::optional<std::int16_t> result;
    console();
    guarded([&] { result = search_patterns(chart_type, chart_file, pattern_file, "qvz.cfg", length); });
    return result;
}

const char* attribute_type(std::uint8_t first) {
    static const char* const types[] = {"P", "U", "PN", "C"};
    return types[first % 4];
}

}  // namespace fuzz
