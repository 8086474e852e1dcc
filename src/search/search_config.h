// The search configuration file ("qvz.cfg"): 22 whitespace-separated numbers, the 11
// score thresholds in pattern-type order, then the 11 overlap fractions.
#pragma once

// Fills pattern_threshold and pattern_overlap from the file. Values the file does not hold
// keep their built-in defaults. Returns the number of values read (0 to 22), or -1 when the
// file cannot be read.
int read_search_cfg(const char* file_name);

// The same from text already in memory.
int parse_search_cfg(const char* text, unsigned long size);
