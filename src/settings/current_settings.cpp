#include "settings/current_settings.h"

#include "screen/primitives.h"

options_config* optcfg = nullptr;
printer_config* printcfg = nullptr;
std::int16_t active_enhanced_print = 0;
std::int16_t active_regression_line = 0;

chart_fonts current_chart_fonts() {
    chart_fonts f;
    if (!optcfg) return f;
    if (optcfg->title_font >= 0 && optcfg->title_font <= 4) f.title_font = optcfg->title_font;
    if (optcfg->title_font_size >= 0 && optcfg->title_font_size <= 10)
        f.title_font_size = optcfg->title_font_size;
    if (optcfg->text_font >= 0 && optcfg->text_font <= 4) f.text_font = optcfg->text_font;
    return f;
}

bool sound_on() { return !optcfg || optcfg->sound != 0; }

namespace {

// The screens sit below the settings and cannot read the options: every program that can
// hold an options record (it links this file) hands the screens its sound switch before
// main runs.
const bool sound_switch_installed = (set_sound_switch(sound_on), true);

}  // namespace
