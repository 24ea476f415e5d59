// Faults injected into whole runs: an allocation or a write that fails at
// each point in turn. A run ends in its complete output or in exactly
// "Out of memory!"; a failed write leaves what was written before it and
// status 1.
#include <gtest/gtest.h>

#include <string>

#include "fault/fault.h"
#include "memory/memory.h"
#include "output/output.h"
#include "inprocess.h"

static_assert(FAULTS_COMPILED_IN, "the tests build the library with its fault points");

namespace {

std::string repeat(const std::string& text, int times)
{
    std::string all;
    for (int i = 0; i < times; i++)
        all += text;
    return all;
}

struct FaultCase {
    const char* name;
    std::string program;
};

const FaultCase FAULT_CASES[] = {
    {"example", "BEGIN LOOP n LOOP n OP 1 END OP 4 END LOOP 3 OP 2 END END"},
    {"syntax-error", "BEGIN OP 1 LOOP n OP 2 BEGIN END"},
    {"long-word", "BEGIN OP 1." + std::string(5000, '3') + " END"},
    // a diagnostic whose word, longer than the buffer, goes out in a write
    // of its own after the buffer's: once a write has failed, neither the
    // word nor what follows may come after it
    {"word-beyond-the-buffer", "BEGIN OP 1 " + std::string(OUTPUT_BUFFER_SIZE + 1, 'x') + " END"},
    {"flat-list", "BEGIN " + repeat("OP 1 ", 200000) + "END"},
    {"deep-nest", "BEGIN " + repeat("LOOP 2 ", 3000) + "OP 1 " + repeat("END ", 3000) + "END"},
};

TEST(Faults, AnAllocationThatFailsEndsInOutOfMemoryAlone)
{
    for (const FaultCase& c : FAULT_CASES) {
        const RunResult whole = run_in_process(c.program);
        for (uint64_t k = 1;; k++) {
            mem_fail_at(k);
            RunResult run = run_in_process(c.program);
            uint64_t made = mem_allocations();
            mem_fail_at(0);
            if (made < k) {
                EXPECT_EQ(run.status, whole.status) << c.name << ": no allocation failed";
                EXPECT_EQ(run.output, whole.output) << c.name << ": no allocation failed";
                break;
            }
            EXPECT_EQ(run.status, 1) << c.name << ", allocation " << k;
            ASSERT_EQ(run.output, "Out of memory!\n") << c.name << ", allocation " << k;
        }
    }
}

TEST(Faults, AWriteThatFailsEndsInStatusOneAfterWhatWasWritten)
{
    for (const FaultCase& c : FAULT_CASES) {
        const RunResult whole = run_in_process(c.program);
        size_t before = 0;
        for (uint64_t k = 1;; k++) {
            out_fail_write_at(k);
            RunResult run = run_in_process(c.program);
            out_fail_write_at(0);
            if (run.status == whole.status && run.output == whole.output)
                break;  // every write went through
            EXPECT_EQ(run.status, 1) << c.name << ", write " << k;
            ASSERT_LT(run.output.size(), whole.output.size()) << c.name << ", write " << k;
            EXPECT_EQ(run.output, whole.output.substr(0, run.output.size())) << c.name << ", write " << k;
            if (k > 1) {
                EXPECT_GT(run.output.size(), before) << c.name << ": write " << k - 1 << " wrote nothing";
            }
            before = run.output.size();
        }
    }
}

// A report that can no longer be written stops at the first write that
// fails: the run asks the system for nothing more than the flush at its
// end, which writes nothing, where the whole report takes many writes.
TEST(Faults, AReportStopsAtItsFirstFailedWrite)
{
    const std::string program = "BEGIN " + repeat("OP 1 ", 200000) + "END";
    uint64_t before = out_write_requests();
    run_in_process(program);
    const uint64_t whole = out_write_requests() - before;
    ASSERT_GT(whole, 4u) << "the report fits in too few writes to tell";

    out_fail_write_at(1);
    before = out_write_requests();
    RunResult run = run_in_process(program);
    const uint64_t failed = out_write_requests() - before;
    out_fail_write_at(0);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(failed, 2u) << "the write that failed and the final flush";
}

}  // namespace
