// The test kit: one scripted console, one scratch directory with options, and golden
// screen dumps. Every test that drives a screen, reads or writes files or shows a chart
// page starts here.
//
// The console is platform::HeadlessConsole (platform/headless.h): script keys, clicks,
// typed lines and pauses; read the screen model back with row_text / text_at / attr_at;
// con.shown(text) asks whether any screen shown so far held a text (a message box that is
// gone again), con.last_screen_with(text) gives that screen with its attributes.
//
// A scratch directory is a fresh directory that is the current directory while it lives
// (the program takes short names relative to it) with a fresh headless console installed:
//
//   class MyScreen : public test_kit::ScratchTest {
//   protected:
//       MyScreen() : ScratchTest({.system_data = true}) {}
//   };
//   TEST_F(MyScreen, ...) { con_->key('A'); ...; EXPECT_TRUE(con_->script_empty()); }
//
// or, inside any test, test_kit::Scratch dir({.private_tmpdir = true}); Options:
//   system_data     the system's own files are read from data/ of the source tree and
//                   their indexes written to index/ of the scratch directory (indexing is
//                   the test's own step: index_system_paragraphs()).
//   private_tmpdir  TMPDIR is tmp/ inside it, so temp_files() sees every temporary file.
//   capture_pages   QVZ_GRAPHICS=png and every chart page shown saved in pages/ (pages()).
//   loads_settings  the test loads the option and printer records as start-up does; they
//                   are freed afterwards (and the notice rows reset).
//   mouse, paced    the console's mouse and pacing.
// On the way out the environment and the system directories are put back and the
// directory is removed.
//
// Golden screens: expect_screen("main_menu", screen) compares a whole 80 x 25 screen,
// characters and attributes, with tests/data/screens/main_menu.txt, so that a box that moves
// one column or takes the wrong colour fails. The file holds the characters as UTF-8 (25
// rows), then the foreground and the background of every cell as hex digits (25 rows each;
// a blinking cell has its background + 8). After an intended change run `make golden`
// (QVZ_UPDATE_GOLDEN=1) and read the diff of the files before committing.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/exit.h"
#include "platform/files.h"
#include "platform/headless.h"
#include "screen/screen_state.h"
#include "settings/current_settings.h"
#include "settings/options_record.h"
#include "settings/printer_record.h"
#include "shell/status.h"

namespace test_kit {

struct ScratchOptions {
    bool system_data = false;
    bool private_tmpdir = false;
    bool capture_pages = false;
    bool loads_settings = false;
    bool mouse = true;
    bool paced = false;
};

class Scratch {
public:
    explicit Scratch(ScratchOptions o = {}) : options_(o) {
        namespace fs = std::filesystem;
        old_ = fs::current_path();
        std::string tmpl = (fs::temp_directory_path() / "qvz-test-XXXXXX").string();
        dir_ = ::mkdtemp(tmpl.data());
        fs::current_path(dir_);
        if (o.system_data) {
            fs::create_directory(dir_ / "index");
            platform::set_system_dirs({std::string(QVZ_SOURCE_DIR) + "/data", (dir_ / "index").string()});
        }
        if (o.private_tmpdir) {
            fs::create_directory(dir_ / "tmp");
            keep_env("TMPDIR", (dir_ / "tmp").string());
        }
        if (o.capture_pages) {
            fs::create_directory(dir_ / "pages");
            keep_env("QVZ_GRAPHICS", "png");
            keep_env("QVZ_CAPTURE_DIR", (dir_ / "pages").string());
        }
        con_ = &platform::use_headless_console(o.mouse);
        con_->paced(o.paced);
    }
    ~Scratch() {
        for (auto it = saved_env_.rbegin(); it != saved_env_.rend(); ++it) {
            if (it->had) ::setenv(it->name.c_str(), it->value.c_str(), 1);
            else ::unsetenv(it->name.c_str());
        }
        if (options_.system_data) platform::set_system_dirs({});
        if (options_.loads_settings) {
            delete optcfg;
            optcfg = nullptr;
            delete printcfg;
            printcfg = nullptr;
            notice_rows = 0;
        }
        std::error_code ec;
        std::filesystem::current_path(old_, ec);
        std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(dir_, ec);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    const std::filesystem::path& path() const { return dir_; }
    platform::HeadlessConsole& console() const { return *con_; }
    // A fresh console in place of the one installed (the old one is gone).
    platform::HeadlessConsole& new_console(bool mouse = true) {
        con_ = &platform::use_headless_console(mouse);
        return *con_;
    }
    // The names of the temporary files that exist now (private_tmpdir).
    std::vector<std::string> temp_files() const { return names_in(dir_ / "tmp"); }
    // The pages saved so far, in order (capture_pages).
    std::vector<std::filesystem::path> pages() const {
        std::vector<std::filesystem::path> p;
        for (const auto& n : names_in(dir_ / "pages")) p.push_back(dir_ / "pages" / n);
        return p;
    }

private:
    struct SavedEnv {
        std::string name, value;
        bool had;
    };
    void keep_env(const char* name, const std::string& value) {
        const char* old = std::getenv(name);
        saved_env_.push_back({name, old ? old : "", old != nullptr});
        ::setenv(name, value.c_str(), 1);
    }
    static std::vector<std::string> names_in(const std::filesystem::path& dir) {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(dir, ec)) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    ScratchOptions options_;
    std::filesystem::path old_, dir_;
    platform::HeadlessConsole* con_ = nullptr;
    std::vector<SavedEnv> saved_env_;
};

// The fixture: a Scratch for every test, the current status record fresh.
class ScratchTest : public ::testing::Test {
protected:
    explicit ScratchTest(ScratchOptions o = {}) : options_(o) {}
    void SetUp() override {
        scratch_.emplace(options_);
        con_ = &scratch_->console();
        dir_ = scratch_->path();
        current_status = status_record{};
    }
    void TearDown() override { scratch_.reset(); }

