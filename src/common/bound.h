// The one way to state an invariant: bounds that the code secures ahead,
// such as pushes onto room that was reserved before a walk began, and
// what a caller always hands over (a word is never empty), which the code
// does not test where it relies on them. Builds with tests check them all
// the same, whatever their build type: one switch, LOOPCOST_BOUNDS (on
// with BUILD_TESTING), compiles the checks in, and a broken bound stops
// the program at once; without it they vanish. (The C library's assert
// would follow NDEBUG instead, and vanish from a release build's tests.)
#pragma once

#if LOOPCOST_BOUNDS
// Says which bound broke, on standard error, and aborts: a fault in the
// program, never an answer.
[[noreturn]] void bound_broken(const char* bound, const char* file, int line);
#define BOUND_CHECK(holds) ((holds) ? void(0) : bound_broken(#holds, __FILE__, __LINE__))
#else
#define BOUND_CHECK(holds) ((void)0)
#endif
