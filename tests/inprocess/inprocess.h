// Runs the whole analyser in this process, as the real binary would run on
// a standard input that holds the text, and collects what it prints.
#pragma once

#include <string>

struct RunResult {
    int status;
    std::string output;
    std::string rest;  // what the input holds from where the run left it
};

// read_size: how much each read of the input asks for (0 for a whole
// buffer), so that refills come every few bytes.
RunResult run_in_process(const std::string& input, size_t read_size = 0);
// The same, reading from a descriptor that the caller owns (`rest` stays
// empty).
RunResult run_reading(int input_fd);
