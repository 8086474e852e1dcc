// The program's start-up sequence and the command line.
#pragma once

// Prepares the screen framework, indexes the paragraph files, loads the configuration
// records and resets the current status. Either completes or ends the program.
void start_up();

// 1 when the file can be opened for reading (and is not a directory), else 0.
int file_exists(const char* name);

// The ten paragraph files with their indexes, in indexing order.
struct paragraph_file_pair {
    const char* paragraph_file;
    const char* index_file;
};
extern const paragraph_file_pair paragraph_files[10];
