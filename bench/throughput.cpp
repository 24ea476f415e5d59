// Throughput benchmark: generates programs of three shapes at several sizes,
// runs loopcost on each with its output going to /dev/null, and prints per
// file the input and output rates, the time per input word, the peak memory
// per tree node, and the ratio of loopcost's time to that of `wc -w` on the
// same file, measured in the same run (the cost of merely splitting the
// input into words, with LC_ALL=C). Times are medians of several runs.
// The programs are written to a folder in $TMPDIR (or /tmp), one at a time,
// up to MAX_MB each, and removed as it goes.
//
//   loopcost_throughput LOOPCOST [RUNS] [MAX_MB]
//   loopcost_throughput --instructions LOOPCOST
//   loopcost_throughput --wasm LOOPCOST RUN_MJS LOOPCOST_WASM
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Program {
    std::string path;
    double megabytes;
    long long words;
    long long nodes;
};

// Writes words to a file and counts them and the tree nodes they make.
struct Writer {
    FILE* file;
    long long words;
    long long nodes;
    long long bytes;
};

void put(Writer* w, const char* text, int words, int nodes)
{
    fputs(text, w->file);
    w->bytes += static_cast<long long>(strlen(text));
    w->words += words;
    w->nodes += nodes;
}

// A flat list of mixed statements: operations with whole and fractional
// costs, and short loops.
void flat_piece(Writer* w, long long i)
{
    static const char* const pieces[] = {"OP 1\n", "OP 2.5\n", "OP 17\n", "LOOP n OP 3 END\n",
                                         "OP 0.125\n", "LOOP 4 OP 1 OP 2 END\n", "OP 1e3\n"};
    static const int words[] = {2, 2, 2, 5, 2, 7, 2};
    static const int nodes[] = {2, 2, 2, 4, 2, 6, 2};
    int k = static_cast<int>(i % 7);
    put(w, pieces[k], words[k], nodes[k]);
}

// Many short loop nests side by side.
void wide_piece(Writer* w, long long)
{
    put(w, "LOOP n LOOP 3 OP 1 OP 2 END LOOP n OP 5 END END\n", 14, 12);
}

Program generate(const std::string& dir, const char* shape, double megabytes)
{
    Program p;
    char name[64];
    snprintf(name, sizeof name, "/%s-%g.loop", shape, megabytes);
    p.path = dir + name;
    p.megabytes = megabytes;
    Writer w = {fopen(p.path.c_str(), "w"), 0, 0, 0};
    long long target = static_cast<long long>(megabytes * 1e6);
    put(&w, "BEGIN\n", 1, 0);
    if (strcmp(shape, "deep") == 0) {
        // a nest of count loops, each a loop node and its body's list, in
        // the root list; 7 bytes a level on the way in, 4 on the way out
        long long depth = (target - 20) / 11;
        w.nodes = 1;
        for (long long i = 0; i < depth; i++)
            put(&w, "LOOP 2\n", 2, 2);
        put(&w, "OP 1\n", 2, 1);
        for (long long i = 0; i < depth; i++)
            put(&w, "END\n", 1, 0);
    } else {
        // each statement counts its own list node
        for (long long i = 0; w.bytes < target; i++)
            (strcmp(shape, "flat") == 0 ? flat_piece : wide_piece)(&w, i);
    }
    put(&w, "END\n", 1, 0);
    fclose(w.file);
    p.words = w.words;
    p.nodes = w.nodes;
    return p;
}

struct Run {
    double seconds;
    long peak_kb;
};

Run run(const char* const argv[], const std::string& input, const char* output, bool c_locale)
{
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        int in = open(input.c_str(), O_RDONLY);
        int out = open(output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(in, 0);
        dup2(out, 1);
        if (c_locale)
            setenv("LC_ALL", "C", 1);
        execvp(argv[0], const_cast<char* const*>(argv));
        _exit(127);
    }
    int status;
    struct rusage usage;
    wait4(pid, &status, 0, &usage);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "%s failed on %s\n", argv[0], input.c_str());
        exit(1);
    }
    return {seconds, usage.ru_maxrss};
}

