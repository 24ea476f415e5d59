// The postorder and inorder listings of the statement tree.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/types.h"

// Secures the walks' stacks for a tree whose lists nest `depth` deep (the
// program's list counting as one), before the report's first byte.
void print_reserve(size_t depth);
// Gives the walks' stacks back.
void print_release();
// Prints "\nPostorder: ", the postorder walk, "\n", then the same for
// "Inorder: ".
void print_listings(NodeIndex root);
// The walks number the entries of one listing through the shared counter.
// Neither recurses, so any depth is fine; neither writes to the tree. The
// tree is one as the parser builds it, where every list node holds a
// statement, or smaller.
void walk_postorder(NodeIndex root, int64_t* counter);
void walk_inorder(NodeIndex index, int64_t* counter);
