#include "inprocess.h"

#include <csetjmp>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

#include "common/exit.h"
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

static int input_fd = -1;
static int output_fd = -1;

static void rewrite(int fd, const char* data, size_t size)
{
    if (ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0)
        abort();
    for (size_t at = 0; at < size;) {
        ssize_t n = pwrite(fd, data + at, size - at, static_cast<off_t>(at));
        if (n <= 0)
            abort();
        at += static_cast<size_t>(n);
    }
}

RunResult run_in_process(const std::string& input, size_t read_size)
{
    if (input_fd < 0) {
        input_fd = memfd_create("loopcost-input", 0);
        output_fd = memfd_create("loopcost-output", 0);
        if (input_fd < 0 || output_fd < 0)
            abort();
    }
    rewrite(input_fd, input.data(), input.size());
    rewrite(output_fd, nullptr, 0);
    loopcost_reset(input_fd, output_fd);
    token_set_read_size(read_size);
    loopcost_set_exit_handler(end_run);

    run_status = -1;
    if (setjmp(run_ended) == 0)
        loopcost_run();

    loopcost_set_exit_handler(nullptr);
    RunResult result = {run_status, {}};
    char chunk[1 << 16];
    ssize_t n;
    for (off_t at = 0; (n = pread(output_fd, chunk, sizeof chunk, at)) > 0; at += n)
        result.output.append(chunk, static_cast<size_t>(n));
    // a run that ended early leaves its tree and stacks behind
    loopcost_reset(0, 1);
    token_set_read_size(0);
    return result;
}
