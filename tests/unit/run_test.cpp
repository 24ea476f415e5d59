// Whole runs in-process on programs made to put the report's pieces where
// the output buffer ends.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "inprocess.h"
#include "output/output.h"
#include "platform/platform.h"

namespace {

// A listing as the report lays it out: five entries a line, each line
// indented by three spaces, ", " after every entry but the last.
std::string listing(const std::vector<std::string>& entries)
{
    std::string text;
    for (size_t i = 0; i < entries.size(); i++) {
        if (i > 0)
            text += ", ";
        if (i % 5 == 0)
            text += "\n   ";
        text += entries[i];
    }
    return text;
}

// The program "BEGIN", an operation of each cost, "END", and its report,
// whose complexity line shows `total`.
struct Flat {
    std::string program;
    std::string report;
};

Flat flat(const std::vector<std::string>& costs, const std::vector<std::string>& labels, const std::string& total)
{
    Flat f = {"BEGIN", ""};
    std::vector<std::string> postorder;
    std::vector<std::string> inorder;
    for (size_t i = 0; i < costs.size(); i++) {
        f.program += " OP " + costs[i];
        postorder.push_back("OP-Stmt " + labels[i]);
        inorder.push_back("OP-Stmt " + labels[i]);
        inorder.push_back("Stmtlist");
    }
    f.program += " END\n";
    postorder.insert(postorder.end(), costs.size(), "Stmtlist");
    f.report = "Time complexity: " + total + "\n\nPostorder: " + listing(postorder) + "\n\nInorder: " +
               listing(inorder) + "\n";
    return f;
}

// Entries longer than the short part of a copy, line after line, across
// several of the output buffer's ends.
TEST(Run, LongEntriesCrossTheOutputBufferWhole)
{
    std::vector<std::string> costs = {"1"};
    std::vector<std::string> labels = {"1.00"};
    costs.insert(costs.end(), 25000, "3e38");
    labels.insert(labels.end(), 25000, "300000000549775580000000000000000000000.00");
    Flat f = flat(costs, labels, "inf");
    ASSERT_GT(f.report.size(), 2 * OUTPUT_BUFFER_SIZE);
    RunResult run = run_in_process(f.program);
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(run.output.size(), f.report.size());
    EXPECT_TRUE(run.output == f.report);
}

// The postorder listing ends at every place around the output buffer's
// end: what follows it, through a flush of its own, comes once.
TEST(Run, AListingThatEndsNearTheBufferEndIsWrittenOnce)
{
    for (size_t count = 40930; count <= 40970; count++) {
        Flat f = flat(std::vector<std::string>(count, "1"), std::vector<std::string>(count, "1.00"),
                      std::to_string(count) + ".00");
        RunResult run = run_in_process(f.program);
        EXPECT_EQ(run.status, 0);
        ASSERT_EQ(run.output.size(), f.report.size()) << count << " operations";
        ASSERT_TRUE(run.output == f.report) << count << " operations";
    }
}

// A non-blocking standard input that arrives slowly is waited on, not
// polled: each time it runs dry, one read finds nothing, however long the
// next piece takes.
TEST(Run, SlowNonBlockingInputIsWaitedOnNotPolled)
{
    const std::vector<std::string> pieces = {"BEGIN ", "LOOP n ", "OP 2 ", "END ", "OP 3 ", "END"};
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    ASSERT_EQ(fcntl(ends[0], F_SETFL, fcntl(ends[0], F_GETFL) | O_NONBLOCK), 0);
    std::thread writer([&] {
        for (const std::string& piece : pieces) {
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
            ASSERT_EQ(write(ends[1], piece.data(), piece.size()), static_cast<ssize_t>(piece.size()));
        }
        close(ends[1]);
    });
    uint64_t before = plat_reads_not_ready();
    RunResult run = run_reading(ends[0]);
    uint64_t dry = plat_reads_not_ready() - before;
    writer.join();
    close(ends[0]);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output.substr(0, run.output.find('\n')), "Time complexity: 2.00 * n^1 + 3.00");
    EXPECT_GE(dry, 1u);
    EXPECT_LE(dry, pieces.size() + 1);
}

}  // namespace
