// A pattern file as the consultation meets it: read into the summary, then (one of the two
// per input) the view menu draws the first pattern on a sound X-bar R chart, or the
// consultation shows its lesson.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "charts/chart_file.h"
#include "consult/consult.h"
#include "harness_support.h"
#include "screen/paragraph.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

// Once: the lessons indexed, the menu texts loaded and a chart built from a sample.
void prepare() {
    static bool done = false;
    if (done) return;
    done = true;
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::copy_file(QVZ_SOURCE_DIR "/data/mlox_lsn.pgh", "mlox_lsn.pgh", fs::copy_options::overwrite_existing, ec);
    fs::copy_file(QVZ_SOURCE_DIR "/tests/data/charts/piston.dat", "s.dat", fs::copy_options::overwrite_existing, ec);
    fuzz::guarded([] { index_paragraphs("mlox_lsn.pgh", "mlox_lsn.ind"); });
    fuzz::guarded([] { init_show_consult_pats(); });
    fuzz::console();
    if (setup_chart("XBAR_R", "s.dat", "s.cht", 0) != 1) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::start();
    prepare();
    fuzz::write_file("p.pat", data, size);
    pattern_tables& t = consult_pattern_tables();
    std::int16_t count = -1;
    fuzz::console();
    fuzz::guarded([&] { show_pattern_summary("p.pat", t, &count); });
    check(count >= 0 && count <= max_table_patterns);
    for (int k = 0; k < count; ++k) check(t.first[k] >= 1 && t.first[k] <= t.last[k]);
    if (count == 0) return 0;

    // Then one of: the view menu or the consultation over the patterns read.
    if (fuzz::action_of(data, size, 2) == 0) {
        // Item 2 of the view menu is the first pattern; Esc leaves the chart and the menu.
        platform::HeadlessConsole& c = fuzz::console(0);
        c.ext(platform::scan::down).key(13);
        for (int i = 0; i < 16; ++i) c.key(27);
        fuzz::guarded([&] { view_patterns_menu("XBAR_R", "s.cht", count, t); });
    } else {
        fuzz::console(64);
        fuzz::guarded([&] { consult_patterns("XBAR_R", "s.cht", count, t, search_state::short_done); });
    }
    return 0;
}
