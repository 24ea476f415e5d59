#include "support.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <sys/resource.h>
#include <unistd.h>

#include "analysis/poly.h"
#include "output/output.h"
#include "driver/run.h"
#include "reader/token.h"

// No test writes more than this to a file, so that a fault that makes the
// report endless (a tree turned into a cycle) ends the test binary at once
// (SIGXFSZ) instead of filling the disk.
constexpr rlim_t TEST_OUTPUT_CAP = rlim_t{256} << 20;
static const bool output_capped = [] {
    rlimit cap = {TEST_OUTPUT_CAP, TEST_OUTPUT_CAP};
    return setrlimit(RLIMIT_FSIZE, &cap) == 0;
}();

// LOOPCOST_TEST_PLAIN_SCAN in the environment: the whole test run reads
// words with the plain scan, also where the machine has vectors.
static const bool plain_scan_chosen = [] {
    bool plain = getenv("LOOPCOST_TEST_PLAIN_SCAN") != nullptr;
    token_set_plain_scan(plain);
    return plain;
}();

bool test_plain_scan()
{
    return plain_scan_chosen;
}

void reader_use_text(const std::string& text)
{
    FILE* file = tmpfile();
    if (file == nullptr || fwrite(text.data(), 1, text.size(), file) != text.size())
        throw std::runtime_error("cannot write the test input");
    fflush(file);
    rewind(file);
    // the descriptor stays open for the rest of the test run
    loopcost_reset(dup(fileno(file)), 1);
    token_set_read_size(test_read_size());
    fclose(file);
}

size_t test_read_size()
{
    const char* size = getenv("LOOPCOST_TEST_READ_SIZE");
    return size != nullptr ? strtoul(size, nullptr, 10) : 0;
}

static FILE* capture;

void start_capture()
{
    capture = tmpfile();
    out_set_fd(fileno(capture));
}

std::string stop_capture()
{
    out_flush();
    std::string text;
    rewind(capture);
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, capture)) > 0)
        text.append(chunk, n);
    fclose(capture);
    out_set_fd(1);
    return text;
}

CostPoly poly_of(std::initializer_list<float> coefs)
{
    CostPoly p = {};
    p.degree = static_cast<int32_t>(coefs.size()) - 1;
    int i = 0;
    for (float c : coefs)
        p.coef[i++] = c;
    return p;
}

CostPoly poly_sum(CostPoly a, CostPoly b)
{
    poly_add_to(&b, a.degree, a.coef);
    return b;
}

CostPoly poly_times_n(const CostPoly& p)
{
    CostPoly r = {};
    r.degree = poly_times_n_to(p, r.coef);
    return r;
}

CostPoly poly_scale(const CostPoly& p, float k)
{
    CostPoly r = {};
    r.degree = poly_scale_to(p, k, r.coef);
    return r;
}

std::vector<float> coefs(const CostPoly& p)
{
    return std::vector<float>(p.coef, p.coef + p.degree + 1);
}
