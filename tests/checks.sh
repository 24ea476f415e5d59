# Sourced by the test scripts: named checks, counted, and the closing line.
#   check NAME COMMAND...   runs the command; its status passes or fails NAME
#   checks_done LABEL       prints one line, LABEL and the counts, and exits 1
#                           if any failed
#   require TOOL PACKAGE    exits with SKIPPED (ctest's skip) when TOOL is not
#                           installed (no runnable file of that name on the
#                           PATH), saying which package brings it
passed=0
failed=0
SKIPPED=77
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

checks_done() {
    echo "$1: $passed of $((passed + failed)) checks passed, $failed failed"
    [ "$failed" = 0 ]
    exit
}

require() {
    # installed: a runnable file on the PATH
    local path
    path=$(command -v "$1") && [ -f "$path" ] && [ -x "$path" ] && return
    echo "SKIP: $1 is not installed (apt-get install $2)"
    exit "$SKIPPED"
}
