// The end-to-end cases once more, run in-process with reads of a few bytes
// each, so that every word of every case crosses refills: the text that a
// token hands out must survive them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "inprocess.h"

namespace {

std::string contents(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(Cases, SameOutputWhateverTheReadSize)
{
    int cases = 0;
    for (const auto& entry : std::filesystem::directory_iterator(LOOPCOST_CASES_DIR)) {
        std::filesystem::path input = entry.path();
        if (input.extension() != ".in")
            continue;
        std::filesystem::path report = std::filesystem::path(input).replace_extension(".out");
        bool reports = std::filesystem::exists(report);
        std::string want = contents(reports ? report : std::filesystem::path(input).replace_extension(".err"));
        std::string program = contents(input);
        for (size_t read_size : {1, 2, 3, 5, 8, 13, 64}) {
            RunResult run = run_in_process(program, read_size);
            ASSERT_EQ(run.status, reports ? 0 : 1) << input.filename() << " read " << read_size;
            ASSERT_EQ(run.output, want) << input.filename() << " read " << read_size;
        }
        cases++;
    }
    EXPECT_GT(cases, 0) << "no case in " << LOOPCOST_CASES_DIR;
}

// A run leaves its input just past the word that decided its answer and
// the one white-space byte after it, whatever the reads were.
TEST(Cases, TheInputGoesOnJustAfterTheDecidingWord)
{
    std::string loops;
    std::string ends;
    for (int i = 0; i < 20; i++) {
        loops += "LOOP n ";
        ends += "END ";
    }
    const struct {
        std::string program;
        std::string rest;
    } cases[] = {
        {"BEGIN OP 1 END\nsecond line\n", "second line\n"},
        {"BEGIN OP 1 END", ""},
        {"BEGIN OP 1 END\t\tx", "\tx"},
        {"BEGIN OP 1 END  ", " "},
        {"BEGIN OP 1 foo bar baz", "bar baz"},
        {"BEGIN LOOP 2 OP 1 END END  rest", " rest"},
        {"BEGIN abcdefghijkl x", "x"},
        {"BEGIN 7\n\nx", "\nx"},
        {"xyz BEGIN", "BEGIN"},
        // the nesting limit, at the outermost loop's END
        {"BEGIN " + loops + "OP 1 " + ends + "END\n", "END\n"},
        {"BEGIN OP 1 " + std::string(300, 'w') + " tail", "tail"},
    };
    for (const auto& c : cases)
        for (size_t read_size : {0, 1, 2, 3, 5, 8, 64}) {
            RunResult run = run_in_process(c.program, read_size);
            EXPECT_EQ(run.rest, c.rest) << c.program.substr(0, 40) << " read " << read_size;
        }
}

// A statement's number in a diagnostic is its value truncated toward zero
// and clamped to the 32-bit range, tried on each side of each bound.
TEST(Cases, DiagnosticNumbersClampAtTheirBounds)
{
    const struct {
        const char* word;
        const char* num;
    } cases[] = {
        {"2147483648", "2147483647"},      // 2^31, the first float past the range
        {"2147483584", "2147483647"},      // rounds up to 2^31
        {"2147483583", "2147483520"},      // rounds down to the largest float inside
        {"2147483520", "2147483520"},
        {"1e10", "2147483647"},
        {"1e39", "2147483647"},            // an infinity
        {"-2147483648", "-2147483648"},    // -2^31 is inside
        {"-2147483904", "-2147483648"},    // the next float below it
        {"-1e39", "-2147483648"},
        {"2.9", "2"},
        {"-2.9", "-2"},
        {"-0.5", "0"},
        {"abc", "0"},
    };
    for (const auto& c : cases) {
        std::string word = c.word;
        RunResult run = run_in_process("BEGIN " + word + " END");
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.output, "Syntax error at " + word + " 14 num=" + c.num + "!(5)\n");
    }
}

}  // namespace
