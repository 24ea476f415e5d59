// Runs the whole analyser in this process, as the real binary would run on
// a standard input that holds the text, and collects what it prints.
#pragma once

#include <string>

struct RunResult {
    int status;
    std::string output;
};

RunResult run_in_process(const std::string& input);
