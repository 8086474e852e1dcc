// Every reader and writer of the program's files meets each fault the file layer can inject
// (a read that ends early, an input/output error, a full disk) and says so: a message, no
// crash, and the file it read or meant to replace is as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "charts/chart_file.h"
#include "consult/consult.h"
#include "platform/files.h"
#include "screen/hypertext.h"
#include "screen/paragraph.h"
#include "screen/primitives.h"
#include "support/test_kit.h"
#include "settings/config_files.h"
#include "shell/status.h"
#include "support/test_kit.h"

namespace fs = std::filesystem;
using platform::FileFault;

namespace {

const char* fault_name(FileFault f) {
    switch (f) {
        case FileFault::full_disk: return "full disk";
        case FileFault::short_read: return "short read";
        case FileFault::io_error: return "I/O error";
        default: return "none";
    }
}

// Gives each test a scratch directory with one small valid file per reader, so a failure seen
// later comes from the injected fault and not from missing or malformed input.
class FileFaults : public test_kit::ScratchTest {
protected:
    FileFaults() : ScratchTest({.loads_settings = true}) {}
protected:
    void SetUp() override {
        ScratchTest::SetUp();
        test_kit::write_text("p.pgh", "@\nFIRST\nline one\nline two\n@\nSECOND\nmore\n");
        test_kit::write_text("notes.txt", "a text file\nof two lines\n");
        test_kit::write_text("found.pat", "X    3    9 shift_up 0.970\n");
        test_kit::write_text("intface.cfg", std::string(20, 'i'));
        // The index is built while no fault is active; the paragraph tests look "FIRST" up through
        // it.
        ASSERT_EQ(index_paragraphs("p.pgh", "p.ind"), 0);
    }
    // The fault is switched off before the base class tears down, so it can neither disturb that
    // clean-up nor carry over into the next test. `cfg` is a global, so it is reset to null after
    // the delete; otherwise the next test would start with a dangling pointer.
    void TearDown() override {
        platform::simulate_file_fault(FileFault::none);
        delete cfg;
        cfg = nullptr;
        ScratchTest::TearDown();
    }
    // Queues twenty key presses ahead of time, so that message boxes waiting for a key are
    // dismissed without a user.
    platform::HeadlessConsole& console() {
        auto& con = platform::use_headless_console(false);
        for (int i = 0; i < 20; ++i) con.key(' ');
        return con;
    }
};

struct Reader {
    const char* what;
    // A reader may report in two ways, on the console or through `error`; the test accepts `said`
    // in either place.
    std::function<void(std::string& error)> run;  // error: a text the reader returned, if any
    const char* said;                             // what the user is told
};

// Each reader runs once per read fault. The bytes of the input files are taken beforehand and
// compared after every run, so a reader that damages its input while failing is caught as well.
TEST_F(FileFaults, EveryReaderSaysThatItsFileCouldNotBeRead) {
    const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files = {
        {"p.pgh", test_kit::read_bytes("p.pgh")},        {"p.ind", test_kit::read_bytes("p.ind")},
        {"notes.txt", test_kit::read_bytes("notes.txt")}, {"found.pat", test_kit::read_bytes("found.pat")},
        {"intface.cfg", test_kit::read_bytes("intface.cfg")},
    };
    const Reader readers[] = {
        {"paragraph index",
         [](std::string&) {
             // With the old index gone, the call has to build a new one, and the check below
             // proves that a failed build leaves no partial index behind.
             fs::remove("p.ind");
             EXPECT_EQ(index_paragraphs("p.pgh", "p.ind"), -1);
             EXPECT_FALSE(fs::exists("p.ind"));
         },
         "in index_paragraphs()"},  // the paragraph file, or the index the probe could not make
        {"paragraph",
         [](std::string&) {
             text_row rows[4];
             EXPECT_EQ(retrieve_paragraph("p.ind", "FIRST", rows, 4), -1);
         },
         "read() ERROR in retrieve_paragraph()"},
        {"viewer's paragraph",
         [](std::string& error) {
             auto page = std::make_unique<hypertext_page>();
             std::string notice;
             EXPECT_EQ(load_hypertext(*page, "p.ind", "FIRST", error, notice), 0);
         },
         "read() ERROR in process_hypertext()"},
        {"viewer's text file",
         [](std::string& error) {
             auto page = std::make_unique<hypertext_page>();
             std::string notice;
             EXPECT_EQ(load_hypertext(*page, "notes.txt", "", error, notice), 0);
         },
         "read() ERROR in process_hypertext()"},
        {"pattern file",
         [](std::string&) {
             // Starts at -1 so that the 0 expected below can only have been stored by the call
             // itself.
             std::int16_t count = -1;
             show_pattern_summary("found.pat", consult_pattern_tables(), &count);
             EXPECT_EQ(count, 0);
         },
         "Could not open patterns file \"found.pat\""},
        {"colour file", [](std::string&) { EXPECT_EQ(system_up(), -1); }, "read() ERROR in system_up()"},
    };
    for (FileFault fault : {FileFault::short_read, FileFault::io_error}) {
        for (const Reader& r : readers) {
            auto& con = console();
            std::string error;
            // The fault is active only around the reader's own call; the checks and the
            // re-indexing afterwards need working file access.
            platform::simulate_file_fault(fault);
            r.run(error);
            platform::simulate_file_fault(FileFault::none);
            EXPECT_TRUE(con.shown(r.said) || error.find(r.said) != std::string::npos)
                << r.what << ", " << fault_name(fault) << ": " << error;
            // The first reader deletes the index and fails to replace it, so it is rebuilt here
            // for the readers that look paragraphs up.
            ASSERT_GE(index_paragraphs("p.pgh", "p.ind"), 0);
            for (const auto& [name, bytes] : files)
                if (name != "p.ind") {
                    // `p.ind` is left out of the comparison because it has just been rebuilt.
                    EXPECT_EQ(test_kit::read_bytes(name), bytes) << name << " after " << r.what;
                }
        }
    }
    // A raw data file that cannot be read whole is no valid raw data file.
    test_kit::write_text("s.dat", "T\nS\nV\nH\n2\n1 2\n3 4\n5 6\n");
    for (FileFault fault : {FileFault::short_read, FileFault::io_error}) {
        platform::simulate_file_fault(fault);
        EXPECT_EQ(check_raw_data("s.dat", "XBAR_R"), 0) << fault_name(fault);
        platform::simulate_file_fault(FileFault::none);
    }
}

// Unlike a reader, a writer has no error text to hand back, so `run` must bring its message to the
// console. `file` is the one compared before and after the run.
struct Writer {
    const char* what;
    const char* file;
    std::function<void()> run;
    const char* said;
};

TEST_F(FileFaults, EveryWriterSaysWhyAndKeepsTheOldFile) {
    const Writer writers[] = {
        {"colour file", "intface.cfg",
         [] {
             interface_config c{};
             set_config_defaults(&c);
             EXPECT_EQ(create_config("intface.cfg", &c), -1);
         },
         "Could not open file \"intface.cfg\" in create_config()"},
        {"paragraph index", "p.ind",
         [] {
             // Removed first so that indexing must write; this is why the final check expects this
             // file to be absent, not unchanged.
             fs::remove("p.ind");
             EXPECT_EQ(index_paragraphs("p.pgh", "p.ind"), -1);
         },
         "\"p.ind\" in index_paragraphs()"},
        {"viewer's page of a long text", "notes.txt",
         [] {
             std::string text;
             for (int i = 0; i < 60; ++i) text += "line " + std::to_string(i) + "\n";
             test_kit::write_text("long.txt", text);
             auto page = std::make_unique<hypertext_page>();
             std::string error, notice;
             EXPECT_EQ(load_hypertext(*page, "long.txt", "", error, notice), 0);
             // The viewer returns its error as text, so it is put in a box here for the console
             // check to find.
             if (!error.empty()) show_error_box(error.c_str());
         },
         "ERROR in process_hypertext()"},  // its write, or (an I/O error) the read before it
        {"options file", "qvzopt.cfg",
         [] {
             EXPECT_EQ(save_options_cfg("qvzopt.cfg", optcfg), -1);
         },
         "Could not save \"qvzopt.cfg\""},
    };
    for (FileFault fault : {FileFault::full_disk, FileFault::io_error}) {
        for (const Writer& w : writers) {
            platform::use_headless_console(false);
            // These keys serve the preparation below; the writer itself runs with the keys queued
            // by `console()`.
            for (int i = 0; i < 4; ++i) static_cast<platform::HeadlessConsole&>(*platform::backend()).key(' ');
            load_options_cfg();
            ASSERT_GE(index_paragraphs("p.pgh", "p.ind"), 0);
            // Taken after the options are loaded and the index is rebuilt, but before the fault
            // starts, so it holds the last good contents.
            const auto before = test_kit::read_bytes(w.file);
            auto& con = console();
            platform::simulate_file_fault(fault);
            w.run();
            platform::simulate_file_fault(FileFault::none);
            EXPECT_TRUE(con.shown(w.said)) << w.what << ", " << fault_name(fault);
            if (std::strcmp(w.file, "p.ind") == 0) {
                EXPECT_FALSE(fs::exists(w.file)) << "no stale index is left to be trusted";
            } else {
                EXPECT_EQ(test_kit::read_bytes(w.file), before) << w.what << ", " << fault_name(fault);
            }
            // No file whose name starts with ".qvz-" may remain after a failed write. `rfind` with
            // position 0 matches only at the start: ".qvz-1" would give 0 and fail, while "p.pgh"
            // gives npos and passes.
            for (const auto& e : fs::directory_iterator("."))
                EXPECT_NE(e.path().filename().string().rfind(".qvz-", 0), 0u) << e.path();
        }
    }
}

}  // namespace
