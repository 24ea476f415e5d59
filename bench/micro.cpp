// Micro benchmarks of the hot inner pieces: converting a number, formatting
// a value, and reading words.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "driver/run.h"
#include "reader/number.h"
#include "reader/token.h"
#include "report/format.h"

// Times number conversion, value formatting and word reading separately with Google Benchmark.
// Each function prepares its input before the state loop, so that setup stays out of the measured
// time. DoNotOptimize, or the word count reported at the end, keeps the results in use.
static void BM_NumberScan(benchmark::State& state, const char* word)
{
    size_t len = strlen(word);
    for (auto _ : state) {
        float value;
        benchmark::DoNotOptimize(number_scan(word, len, &value));
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK_CAPTURE(BM_NumberScan, whole, "17");
BENCHMARK_CAPTURE(BM_NumberScan, fraction, "2.5");
BENCHMARK_CAPTURE(BM_NumberScan, long_fraction, "0.333333333333333333");
BENCHMARK_CAPTURE(BM_NumberScan, exponent, "3.4028235e38");

static void BM_FormatFixed(benchmark::State& state, double value, int decimals)
{
    char text[FORMAT_BUFFER_SIZE];
    for (auto _ : state)
        benchmark::DoNotOptimize(format_fixed(text, value, decimals));
}
BENCHMARK_CAPTURE(BM_FormatFixed, small, 1.0, 2);
// A float widened to double keeps the float's rounding error, so this is not the same value as the
// plain 0.1 below.
BENCHMARK_CAPTURE(BM_FormatFixed, fraction, static_cast<double>(0.1f), 2);
BENCHMARK_CAPTURE(BM_FormatFixed, count, 3.0, 0);
BENCHMARK_CAPTURE(BM_FormatFixed, large, static_cast<double>(3e38f), 2);
BENCHMARK_CAPTURE(BM_FormatFixed, double_value, 0.1, 2);

static void BM_ReadWords(benchmark::State& state)
{
    std::string text;
    // Each piece is 23 bytes and 7 words, so the text stops at 45591 pieces, 1048593 bytes.
    while (text.size() < (1 << 20))
        text += "OP 1\nLOOP n OP 2.5 END\n";
    // a temporary file, read from its start on every pass
    FILE* file = tmpfile();
    // The flush matters because the reader is given the descriptor, which cannot see bytes still
    // in stdio's buffer.
    if (file == nullptr || fwrite(text.data(), 1, text.size(), file) != text.size() || fflush(file) != 0) {
        state.SkipWithError("cannot write the input");
        if (file != nullptr)
            fclose(file);
        return;
    }
    long long words = 0;
    for (auto _ : state) {
        rewind(file);
        loopcost_reset(fileno(file), 1);
        token_prime();
        float value;
        while (token_next(&value) != TOK_EOF)
            words++;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    // The words of all passes are summed, and kIsRate divides them by the elapsed time.
    state.counters["words"] = benchmark::Counter(static_cast<double>(words), benchmark::Counter::kIsRate);
    fclose(file);
}
BENCHMARK(BM_ReadWords);
