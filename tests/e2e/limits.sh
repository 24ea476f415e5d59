#!/usr/bin/env bash
# The real binary at its limits: huge and deep programs under the default
# stack, input that arrives slowly, non-blocking pipes, a terminal, output
# that cannot be written, too little memory, and arguments that change
# nothing.
#   limits.sh LOOPCOST CASES_DIR [CHECK...]
# With names, only those checks run (another platform's build, whose
# runner has no address-space limits or terminals of its own).
set -u
cases=$2
only=" ${*:3} "
work=$(mktemp -d)
writer=""
trap '[ -n "$writer" ] && kill "$writer" 2>/dev/null; rm -rf "$work"' EXIT

# Every run of the program has a time limit of its own, far above the
# longest check's (a word of 4 GB, about 30 s), so that a run that never
# ends fails its check.
RUN_SECONDS=90
binary=$1
loopcost=$work/loopcost
printf '#!/bin/sh\nexec timeout --foreground %d %s "$@"\n' "$RUN_SECONDS" "$1" > "$loopcost"
chmod +x "$loopcost"

FLAT=10000000    # statements in the long list
DEEP=1000000     # levels of the deep nest

source "$(dirname "$0")/../checks.sh"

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

# the programs that several checks share
flat_program "$FLAT" > "$work/flat"
deep_program "$DEEP" > "$work/deep"
flat_program 20000 > "$work/flat-small"

# From here on no file grows past 256 MiB, so that a report that never ends
# fails its check instead of filling the disk.
ulimit -f $((256 << 10))

long_list() {
    same_report "$work/flat" "flat_report $FLAT"
}

deep_nest() {
    same_report "$work/deep" "deep_report $DEEP"
}

# A word of a million bytes whose exponent makes up for its leading zeros
# only in part: the value is about 10^9000000.
huge_exponent_stays_huge() {
    cmp <({ printf 'BEGIN OP .'; head -c 999989 /dev/zero | tr '\0' 0; printf '1e10000000 END'; } | "$loopcost") \
        <(printf 'Time complexity: inf\n\nPostorder: \n   OP-Stmt inf, Stmtlist\n\nInorder: \n   OP-Stmt inf, Stmtlist\n')
}

# COUNT blocks of a MiB of zero digits, at the pipe's speed.
zero_digits() {
    python3 -c 'import sys
block = b"0" * (1 << 20)
for _ in range(int(sys.argv[1])):
    sys.stdout.buffer.write(block)' "$1"
}

# A word of 2^32 + 1 digits, streamed through a pipe: no count of its
# digits wraps (4 GB).
word_beyond_32_bits() {
    cmp <({ printf 'BEGIN OP 1'; zero_digits 4096; printf 'e-4294967296 END'; } | "$loopcost") \
        <(printf 'Time complexity: 1.00\n\nPostorder: \n   OP-Stmt 1.00, Stmtlist\n\nInorder: \n   OP-Stmt 1.00, Stmtlist\n')
}

# Standard input is a pipe that the parent made non-blocking, and the
# program arrives slowly: the reader waits for it. The pipe's flags stay.
non_blocking_input() {
    python3 - "$loopcost" "$cases/nested.in" "$work/nonblocking.out" <<'PYTHON'
import fcntl, os, subprocess, sys, time
loopcost, program, result = sys.argv[1:]
read_end, write_end = os.pipe()
os.set_blocking(read_end, False)
child = subprocess.Popen([loopcost], stdin=read_end, stdout=open(result, "wb"))
with open(program, "rb") as f:
    words = f.read().split(b" ")
for word in words:
    time.sleep(0.05)
    os.write(write_end, word + b" ")
status = child.wait(timeout=60)
still_non_blocking = fcntl.fcntl(read_end, fcntl.F_GETFL) & os.O_NONBLOCK
sys.exit(0 if status == 0 and still_non_blocking else 1)
PYTHON
    [ $? = 0 ] && cmp -s "$work/nonblocking.out" "$cases/nested.out"
}

