// libFuzzer harness: runs the whole analyser in-process on each input, as
// the real binary would on standard input, and checks what must hold for
// any input: status 0 with a complete report, or status 1 with exactly one
// line that is a diagnostic or a limit message.
//
// The process ending is replaced by a jump back here; the library's own
// loopcost_exit is then never linked in.
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

#include "analysis/parse.h"
#include "analysis/tree.h"
#include "common/output.h"
#include "driver/run.h"
#include "reader/token.h"

static jmp_buf run_ended;
static int run_status;

void loopcost_exit(int status)
{
    if (!out_flush())
        status = 1;
    run_status = status;
    longjmp(run_ended, 1);
}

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

static void fail(const char* why, const std::string& out)
{
    fprintf(stderr, "loopcost fuzz: %s (status %d); output begins:\n%.300s\n", why, run_status,
            out.c_str());
    abort();
}

static int input_fd = -1;
static int output_fd = -1;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (input_fd < 0) {
        input_fd = memfd_create("loopcost-input", 0);
        output_fd = memfd_create("loopcost-output", 0);
    }
    if (ftruncate(input_fd, 0) != 0 || pwrite(input_fd, data, size, 0) != static_cast<ssize_t>(size) ||
        lseek(input_fd, 0, SEEK_SET) != 0 || ftruncate(output_fd, 0) != 0 ||
        lseek(output_fd, 0, SEEK_SET) != 0)
        abort();
    token_reset(input_fd);
    out_set_fd(output_fd);

    run_status = -1;
    if (setjmp(run_ended) == 0)
        loopcost_run();

    std::string out;
    char chunk[65536];
    ssize_t n;
    for (off_t at = 0; (n = pread(output_fd, chunk, sizeof chunk, at)) > 0; at += n)
        out.append(chunk, static_cast<size_t>(n));

    // a syntax error leaves the tree and the work stacks to the process end
    stmt_pool_release();
    parse_release();
    token_release();

    if (run_status == 0 && !is_report(out))
        fail("status 0 without a complete report", out);
    if (run_status == 1 && !is_diagnostic(out))
        fail("status 1 without exactly one diagnostic line", out);
    if (run_status != 0 && run_status != 1)
        fail("unexpected status", out);
    return 0;
}
