#!/usr/bin/env bash
# The memory and stack unit tests under memcheck: a block that grows leaves
# no old one behind, and no grown block is shorter than asked. Skipped where
# valgrind is missing.
#   unit_valgrind.sh LOOPCOST_TESTS
set -u
source "$(dirname "$0")/checks.sh"
require valgrind valgrind
exec valgrind -q --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite \
    "$1" --gtest_filter='Memory.*:Stack.*'
