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

}  // namespace
