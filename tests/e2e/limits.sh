#!/usr/bin/env bash
# The real binary at its limits: huge and deep programs under the default
# stack, input that arrives slowly, output that cannot be written, too little
# memory, and arguments that change nothing.
#   limits.sh LOOPCOST CASES_DIR
set -u
loopcost=$1
cases=$2
work=$(mktemp -d)
writer=""
trap '[ -n "$writer" ] && kill "$writer" 2>/dev/null; rm -rf "$work"' EXIT

FLAT=10000000    # statements in the long list
DEEP=1000000     # levels of the deep nest

passed=0
failed=0
check() {
    local name=$1
    shift
    if "$@"; then
        passed=$((passed + 1))
    else
        echo "FAIL $name"
        failed=$((failed + 1))
    fi
}

# "BEGIN", k times "OP 1", "END"
flat_program() {
    echo BEGIN
    yes 'OP 1' | head -n "$1"
    echo END
}

# The whole report of flat_program k, for k a multiple of 5.
flat_report() {
    local k=$1
    printf 'Time complexity: %d.00\n\nPostorder: \n' "$k"
    yes '   OP-Stmt 1.00, OP-Stmt 1.00, OP-Stmt 1.00, OP-Stmt 1.00, OP-Stmt 1.00, ' | head -n $((k / 5))
    yes '   Stmtlist, Stmtlist, Stmtlist, Stmtlist, Stmtlist, ' | head -n $((k / 5 - 1))
    printf '   Stmtlist, Stmtlist, Stmtlist, Stmtlist, Stmtlist\n\nInorder: \n'
    yes $'   OP-Stmt 1.00, Stmtlist, OP-Stmt 1.00, Stmtlist, OP-Stmt 1.00, \n   Stmtlist, OP-Stmt 1.00, Stmtlist, OP-Stmt 1.00, Stmtlist, ' |
        head -n $((2 * k / 5 - 1))
    printf '   Stmtlist, OP-Stmt 1.00, Stmtlist, OP-Stmt 1.00, Stmtlist\n'
}

# k nested "LOOP 2" around "OP 1"
deep_program() {
    echo BEGIN
    yes 'LOOP 2' | head -n "$1"
    echo 'OP 1'
    yes END | head -n "$1"
    echo END
}

# The whole report of deep_program k, for k a multiple of 10: 2^k overflows.
deep_report() {
    local k=$1
    printf 'Time complexity: inf\n\nPostorder: \n'
    printf '   OP-Stmt 1.00, Stmtlist, LOOP-Stmt2 2, Stmtlist, LOOP-Stmt2 2, \n'
    yes $'   Stmtlist, LOOP-Stmt2 2, Stmtlist, LOOP-Stmt2 2, Stmtlist, \n   LOOP-Stmt2 2, Stmtlist, LOOP-Stmt2 2, Stmtlist, LOOP-Stmt2 2, ' |
        head -n $((2 * k / 5 - 1))
    printf '   LOOP-Stmt2 2, Stmtlist\n\nInorder: \n'
    yes '   LOOP-Stmt2 2, LOOP-Stmt2 2, LOOP-Stmt2 2, LOOP-Stmt2 2, LOOP-Stmt2 2, ' | head -n $((k / 5))
    printf '   OP-Stmt 1.00, Stmtlist, Stmtlist, Stmtlist, Stmtlist, \n'
    yes '   Stmtlist, Stmtlist, Stmtlist, Stmtlist, Stmtlist, ' | head -n $((k / 5 - 1))
    printf '   Stmtlist, Stmtlist\n'
}

# Runs loopcost on the default stack; compares its whole output.
same_report() {
    local program=$1 report=$2
    cmp <(ulimit -s 8192 && "$loopcost" < "$program") <($report)
}

long_list() {
    flat_program "$FLAT" > "$work/flat"
    same_report "$work/flat" "flat_report $FLAT"
}

deep_nest() {
    deep_program "$DEEP" > "$work/deep"
    same_report "$work/deep" "deep_report $DEEP"
}

arguments_change_nothing() {
    cmp <("$loopcost" --help -v extra < "$cases/nested.in") "$cases/nested.out"
}

# The report comes as soon as the closing END and the white space after it
# have arrived, while the writer still holds the pipe open.
report_before_end_of_input() {
    mkfifo "$work/fifo"
    { printf 'BEGIN OP 1 END\n'; sleep 30; } > "$work/fifo" &
    writer=$!
    timeout 10 "$loopcost" < "$work/fifo" > "$work/pipe.out"
    local status=$?
    kill "$writer" 2>/dev/null
    writer=""
    [ "$status" = 0 ] && cmp -s "$work/pipe.out" <(printf 'Time complexity: 1.00\n\nPostorder: \n   OP-Stmt 1.00, Stmtlist\n\nInorder: \n   OP-Stmt 1.00, Stmtlist\n')
}

full_disk_fails() {
    "$loopcost" < "$cases/nested.in" > /dev/full
    [ $? = 1 ]
}

full_disk_fails_after_a_diagnostic() {
    "$loopcost" < "$cases/program-not-begin.in" > /dev/full
    [ $? = 1 ]
}

closed_pipe_fails() {
    local statuses
    "$loopcost" < "$work/flat" | head -c 100 > /dev/null
    statuses=("${PIPESTATUS[@]}")
    [ "${statuses[0]}" = 1 ]
}

out_of_memory() {
    local out status
    out=$(ulimit -v 300000 && "$loopcost" < "$work/flat"; echo "status $?")
    [ "$out" = $'Out of memory!\nstatus 1' ] || { echo "got: ${out:0:200}"; return 1; }
}

check long-list long_list
check deep-nest deep_nest
check arguments-change-nothing arguments_change_nothing
check report-before-end-of-input report_before_end_of_input
check full-disk-fails full_disk_fails
check full-disk-fails-after-a-diagnostic full_disk_fails_after_a_diagnostic
check closed-pipe-fails closed_pipe_fails
# address sanitizer reserves more address space than any small limit allows
if [ -z "${LOOPCOST_SANITIZED:-}" ]; then
    check out-of-memory out_of_memory
fi

echo "$passed/$((passed + failed)) passed"
echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