# Standard output is a non-blocking pipe whose reader is slow: the report
# still arrives whole.
non_blocking_output() {
    python3 - "$loopcost" "$work/flat-small" "$work/nonblocking-report" <<'PYTHON'
import os, subprocess, sys, time
loopcost, program, result = sys.argv[1:]
read_end, write_end = os.pipe()
os.set_blocking(write_end, False)
child = subprocess.Popen([loopcost], stdin=open(program, "rb"), stdout=write_end)
os.close(write_end)
with open(result, "wb") as out:
    while True:
        time.sleep(0.002)
        chunk = os.read(read_end, 16384)
        if not chunk:
            break
        out.write(chunk)
sys.exit(child.wait(timeout=60))
PYTHON
    [ $? = 0 ] && cmp -s "$work/nonblocking-report" <(flat_report 20000)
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

# Every answer comes as soon as the word that decides it is complete (white
# space after it), while the writer still holds the pipe open: each
# diagnostic that can occur, the nesting limit and the report.
answers_before_end_of_input() {
    python3 - "$loopcost" <<'PYTHON'
import os, subprocess, sys, time
loopcost = sys.argv[1]
loops = "LOOP n " * 20 + "OP 1 "
cases = [
    (b"foo ", b"Syntax error at 'foo' 14 (1)!\n", 1),
    (b"BEGIN OP 1 foo ", b"Syntax error at 'foo' 14 (2)!\n", 1),
    (b"BEGIN LOOP 3 OP 1 foo ", b"Syntax error at 'foo' 14 (4)!\n", 1),
    (b"BEGIN LOOP n OP 1 foo ", b"Syntax error at 'foo' 14 (4)!\n", 1),
    (b"BEGIN foo ", b"Syntax error at foo 14 num=0!(5)\n", 1),
    (b"BEGIN LOOP 3 foo ", b"Syntax error at foo 14 num=0!(5)\n", 1),
    (b"BEGIN 7 ", b"Syntax error at 7 14 num=7!(5)\n", 1),
    (("BEGIN " + loops + "END " * 19 + "END\n").encode(),
     b"Too many nested loops over n: at most 19 are supported!\n", 1),
    (b"BEGIN OP 1 END\n",
     b"Time complexity: 1.00\n\nPostorder: \n   OP-Stmt 1.00, Stmtlist\n\nInorder: \n   OP-Stmt 1.00, Stmtlist\n", 0),
]
failed = False
for program, want, want_status in cases:
    child = subprocess.Popen([loopcost], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    child.stdin.write(program)
    child.stdin.flush()
    start = time.monotonic()
    try:
        status = child.wait(timeout=1)
    except subprocess.TimeoutExpired:
        print("no answer within a second for", program[:60])
        child.kill()
        child.wait()
        failed = True
        continue
    out = child.stdout.read()
    child.stdin.close()
    if status != want_status or out != want:
        print("for", program[:60], "got", status, out[:200])
        failed = True
sys.exit(1 if failed else 0)
PYTHON
}

# A command that reads the same file next starts just after what loopcost
# used: the word that decided its answer and the white-space byte after it.
# The rest may lie far beyond the first read.
leaves_the_rest_of_a_file() {
    local rest
    rest=$(head -c 300000 /dev/zero | tr '\0' x)
    printf 'BEGIN OP 1 END\nsecond line\n' > "$work/shared"
    [ "$({ "$loopcost" > /dev/null; cat; } < "$work/shared")" = "second line" ] || return 1
    printf 'BEGIN OP 1 foo bar baz' > "$work/shared"
    [ "$({ "$loopcost" > /dev/null; cat; } < "$work/shared")" = "bar baz" ] || return 1
    printf 'BEGIN LOOP 2 OP 1 END END\t%s END' "$rest" > "$work/shared"
    [ "$({ "$loopcost" > /dev/null; cat; } < "$work/shared")" = "$rest END" ] || return 1
    # a word that ends the file, with no white space after it
    printf 'BEGIN OP 1 END' > "$work/shared"
    [ -z "$({ "$loopcost" > /dev/null; cat; } < "$work/shared")" ] || return 1
    # a diagnostic whose word crosses the first read
    printf 'BEGIN OP 1 %s END tail' "$rest" > "$work/shared"
    [ "$({ "$loopcost" > /dev/null; cat; } < "$work/shared")" = "END tail" ]
}

# loopcost with standard output on a pseudo-terminal: what arrived there.
on_terminal() {
    "$(dirname "$0")/../on_terminal.py" "$loopcost" "$1"
}

# On a terminal a diagnostic shows the bytes of a word that are not
# printable ASCII in octal; into a pipe they stay exactly as read.
diagnostic_on_a_terminal_is_escaped() {
    printf 'BEGIN OP 1 \033]0;pwned\007 END' > "$work/control"
    printf '\357\273\277BEGIN OP 1 END' > "$work/bom"
    cmp <(on_terminal "$work/control") <(printf '%s\n' "Syntax error at '\\033]0;pwned\\007' 14 (2)!") &&
        cmp <(on_terminal "$work/bom") <(printf '%s\n' "Syntax error at '\\357\\273\\277BEGIN' 14 (1)!") &&
        cmp <(on_terminal "$cases/nested.in") "$cases/nested.out" &&
        cmp <("$loopcost" < "$work/control") <(printf "Syntax error at '\033]0;pwned\007' 14 (2)!\n") &&
        cmp <("$loopcost" < "$work/bom") <(printf "Syntax error at '\357\273\277BEGIN' 14 (1)!\n")
}

# A word of unprintable bytes whose escapes, four bytes each, run far past
# the output's buffer (1 MiB): each escape comes out whole, wherever the
# buffer ends.
long_word_on_a_terminal_is_escaped_whole() {
    python3 - "$work/unprintable" "$work/unprintable.want" <<'EOF_PY'
import sys
# each byte that is neither printable ASCII nor white space, in turn
UNPRINTABLE = [b for b in range(256) if not 0x20 <= b < 0x7f and b not in b"\t\n\v\f\r"]
WORD_BYTES = 300000
word = bytes(UNPRINTABLE[i % len(UNPRINTABLE)] for i in range(WORD_BYTES))
open(sys.argv[1], "wb").write(word)
escaped = "".join("\\%03o" % b for b in word)
open(sys.argv[2], "wb").write(("Syntax error at '" + escaped + "' 14 (1)!\n").encode())
EOF_PY
    cmp <(on_terminal "$work/unprintable") "$work/unprintable.want"
}

# A read that a stop and a continue interrupt (on a socket with a receive
# timeout, where the system does not restart it) is tried again: the
# report comes out whole, as if nothing had happened. The program is
# stopped itself, not its time limit's wrapper (the script has a limit of
# its own).
read_interrupted_by_a_stop_goes_on() {
    local split
    for split in 10 30; do
        cmp <("$(dirname "$0")/../stopped_while_reading.py" "$binary" "$cases/nested.in" "$split") \
            "$cases/nested.out" || return 1
    done
}

full_disk_fails() {
    "$loopcost" < "$cases/nested.in" > /dev/full
    [ $? = 1 ]
}

full_disk_fails_after_a_diagnostic() {
    "$loopcost" < "$cases/program-not-begin.in" > /dev/full
    [ $? = 1 ]
}

# A limit on the size of a file ends the run as a full disk does: status 1,
# nothing on standard error (not the signal that the limit sends).
file_size_limit_fails() {
    local status
    (ulimit -f 64; "$loopcost" < "$work/flat" > "$work/limited" 2> "$work/limited.err")
    status=$?
    [ "$status" = 1 ] && [ ! -s "$work/limited.err" ]
}

closed_pipe_fails() {
    local statuses
    "$loopcost" < "$work/flat" | head -c 100 > /dev/null
    statuses=("${PIPESTATUS[@]}")
    [ "${statuses[0]}" = 1 ]
}

# Under a limit on address space, what fits still runs: the node pool must
# not take the room that the walks' stacks need (a nest of 3,000,000 loops
# peaks at about 135 MB).
fits_under_an_address_space_limit() {
    deep_program 3000000 > "$work/deep-3m"
    cmp <(ulimit -v 300000 && "$loopcost" < "$work/deep-3m") <(deep_report 3000000)
}

# A flat program of 4,200,001 nodes peaks at about 70 MB: under a limit of
# 120 MB it runs, however the system places the pool as it grows. (A move
# that fails must give back the place it reserved for the pool: kept, it
# leaves too little for the move that follows.)
flat_fits_under_its_peak_and_a_half() {
    flat_program 2100000 > "$work/flat-2m"
    cmp <(ulimit -v 120000 && "$loopcost" < "$work/flat-2m") <(flat_report 2100000)
}

out_of_memory() {
    local out status
    out=$(ulimit -v 300000 && "$loopcost" < "$work/flat"; echo "status $?")
    [ "$out" = $'Out of memory!\nstatus 1' ] || { echo "got: ${out:0:200}"; return 1; }
}

# Runs the check unless names were given and it is not one of them.
limit_check() {
    [ "$only" = "  " ] || [[ "$only" == *" $1 "* ]] || return 0
    check "$@"
}

limit_check long-list long_list
limit_check deep-nest deep_nest
limit_check huge-exponent-stays-huge huge_exponent_stays_huge
limit_check non-blocking-input non_blocking_input
limit_check non-blocking-output non_blocking_output
limit_check arguments-change-nothing arguments_change_nothing
limit_check report-before-end-of-input report_before_end_of_input
limit_check answers-before-end-of-input answers_before_end_of_input
limit_check leaves-the-rest-of-a-file leaves_the_rest_of_a_file
limit_check diagnostic-on-a-terminal-is-escaped diagnostic_on_a_terminal_is_escaped
limit_check long-word-on-a-terminal-is-escaped-whole long_word_on_a_terminal_is_escaped_whole
limit_check read-interrupted-by-a-stop-goes-on read_interrupted_by_a_stop_goes_on
limit_check full-disk-fails full_disk_fails
limit_check full-disk-fails-after-a-diagnostic full_disk_fails_after_a_diagnostic
limit_check file-size-limit-fails file_size_limit_fails
limit_check closed-pipe-fails closed_pipe_fails
# address sanitizer reserves more address space than any small limit allows
if [ -z "${LOOPCOST_SANITIZED:-}" ]; then
    limit_check fits-under-an-address-space-limit fits_under_an_address_space_limit
    limit_check flat-fits-under-its-peak-and-a-half flat_fits_under_its_peak_and_a_half
    limit_check out-of-memory out_of_memory
    limit_check word-beyond-32-bits word_beyond_32_bits
fi

checks_done limits
