// HOT_INLINE marks the small functions of the hot paths (reading a word,
// making a node, writing an entry): they are inlined wherever they are
// called. GCC stops inlining into a function that has grown large, and the
// parser's loop, with the reader inlined into it, is one; without the mark,
// which of these stay calls moves with every change to that loop.
//
// PHASE marks the large phases of a run (parsing, each listing): they stay
// functions of their own, each with its own budget for inlining its small
// helpers. Link-time optimisation would otherwise inline them all into the
// driver, whose budget then runs out.
//
// COLD marks what a hot loop calls rarely (growing a table): it stays out
// of line, so that the loop keeps its registers.
#pragma once

#if defined(__GNUC__)
#define HOT_INLINE [[gnu::always_inline]] inline
#define PHASE [[gnu::noinline]]
#define COLD [[gnu::noinline, gnu::cold]]
#else
#define HOT_INLINE inline
#define PHASE
#define COLD
#endif
