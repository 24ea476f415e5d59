// libFuzzer harness: runs the whole analyser in-process on each input, as
// the real binary would on standard input, and checks what must hold for
// any input: status 0 with a complete report, or status 1 with exactly one
// line that is a diagnostic or a limit message; and the same run from the
// plain word scan as from the vector one.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "inprocess.h"
#include "reader/token.h"

static bool starts_with(const std::string& s, const char* prefix)
{
    return s.compare(0, strlen(prefix), prefix) == 0;
}

static bool ends_with(const std::string& s, const char* suffix)
{
    size_t n = strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

static bool is_report(const std::string& out)
{
    size_t postorder = out.find("\nPostorder: \n   ");
    size_t inorder = out.find("\n\nInorder: \n   ");
    return starts_with(out, "Time complexity: ") && postorder != std::string::npos &&
           inorder != std::string::npos && postorder < inorder && ends_with(out, "\n");
}

static bool is_diagnostic(const std::string& out)
{
    if (out == "Too many nested loops over n: at most 19 are supported!\n" || out == "Out of memory!\n")
        return true;
    if (out.find('\n') != out.size() - 1 || !starts_with(out, "Syntax error at "))
        return false;
    return ends_with(out, "(1)!\n") || ends_with(out, "(2)!\n") || ends_with(out, "(4)!\n") ||
           ends_with(out, "!(5)\n");
}

static void fail(const char* why, const RunResult& run)
{
    fprintf(stderr, "loopcost fuzz: %s (status %d); output begins:\n%.300s\n", why, run.status,
            run.output.c_str());
    abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The read size comes from the input without taking a byte of it: whole
    // buffers for one length in four, else 1 to 16 bytes by the last byte,
    // so that small inputs reach the refill paths too.
    size_t read_size = size % 4 == 0 ? 0 : size_t{data[size - 1]} % 16 + 1;
    const std::string input(reinterpret_cast<const char*>(data), size);
    RunResult run = run_in_process(input, read_size);
    if (run.status == 0 && !is_report(run.output))
        fail("status 0 without a complete report", run);
    if (run.status == 1 && !is_diagnostic(run.output))
        fail("status 1 without exactly one diagnostic line", run);
    if (run.status != 0 && run.status != 1)
        fail("unexpected status", run);
    // the fuzz build compiles in the tests' switch of the word scan
    static_assert(LOOPCOST_FAULTS, "the fuzz preset turns LOOPCOST_FAULTS on");
    token_set_plain_scan(true);
    RunResult plain = run_in_process(input, read_size);
    token_set_plain_scan(false);
    if (plain.status != run.status || plain.output != run.output || plain.rest != run.rest)
        fail("the plain word scan gives another run than the vector one", plain);
    return 0;
}
