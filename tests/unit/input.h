// Test helpers: run the reader on a text, and capture what is printed.
#pragma once

#include <string>

// Points the token reader at a pipe that holds the text and then ends.
void reader_use_text(const std::string& text);

// Sends the program's output to a temporary file until stop_capture, which
// returns what was printed.
void start_capture();
std::string stop_capture();
