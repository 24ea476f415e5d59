// HOT_INLINE marks the small functions of the hot paths (reading a word,
// making a node, writing an entry): they are inlined wherever they are
// called. GCC stops inlining into a function that has grown large, and the
// parser's loop, with the reader inlined into it, is one; without the mark,
// which of these stay calls moves with every change to that loop.
#pragma once

#if defined(__GNUC__)
#define HOT_INLINE [[gnu::always_inline]] inline
#else
#define HOT_INLINE inline
#endif
