#!/usr/bin/env bash
# Runs loopcost on every program in the folder, NAME.in or NAME.loop, and
# compares standard output byte for byte with NAME.out (exit status 0) or
# NAME.err (a diagnostic, status 1).
#   run.sh LOOPCOST [CASES_DIR] [--valgrind]
# With --valgrind every case runs under memcheck instead and must show no
# error, and a case that ends in a report no leak either (a diagnostic ends
# the run where it stands, leaving what was built); skipped where valgrind
# is missing.
# A run that writes more than OUTPUT_CAP or outlasts LOOPCOST_CASE_TIMEOUT
# seconds fails at once: a listing that never ends must not fill the disk.
set -u
loopcost=$1
cases=${2:-$(dirname "$0")/cases}
valgrind=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

source "$(dirname "$0")/../checks.sh"
[ "$valgrind" = --valgrind ] && require valgrind valgrind

OUTPUT_CAP_KIB=4096     # far above any case's report
timeout=${LOOPCOST_CASE_TIMEOUT:-20}
[ "$valgrind" = --valgrind ] && timeout=$((timeout * 10))

# Runs the command with standard output capped and a time limit.
bounded() {
    (ulimit -f "$OUTPUT_CAP_KIB" && exec timeout "$timeout" "$@")
}

passed=0
failed=0
for input in "$cases"/*.in "$cases"/*.loop; do
    [ -e "$input" ] || continue
    name=$(basename "$input")
    name=${name%.*}
    if [ -f "$cases/$name.out" ]; then
        expected=$cases/$name.out want_status=0
    elif [ -f "$cases/$name.err" ]; then
        expected=$cases/$name.err want_status=1
    else
        echo "FAIL $name: no $name.out or $name.err"; failed=$((failed + 1)); continue
    fi
    if [ "$valgrind" = --valgrind ]; then
        leaks=(--leak-check=full --errors-for-leak-kinds=all)
        [ "$want_status" = 0 ] || leaks=(--leak-check=no)
        bounded valgrind -q --error-exitcode=99 "${leaks[@]}" \
            "$loopcost" < "$input" > "$work/out" 2> "$work/valgrind"
    else
        bounded "$loopcost" < "$input" > "$work/out" 2> "$work/stderr"
    fi
    status=$?
    problem=""
    if [ "$status" != "$want_status" ]; then
        problem="exit status $status, expected $want_status"
    elif ! cmp -s "$work/out" "$expected"; then
        problem="output differs"
    elif [ "$valgrind" != --valgrind ] && [ -s "$work/stderr" ]; then
        problem="wrote to standard error"
    fi
    if [ -n "$problem" ]; then
        echo "FAIL $name: $problem"
        diff <(od -c "$expected") <(od -c "$work/out") | head -20
        [ -f "$work/valgrind" ] && head -30 "$work/valgrind"
        failed=$((failed + 1))
    else
        passed=$((passed + 1))
    fi
done
total=$((passed + failed))
echo "$(basename "$cases"): $passed of $total passed, $failed failed"
[ "$failed" = 0 ] && [ "$total" -gt 0 ]
