#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "memory/memory.h"
#include "memory/stack.h"

namespace {

// Every item pushed is there after the growths, whichever way the room
// was made, also once the stack is large enough to move to huge pages.
TEST(Stack, KeepsEveryItemAcrossGrowths)
{
    const uint64_t count = 1000000;  // 8 MB
    Stack<uint64_t> s = {};
    for (uint64_t i = 0; i < count; i++) {
        if (i % 100000 == 99999)
            stack_reserve(&s, s.len + 70000);
        if (s.len == s.cap)
            s = stack_grown(s);
        s.items[s.len++] = i * 7 + 1;
    }
    for (uint64_t i = 0; i < count; i++)
        ASSERT_EQ(s.items[i], i * 7 + 1) << "item " << i;
    for (uint64_t i = count; i-- > 0;)
        ASSERT_EQ(stack_pop(&s), i * 7 + 1);
    stack_free(&s);
}

// A block grown to any size holds that many bytes and keeps the ones that
// mattered, on both sides of the huge-page size, where blocks move to
// memory of their own.
TEST(Memory, GrownBlocksHoldTheirWholeSize)
{
    const size_t page = PLAT_HUGE_PAGE != 0 ? PLAT_HUGE_PAGE : size_t{2} << 20;
    const size_t sizes[] = {100, page - 1, page, page + 1, 2 * page - 1, 3 * page + 5, 4 * page - 1};
    char* block = nullptr;
    size_t used = 0;
    for (size_t size : sizes) {
        block = static_cast<char*>(mem_grow(block, used, size));
        for (size_t i = 0; i < used; i++)
            ASSERT_EQ(block[i], static_cast<char>(i % 251)) << "byte " << i << " of " << size;
        for (size_t i = used; i < size; i++)
            block[i] = static_cast<char>(i % 251);
        used = size;
    }
    mem_free(block);
}

// Where the system refuses the doubled size, the span asks for less, but
// never less than it needs, and keeps what it holds.
TEST(Memory, ARefusedSpanGrowsByAtLeastWhatItNeeds)
{
    const size_t start = size_t{1} << 20;
    const size_t least = start + (size_t{64} << 10);
    for (uint64_t refusals = 0; refusals <= 4; refusals++) {
        MemSpan span = {};
        mem_span_grow(&span, start, size_t{1} << 30);
        memset(span.base, 7, span.size);
        mem_refuse_spans(refusals);
        mem_span_grow(&span, least, size_t{1} << 30);
        mem_refuse_spans(0);
        EXPECT_GE(span.size, least) << refusals << " refusals";
        EXPECT_LE(span.size, 2 * start) << refusals << " refusals";
        for (size_t i = 0; i < start; i += 4096)
            ASSERT_EQ(span.base[i], 7) << "byte " << i;
        mem_span_free(&span);
    }
}

}  // namespace
