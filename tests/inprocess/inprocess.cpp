#include "inprocess.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

#include "output/exit.h"
#include "driver/run.h"
#include "reader/token.h"

static jmp_buf run_ended;
static int run_status;

// The run's end jumps back into run_in_process. The analyser keeps its
// state in plain records, so no destructor is skipped.
static void end_run(int status)
{
    run_status = status;
    longjmp(run_ended, 1);
}

// The input as a temporary file, at its start; the output goes to another.
// Plain C files, so that the runs need nothing of the system.
static FILE* file_holding(const std::string& text)
{
    FILE* file = tmpfile();
    if (file == nullptr || fwrite(text.data(), 1, text.size(), file) != text.size() || fflush(file) != 0)
        abort();
    rewind(file);
    return file;
}

// Runs the analyser from the input's descriptor, the output into a
// temporary file: what it printed, and its status.
static RunResult run_between(int input_fd, size_t read_size)
{
    FILE* out = file_holding("");
    loopcost_reset(input_fd, fileno(out));
    token_set_read_size(read_size);
    loopcost_set_exit_handler(end_run);

    run_status = -1;
    if (setjmp(run_ended) == 0)
        loopcost_run();

    loopcost_set_exit_handler(nullptr);
    RunResult result = {run_status, {}, {}};
    // back to the start: what the run wrote through the descriptor
    rewind(out);
    char chunk[1 << 16];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, out)) > 0)
        result.output.append(chunk, n);
    // a run that ended early leaves its tree and stacks behind
    loopcost_reset(0, 1);
    token_set_read_size(0);
    fclose(out);
    return result;
}

RunResult run_in_process(const std::string& input, size_t read_size)
{
    FILE* in = file_holding(input);
    int input_fd = fileno(in);
    RunResult result = run_between(input_fd, read_size);
    // the input from the descriptor's own position on, past the C file's
    // buffer, which never read
    char chunk[1 << 16];
    ssize_t got;
    while ((got = read(input_fd, chunk, sizeof chunk)) > 0)
        result.rest.append(chunk, static_cast<size_t>(got));
    fclose(in);
    return result;
}

RunResult run_reading(int input_fd)
{
    return run_between(input_fd, 0);
}
