// Bounds that the code secures ahead, such as pushes onto room that was
// reserved before a walk began, and so does not test where it relies on
// them. Builds with tests check them all the same: one switch,
// LOOPCOST_BOUNDS (on with BUILD_TESTING), compiles the checks in, and a
// broken bound stops the program at once; without it they vanish.
#pragma once

#if LOOPCOST_BOUNDS
// Says which bound broke, on standard error, and aborts: a fault in the
// program, never an answer.
[[noreturn]] void bound_broken(const char* bound, const char* file, int line);
#define BOUND_CHECK(holds) ((holds) ? void(0) : bound_broken(#holds, __FILE__, __LINE__))
#else
#define BOUND_CHECK(holds) ((void)0)
#endif
