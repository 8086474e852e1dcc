// Demonstration mode: the menu of the fifteen sample data sets (each opens the main menu
// with its raw data file, chart type and, for the control charts, its stored patterns),
// the main menu with the user's own data, and the slide show of every chart type.
#pragma once

#include <array>

namespace shell {

// One sample of the demonstration menu and the slide show, in the slide show's order.
struct DemonstrationSample {
    char key;              // the demonstration menu's item
    const char* item;      // its text
    const char* raw_data;  // a sample raw data file (found among the system's samples)
    const char* chart_type;
    const char* patterns;  // the stored pattern file of a control chart, else null
    const char* chart_file;  // the slide show's chart file
};
const std::array<DemonstrationSample, 15>& demonstration_samples();

// The demonstration menu, again and again until the user leaves the program (which it ends
// with exit code 0).
[[noreturn]] void demonstration_menu();

// Sets up the fifteen sample charts and shows them in the slide show's order again and
// again, seconds_per_chart each (0: each waits for a key). Before each chart a waiting key
// is read: a digit sets the seconds, any other key ends the show after that chart. The
// chart files are deleted afterwards.
void chart_slide_show(int seconds_per_chart);

}  // namespace shell
