#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/headless.h"
#include "screen/paragraph.h"

namespace {

// Ten paragraph files of 100 paragraphs of 25 lines each (about 130 KB a file, larger
// than any the program ships), indexed once, in a scratch directory that is current.
struct ParagraphFiles {
    std::filesystem::path dir;
    ParagraphFiles() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "qvz-bench-XXXXXX").string();
        dir = ::mkdtemp(tmpl.data());
        std::filesystem::current_path(dir);
        for (int f = 0; f < 10; ++f) {
            std::ofstream out(pgh(f));
            for (int p = 0; p < 100; ++p) {
                out << "@ paragraph " << p << "\nPARAGRAPH_" << p << "\n";
                for (int l = 0; l < 25; ++l)
                    out << "  Line " << l << " of a paragraph, about as long as the texts of a help screen.\n";
            }
        }
        for (int f = 0; f < 10; ++f) index_paragraphs(pgh(f).c_str(), ind(f).c_str());
    }
    ~ParagraphFiles() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    static std::string pgh(int f) { return "file" + std::to_string(f) + ".pgh"; }
    static std::string ind(int f) { return "file" + std::to_string(f) + ".ind"; }
};

ParagraphFiles& files() {
    static ParagraphFiles f;
    return f;
}

}  // namespace

// Start-up: ten paragraph files whose indexes are current, so nothing is rebuilt.
static void BM_IndexTenCurrentParagraphFiles(benchmark::State& state) {
    platform::use_headless_console().record_screens(false);
    files();
    for (auto _ : state) {
        int sum = 0;
        for (int f = 0; f < 10; ++f)
            sum += index_paragraphs(ParagraphFiles::pgh(f).c_str(), ParagraphFiles::ind(f).c_str());
        if (sum != 30) state.SkipWithError("an index was rebuilt");
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_IndexTenCurrentParagraphFiles)->Unit(benchmark::kMicrosecond);

// One 25-line paragraph, the last of its file.
static void BM_RetrieveParagraph25Lines(benchmark::State& state) {
    platform::use_headless_console().record_screens(false);
    files();
    text_row rows[25];
    for (auto _ : state) {
        int n = retrieve_paragraph("file3.ind", "PARAGRAPH_99", rows);
        if (n != 25) state.SkipWithError("paragraph not found");
        benchmark::DoNotOptimize(rows[24][0]);
    }
}
BENCHMARK(BM_RetrieveParagraph25Lines)->Unit(benchmark::kMicrosecond);
