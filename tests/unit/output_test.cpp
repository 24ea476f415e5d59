#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>

#include "support.h"
#include "output/output.h"

namespace {

// On a terminal a word's bytes outside printable ASCII show as a backslash
// and three octal digits; into a file every byte stays as it is.
TEST(Output, OnATerminalEveryByteOutsidePrintableAsciiIsOctal)
{
    std::string word;
    std::string want;
    for (int c = 0; c < 256; c++) {
        word += static_cast<char>(c);
        if (c >= ' ' && c <= '~') {
            want += static_cast<char>(c);
        } else {
            char octal[5];
            snprintf(octal, sizeof octal, "\\%03o", c);
            want += octal;
        }
    }
    start_capture();
    out_set_terminal(true);
    out_word(word.data(), word.size());
    EXPECT_EQ(stop_capture(), want);

    start_capture();
    out_word(word.data(), word.size());
    EXPECT_EQ(stop_capture(), word);
}

// Pieces written through a cursor come out whole and in order, also those
// that start just before the buffer's end: each piece writes all of its
// room, as the listings do, and keeps only a part of it.
TEST(Output, CursorPiecesCrossTheBufferWhole)
{
    const size_t piece = 300;
    std::string want;
    start_capture();
    OutCursor cursor = out_cursor_open(piece);
    for (size_t i = 0; want.size() < 3 * OUTPUT_BUFFER_SIZE; i++) {
        if (cursor.at > cursor.limit)
            cursor = out_cursor_make_room(cursor);
        char fill = static_cast<char>('a' + i % 26);
        for (size_t k = 0; k < piece; k++)
            cursor.at[k] = fill;
        size_t kept = 1 + i * 37 % piece;
        cursor.at += kept;
        want.append(kept, fill);
    }
    out_cursor_commit(cursor);
    std::string got = stop_capture();
    ASSERT_EQ(got.size(), want.size());
    EXPECT_TRUE(got == want);
}

// What a flush wrote is gone from the buffer: flushing again writes
// nothing more, and what follows comes after it once.
TEST(Output, AFlushWritesEachByteOnce)
{
    start_capture();
    out_str("first ");
    EXPECT_TRUE(out_flush());
    EXPECT_TRUE(out_flush());
    out_str("second");
    EXPECT_EQ(stop_capture(), "first second");
}

// Into a non-blocking pipe that a reader drains a little at a time, a
// write takes only part of what it is given: the rest goes next, and every
// byte arrives once, in order.
TEST(Output, ShortWritesIntoANonBlockingPipeKeepEveryByteInOrder)
{
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    ASSERT_EQ(fcntl(ends[1], F_SETFL, fcntl(ends[1], F_GETFL) | O_NONBLOCK), 0);
    std::string want;
    for (size_t i = 0; want.size() < 3 * OUTPUT_BUFFER_SIZE + 123; i++)
        want += std::to_string(i) + ' ';
    std::string got;
    std::thread reader([&] {
        char chunk[4096];
        ssize_t n;
        while ((n = read(ends[0], chunk, sizeof chunk)) > 0)
            got.append(chunk, static_cast<size_t>(n));
    });
    out_set_fd(ends[1]);
    out_bytes(want.data(), want.size());
    EXPECT_TRUE(out_flush());
    out_set_fd(1);
    close(ends[1]);
    reader.join();
    close(ends[0]);
    ASSERT_EQ(got.size(), want.size());
    EXPECT_TRUE(got == want);
}

}  // namespace
