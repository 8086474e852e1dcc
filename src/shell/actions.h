// Main-menu actions of subsystems that this build does not hold yet. Each says so in a
// one-line message box and changes nothing.
#pragma once

void run_slide_show(int seconds_per_chart);