// The size of loopcost's output, counted through a pipe: an output file of
// hundreds of MB would fill the page cache and leave the timed runs colder
// memory than they would otherwise get.
long long output_size(const char* loopcost, const std::string& input)
{
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) {
        perror("pipe");
        exit(1);
    }
    pid_t pid = fork();
    if (pid == 0) {
        int in = open(input.c_str(), O_RDONLY);
        dup2(in, 0);
        dup2(pipe_ends[1], 1);
        close(pipe_ends[0]);
        execl(loopcost, loopcost, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipe_ends[1]);
    static char chunk[1 << 16];
    long long total = 0;
    for (ssize_t n; (n = read(pipe_ends[0], chunk, sizeof chunk)) > 0;)
        total += n;
    close(pipe_ends[0]);
    int status;
    waitpid(pid, &status, 0);
    return total;
}

// Instructions that a command executes on the input, counted by valgrind's
// callgrind, which no other load on the machine can move.
long long count_instructions(const char* const argv[], const std::string& input, bool c_locale,
                             const std::string& log)
{
    std::vector<const char*> full = {"valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"};
    std::string log_option = "--log-file=" + log;
    full.push_back(log_option.c_str());
    for (int i = 0; argv[i] != nullptr; i++)
        full.push_back(argv[i]);
    full.push_back(nullptr);
    run(full.data(), input, "/dev/null", c_locale);
    FILE* f = fopen(log.c_str(), "r");
    long long collected = -1;
    char line[512];
    while (f != nullptr && fgets(line, sizeof line, f) != nullptr) {
        const char* at = strstr(line, "Collected : ");
        if (at != nullptr)
            collected = atoll(at + strlen("Collected : "));
    }
    if (f != nullptr)
        fclose(f);
    unlink(log.c_str());
    if (collected < 0) {
        fprintf(stderr, "no instruction count from valgrind for %s\n", argv[0]);
        exit(1);
    }
    return collected;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

// The targets, checked on the medians.
constexpr double MAX_WC_RATIO = 2.0;
constexpr double MAX_FLAT_BYTES_PER_NODE = 18.0;
constexpr double MAX_TIME_PER_BYTE_GROWTH = 1.5;
constexpr double MAX_INSTRUCTION_RATIO = 0.8;
constexpr double MAX_WASM_RATIO = 3.0;

// The folder for the generated programs, made afresh in $TMPDIR or /tmp.
std::string make_work_folder()
{
    const char* tmp = getenv("TMPDIR");
    std::string dir_template = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/loopcost-bench-XXXXXX";
    if (mkdtemp(dir_template.data()) == nullptr) {
        perror(dir_template.c_str());
        exit(1);
    }
    return dir_template;
}

constexpr const char* SHAPES[] = {"flat", "wide", "deep"};
constexpr double INSTRUCTION_MB = 10.0;

// Instructions of loopcost over those of LC_ALL=C wc -w on each shape at
// 10 MB: a measure that the machine's noise cannot move.
int instruction_mode(const char* loopcost)
{
    std::string dir = make_work_folder();
    printf("%-5s %7s %14s %14s %8s\n", "shape", "MB", "loopcost", "wc -w", "x wc -w");
    int misses = 0;
    for (const char* shape : SHAPES) {
        Program p = generate(dir, shape, INSTRUCTION_MB);
        const char* lc_argv[] = {loopcost, nullptr};
        const char* wc_argv[] = {"wc", "-w", nullptr};
        long long lc = count_instructions(lc_argv, p.path, false, dir + "/valgrind.log");
        long long wc = count_instructions(wc_argv, p.path, true, dir + "/valgrind.log");
        double ratio = static_cast<double>(lc) / static_cast<double>(wc);
        bool met = ratio <= MAX_INSTRUCTION_RATIO;
        misses += met ? 0 : 1;
        printf("%-5s %7.1f %12.3f G %12.3f G %8.3f  %s\n", shape, INSTRUCTION_MB, static_cast<double>(lc) / 1e9,
               static_cast<double>(wc) / 1e9, ratio, met ? "pass" : "MISS");
        fflush(stdout);
        unlink(p.path.c_str());
    }
    rmdir(dir.c_str());
    printf("target: each shape at most %.1f x the instructions of wc -w; %s\n", MAX_INSTRUCTION_RATIO,
           misses == 0 ? "every target met" : "targets missed");
    return misses == 0 ? 0 : 1;
}

constexpr double WASM_MB = 50.0;
constexpr int WASM_RUNS = 5;

// The WebAssembly module under Node against the native program on a flat
// program of WASM_MB, both timed whole in the same run (Node's start and the
// module's compilation included), alternating, medians of WASM_RUNS; and
// the time of a one-line program, which is almost all start.
int wasm_mode(const char* loopcost, const char* runner, const char* module)
{
    std::string dir = make_work_folder();
    Program p = generate(dir, "flat", WASM_MB);
    std::string tiny = dir + "/tiny.loop";
    FILE* f = fopen(tiny.c_str(), "w");
    fputs("BEGIN OP 1 END\n", f);
    fclose(f);
    const char* native_argv[] = {loopcost, nullptr};
    const char* wasm_argv[] = {"node", "--no-warnings", "--no-turbo-fast-api-calls", runner, module, nullptr};
    std::vector<double> native_times, wasm_times, start_times;
    long native_kb = 0, wasm_kb = 0;
    for (int i = 0; i < WASM_RUNS; i++) {
        Run n = run(native_argv, p.path, "/dev/null", false);
        Run w = run(wasm_argv, p.path, "/dev/null", false);
        native_times.push_back(n.seconds);
        wasm_times.push_back(w.seconds);
        native_kb = std::max(native_kb, n.peak_kb);
        wasm_kb = std::max(wasm_kb, w.peak_kb);
        start_times.push_back(run(wasm_argv, tiny, "/dev/null", false).seconds);
    }
    unlink(p.path.c_str());
    unlink(tiny.c_str());
    rmdir(dir.c_str());
    double native = median(native_times), wasm = median(wasm_times);
    double ratio = wasm / native;
    bool met = ratio <= MAX_WASM_RATIO;
    printf("%-8s %7s %9s %10s\n", "program", "MB", "s", "peak MB");
    printf("%-8s %7.1f %9.3f %10.1f\n", "native", p.megabytes, native, native_kb / 1024.0);
    printf("%-8s %7.1f %9.3f %10.1f\n", "wasm", p.megabytes, wasm, wasm_kb / 1024.0);
    printf("wasm on a one-line program (Node's start, compiling the module): %.3f s\n", median(start_times));
    printf("target: wasm at most %.1f x native; %.2f x  %s\n", MAX_WASM_RATIO, ratio, met ? "pass" : "MISS");
    return met ? 0 : 1;
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr,
                "usage: %s LOOPCOST [RUNS] [MAX_MB]\n       %s --instructions LOOPCOST\n"
                "       %s --wasm LOOPCOST RUN_MJS LOOPCOST_WASM\n",
                argv[0], argv[0], argv[0]);
        return 2;
    }
    if (strcmp(argv[1], "--wasm") == 0 && argc > 4)
        return wasm_mode(argv[2], argv[3], argv[4]);
    if (strcmp(argv[1], "--instructions") == 0 && argc > 2)
        return instruction_mode(argv[2]);
    const char* loopcost = argv[1];
    int runs = argc > 2 ? atoi(argv[2]) : 5;
    double max_mb = argc > 3 ? atof(argv[3]) : 100;
    std::string dir = make_work_folder();

    printf("%-5s %7s %9s %9s %8s %10s %8s %8s %8s\n", "shape", "MB", "in MB/s", "out MB/s", "ns/word",
           "bytes/node", "s", "wc -w s", "x wc -w");
    double flat_seconds_per_mb_small = 0, flat_seconds_per_mb_large = 0;
    struct AtFifty {
        const char* shape;
        double ratio;
        double bytes_per_node;
    };
    std::vector<AtFifty> at_50;
    for (const char* shape : SHAPES) {
        for (double mb : {1.0, 10.0, 50.0, 100.0}) {
            if (mb > max_mb)
                continue;
            Program p = generate(dir, shape, mb);
            const char* lc_argv[] = {loopcost, nullptr};
            const char* wc_argv[] = {"wc", "-w", nullptr};
            double out_mb = static_cast<double>(output_size(loopcost, p.path)) / 1e6;
            std::vector<double> lc_times, wc_times;
            long peak_kb = 0;
            for (int i = 0; i < runs; i++) {
                Run r = run(lc_argv, p.path, "/dev/null", false);
                lc_times.push_back(r.seconds);
                peak_kb = std::max(peak_kb, r.peak_kb);
                wc_times.push_back(run(wc_argv, p.path, "/dev/null", true).seconds);
            }
            double lc = median(lc_times);
            double wc = median(wc_times);
            struct stat in_st;
            stat(p.path.c_str(), &in_st);
            double in_real_mb = static_cast<double>(in_st.st_size) / 1e6;
            double bytes_per_node = peak_kb * 1024.0 / static_cast<double>(p.nodes);
            printf("%-5s %7.1f %9.1f %9.1f %8.1f %10.1f %8.3f %8.3f %8.2f\n", shape, in_real_mb,
                   in_real_mb / lc, out_mb / lc, lc * 1e9 / static_cast<double>(p.words), bytes_per_node,
                   lc, wc, lc / wc);
            fflush(stdout);
            if (mb == 50.0)
                at_50.push_back({shape, lc / wc, bytes_per_node});
            if (strcmp(shape, "flat") == 0) {
                if (mb == 1.0)
                    flat_seconds_per_mb_small = lc / in_real_mb;
                if (mb == max_mb || mb == 100.0)
                    flat_seconds_per_mb_large = lc / in_real_mb;
            }
            unlink(p.path.c_str());
        }
    }
    rmdir(dir.c_str());
    // each target met or missed, and a miss fails the run
    int misses = 0;
    auto verdict = [&](bool met) {
        misses += met ? 0 : 1;
        return met ? "pass" : "MISS";
    };
    if (!at_50.empty()) {
        printf("\nAt 50 MB (targets: each shape at most %.1f x wc -w; flat at most %.0f bytes/node):\n",
               MAX_WC_RATIO, MAX_FLAT_BYTES_PER_NODE);
        for (const AtFifty& r : at_50) {
            printf("%-5s %5.2f x wc -w  %-4s", r.shape, r.ratio, verdict(r.ratio <= MAX_WC_RATIO));
            if (strcmp(r.shape, "flat") == 0)
                printf("  %7.1f bytes/node  %s", r.bytes_per_node,
                       verdict(r.bytes_per_node <= MAX_FLAT_BYTES_PER_NODE));
            printf("\n");
        }
    }
    if (flat_seconds_per_mb_small > 0 && flat_seconds_per_mb_large > 0) {
        double growth = flat_seconds_per_mb_large / flat_seconds_per_mb_small;
        printf("flat time per byte, largest over 1 MB: %.2f (target at most %.1f)  %s\n", growth,
               MAX_TIME_PER_BYTE_GROWTH, verdict(growth <= MAX_TIME_PER_BYTE_GROWTH));
    }
    printf("%s\n", misses == 0 ? "every target met" : "targets missed");
    return misses == 0 ? 0 : 1;
}