    Scratch& scratch() { return *scratch_; }

    platform::HeadlessConsole* con_ = nullptr;
    std::filesystem::path dir_;

private:
    ScratchOptions options_;
    std::optional<Scratch> scratch_;
};

inline void write_text(const std::string& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

inline std::vector<std::uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// ---- golden screens -----------------------------------------------------------------------

// The dump of a whole screen in the golden files' form.
inline std::string screen_dump(const platform::TextScreen& s) {
    using platform::text_cols;
    using platform::text_rows;
    static const char hex[] = "0123456789ABCDEF";
    std::string chars, fg, bg;
    for (int y = 1; y <= text_rows; ++y) {
        for (int x = 1; x <= text_cols; ++x) {
            const platform::Cell& c = s.at(x, y);
            // Blanks and controls read as what the terminal shows for them.
            chars += c.ch < 32 ? std::string(" ") : platform::cp437_to_utf8(std::string(1, static_cast<char>(c.ch)));
            fg += hex[c.attr & 15];
            bg += hex[(c.attr >> 4) & 15];
        }
        chars += '\n';
        fg += '\n';
        bg += '\n';
    }
    return "characters\n" + chars + "foreground\n" + fg + "background\n" + bg;
}

inline std::filesystem::path golden_screen_path(const std::string& name) {
    return std::filesystem::path(QVZ_TEST_DATA) / "screens" / (name + ".txt");
}

// Compares the screen with its golden file (or rewrites the file under QVZ_UPDATE_GOLDEN=1).
// A difference names the first rows that differ in each part.
inline void expect_screen(const std::string& name, const platform::TextScreen& s) {
    const std::string dump = screen_dump(s);
    const auto path = golden_screen_path(name);
    const char* update = std::getenv("QVZ_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        std::filesystem::create_directories(path.parent_path());
        write_text(path.string(), dump);
        return;
    }
    const std::vector<std::uint8_t> bytes = read_bytes(path.string());
    const std::string golden(bytes.begin(), bytes.end());
    ASSERT_FALSE(golden.empty()) << path << " is missing: run `make golden` and check the new file";
    if (golden == dump) return;
    std::istringstream want(golden), got(dump);
    std::string w, g, part;
    int row = 0, reported = 0;
    std::ostringstream diff;
    while (std::getline(want, w) && std::getline(got, g)) {
        if (w == "characters" || w == "foreground" || w == "background") {
            part = w;
            row = 0;
            continue;
        }
        ++row;
        if (w != g && reported++ < 6)
            diff << part << " row " << row << ":\n  golden: " << w << "\n  now:    " << g << "\n";
    }
    ADD_FAILURE() << "screen \"" << name << "\" differs from " << path << "\n" << diff.str();
}

// The same for the screen shown last that held the text.
inline void expect_screen(const std::string& name, const platform::HeadlessConsole& con, std::string_view text) {
    const platform::TextScreen* s = con.last_screen_with(text);
    ASSERT_NE(s, nullptr) << "no screen shown held \"" << text << "\"";
    expect_screen(name, *s);
}

}  // namespace test_kit
