// The configuration records as files of any content: the first byte chooses the record
// (options, printer, interface colours), the rest is the file. Each is loaded as start-up
// loads it and then used: the option status block and a chart set up or drawn with it (one
// of the two per input), the screens drawn in the colours read.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "charts/chart_drawing.h"
#include "charts/chart_file.h"
#include "harness_support.h"
#include "screen/menu.h"
#include "screen/primitives.h"
#include "settings/config_files.h"
#include "settings/options.h"
#include "screen/screen_state.h"
#include "settings/current_settings.h"

namespace {

void prepare() {
    static bool done = false;
    if (done) return;
    done = true;
    std::error_code ec;
    std::filesystem::copy_file(QVZ_SOURCE_DIR "/data/samples/bore.dat", "s.dat",
                               std::filesystem::copy_options::overwrite_existing, ec);
    fuzz::console();
    fuzz::guarded([] { init_options_screen(); });
    // The chart the options are shown on, set up once with the default options.
    fuzz::console();
    fuzz::guarded([] { setup_chart("XBAR_R", "s.dat", "shown.cht", 0); });
}

void options(const std::uint8_t* data, std::size_t size) {
    fuzz::write_file("qvzopt.cfg", data, size);
    delete optcfg;
    optcfg = nullptr;
    fuzz::guarded([] { load_options_cfg(); });
    if (!optcfg) return;
    if (options_work_record()) format_options_status(options_work_record(), optcfg);
    current_chart_fonts();
    // Then one of: a set-up under these options, or the sample chart shown with them.
    fuzz::console();
    if (fuzz::action_of(data, size, 2) == 0)
        fuzz::guarded([] { setup_chart("XBAR_R", "s.dat", "s.cht", 0); });
    else
        fuzz::guarded([] { show_chart("XBAR_R", "shown.cht", 2, 4, "X", "Fuzz", 0); });
    delete optcfg;
    optcfg = nullptr;
}

void printer(const std::uint8_t* data, std::size_t size) {
    fuzz::write_file("qvzprint.cfg", data, size);
    delete printcfg;
    printcfg = nullptr;
    fuzz::guarded([] { load_printer_cfg(); });
    delete printcfg;
    printcfg = nullptr;
}

void interface(const std::uint8_t* data, std::size_t size) {
    fuzz::write_file(interface_config_file, data, size);
    fuzz::console();
    fuzz::guarded([] { system_up(); });
    fuzz::guarded([] {
        fuzz::console();
        show_banner(1, "QVZ Fuzz");
        draw_key_bar(key_esc | key_ctrl_home | key_f2 | key_f1);
        text_row rows[3] = {"A box", "of three", "rows"};
        draw_text_box(-1, -1, 0, cfg->info_bg, cfg->info_text, cfg->info_frame, rows, 3);
        show_error_box("A message");
        prompt_line(12, "A prompt");
        show_paragraph_box(-1, -1, 0, cfg->info_bg, cfg->info_text, cfg->info_frame, "mlox_scr.ind", "OPTION_MENU");
        text_row items[3] = {"A. First", "B. Second", "C. Third"};
        std::int16_t cursor = 0;
        fuzz::console().key(13);
        select_menu_choice(&cursor, 6, 5, rows, 3, items, 3, "mlox_scr.ind", "OPTION_HELP");
    });
    delete cfg;
    cfg = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::start();
    prepare();
    if (size == 0) return 0;
    switch (data[0] % 3) {
        case 0: options(data + 1, size - 1); break;
        case 1: printer(data + 1, size - 1); break;
        default: interface(data + 1, size - 1); break;
    }
    return 0;
}
