// A growable stack of plain values. The parser and the tree walks keep their
// pending work here instead of on the call stack, so that lists and nests are
// bounded only by memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/inline.h"
#include "memory/memory.h"

template <typename T>
struct Stack {
    T* items;
    size_t len;
    size_t cap;
};

// A new stack's first room, in items; it doubles from there.
constexpr size_t FIRST_STACK_ITEMS = 64;

// Room for at least `least` items: double the room, or more.
template <typename T>
void stack_grow_to(Stack<T>* s, size_t least)
{
    size_t cap = s->cap != 0 ? s->cap * 2 : FIRST_STACK_ITEMS;
    if (cap < least)
        cap = least;
    if (cap > SIZE_MAX / sizeof(T))
        mem_out_of_memory();
    s->items = static_cast<T*>(mem_grow(s->items, s->len * sizeof(T), cap * sizeof(T)));
    s->cap = cap;
}

// The stack grown by at least one item, for a push that finds its room
// full: rare, so out of line.
template <typename T>
COLD Stack<T> stack_grown(Stack<T> s)
{
    stack_grow_to(&s, s.cap + 1);
    return s;
}

// Room for at least n items, so that the next pushes allocate nothing.
template <typename T>
void stack_reserve(Stack<T>* s, size_t n)
{
    if (s->cap < n)
        stack_grow_to(s, n);
}

template <typename T>
inline T stack_pop(Stack<T>* s)
{
    return s->items[--s->len];
}

template <typename T>
void stack_free(Stack<T>* s)
{
    mem_free(s->items);
    *s = Stack<T>{};
}
