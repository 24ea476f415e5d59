#!/usr/bin/env bash
# The same bytes on every platform: builds loopcost with Debian's cross
# compilers for 32-bit x86, 32-bit big-endian PowerPC, big-endian s390x,
# 64-bit ARM, Windows x86-64 (MinGW-w64) and WebAssembly (WASI), and runs
# each build under qemu-user, wine or Node on every end-to-end case, every
# example and large generated programs, compared byte for byte with the case
# files and with the native build.
#   platforms.sh NATIVE_LOOPCOST [PRESET...]
# Needs g++-i686-linux-gnu g++-powerpc-linux-gnu g++-s390x-linux-gnu
# g++-aarch64-linux-gnu g++-mingw-w64-x86-64-posix qemu-user wine64, and for
# WebAssembly wasi-libc libc++-14-dev-wasm32 libc++abi-14-dev-wasm32
# libclang-rt-14-dev-wasm32 lld-14 binaryen and Node.
set -u
native=$1
shift
presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(i686 powerpc s390x aarch64 windows wasm)
source_dir=$(cd "$(dirname "$0")/.." && pwd)
cases=$source_dir/tests/e2e/cases
work=$(mktemp -d)
trap 'wineserver -k > /dev/null 2>&1; rm -rf "$work"' EXIT

source "$(dirname "$0")/checks.sh"

# an emulated case takes far longer than a native one
export LOOPCOST_CASE_TIMEOUT=120

# How each preset's program runs here.
runner() {
    case $1 in
        i686) echo qemu-i386 ;;
        powerpc) echo qemu-ppc ;;
        s390x) echo qemu-s390x ;;
        aarch64) echo qemu-aarch64 ;;
        windows) echo /usr/lib/wine/wine64 ;;
        wasm) echo node --no-warnings --no-turbo-fast-api-calls "$source_dir/wasm/run.mjs" ;;
    esac
}

# The program that a preset's build makes.
program_of() {
    case $1 in
        windows) echo "$2/loopcost.exe" ;;
        wasm) echo "$2/loopcost.wasm" ;;
        *) echo "$2/loopcost" ;;
    esac
}

# A script that runs the preset's program as a command.
make_wrapper() {
    printf '#!/bin/sh\nexec %s %s "$@"\n' "$(runner "$1")" "$2" > "$3"
    chmod +x "$3"
}

# Large programs whose reports every build must print alike: long lists,
# deep nests, random mixes of every kind of word and number, and words that
# cross the reader's refills.
python3 - "$work" <<'PYTHON'
import random, sys
work = sys.argv[1]

def number(r):
    k = r.randrange(9)
    if k == 0: return str(r.randrange(-9, 100))
    if k == 1: return "%d.%d" % (r.randrange(100), r.randrange(1000))
    if k == 2: return "".join(r.choice("0123456789") for _ in range(r.randrange(10, 40)))
    if k == 3: return "0." + "".join(r.choice("0123456789") for _ in range(r.randrange(10, 60)))
    if k == 4: return "%de%d" % (r.randrange(1, 99), r.randrange(-50, 50))
    if k == 5: return r.choice(["inf", "nan", "0x10", "3x", ".5", "5.", "-0", "1e", "+.25e+1", "abc"])
    if k == 6: return "%.9g" % r.uniform(-1e6, 1e6)
    if k == 7: return r.choice(["0.125", "2.5", "0.5", "-0.4", "1.000001", "0.999999", "1e-7"])
    return str(r.randrange(1, 10))

def statements(r, depth, count):
    out = []
    for _ in range(count):
        if depth < 25 and r.random() < 0.25:
            header = "n" if r.random() < 0.3 and depth < 15 else number(r)
            out.append("LOOP " + header)
            out.extend(statements(r, depth + 1, r.randrange(1, 6)))
            out.append("END")
        else:
            out.append("OP " + number(r))
    return out

for seed in range(1, 6):
    r = random.Random(seed)
    words = ["BEGIN"] + statements(r, 0, 20000) + ["END"]
    sep = lambda: r.choice([" ", "\n", "\t", "  ", "\r\n", "\f", "\v"])
    with open("%s/random-%d" % (work, seed), "w", newline="") as f:
        f.write("".join(w + sep() for w in words))

with open(work + "/flat", "w") as f:
    f.write("BEGIN\n" + "OP 1.5\nLOOP 3 OP 2 END\n" * 100000 + "END\n")
with open(work + "/deep", "w") as f:
    f.write("BEGIN\n" + "LOOP 1.0001\n" * 100000 + "OP 1\n" + "END\n" * 100001)
with open(work + "/long-words", "w") as f:
    f.write("BEGIN OP 0." + "3" * 1000000 + " LOOP " + "7" * 300000 + "e-299999 OP 2 END END")
with open(work + "/long-word-error", "w") as f:
    f.write("BEGIN OP 1 " + "x" * 700000 + " END")
PYTHON

# From here on no file grows past 1 GiB, so that a build whose report never
# ends fails its check instead of filling the disk.
ulimit -f $((1 << 20))

# wine in a prefix of its own, made before the first run so that its
# messages about making it stay out of the checks
export WINEPREFIX=$work/wine WINEDEBUG=-all
start_wine() {
    /usr/lib/wine/wine64 wineboot --init > /dev/null 2>&1
    wineserver -p 60 > /dev/null 2>&1 || true
}

# A list that never ends, under a limit on address space or none (a 32-bit
# build runs out of it at about 100 million nodes): "Out of memory!" alone,
# status 1.
out_of_memory_alone() {
    local wrapper=$1 limit=${2:-unlimited} out
    out=$(ulimit -v "$limit" && { echo BEGIN; yes 'OP 1'; } | "$wrapper" 2> /dev/null; echo "status ${PIPESTATUS[1]}")
    [ "$out" = $'Out of memory!\nstatus 1' ] || { echo "got: ${out:0:200}"; return 1; }
}

# On a console (wine makes one of a terminal) a diagnostic shows a word's
# control bytes in octal, never raw.
console_escapes_diagnostics() {
    printf 'BEGIN OP 1 \033]0;pwned\007 END' > "$work/control"
    "$source_dir/tests/on_terminal.py" "$1" "$work/control" > "$work/console"
    [ $? = 1 ] && grep -qF "Syntax error at '\033]0;pwned\007' 14 (2)!" "$work/console" &&
        ! grep -qF $'\033]0;pwned' "$work/console"
}

# A module linked with a small maximum of linear memory: when memory cannot
# grow, "Out of memory!" alone, status 1.
wasm_out_of_memory() {
    local capped=$1-capped
    cmake -S "$source_dir" -B "$capped" --preset wasm -DCMAKE_EXE_LINKER_FLAGS=-Wl,--max-memory=33554432 \
        > "$work/capped.log" 2>&1 && cmake --build "$capped" --target loopcost -j 2 >> "$work/capped.log" 2>&1 ||
        { tail -20 "$work/capped.log"; return 1; }
    make_wrapper wasm "$capped/loopcost.wasm" "$work/loopcost-capped"
    out_of_memory_alone "$work/loopcost-capped"
}

for preset in "${presets[@]}"; do
    echo "== $preset"
    [ "$preset" = windows ] && start_wine
    build=$work/build-$preset
    if ! { cmake -S "$source_dir" -B "$build" --preset "$preset" > "$work/configure.log" 2>&1 &&
           cmake --build "$build" --target loopcost -j 2 > "$work/build.log" 2>&1; }; then
        cat "$work/configure.log" "$work/build.log" | tail -30
        echo "FAIL $preset: does not build"
        failed=$((failed + 1))
        continue
    fi
    wrapper=$work/loopcost-$preset
    make_wrapper "$preset" "$(program_of "$preset" "$build")" "$wrapper"

    check "$preset cases" "$source_dir/tests/e2e/run.sh" "$wrapper" "$cases"
    check "$preset examples" "$source_dir/tests/e2e/run.sh" "$wrapper" "$source_dir/examples"
    for input in "$work"/random-* "$work"/flat "$work"/deep "$work"/long-words "$work"/long-word-error; do
        same_as_native() {
            "$native" < "$input" > "$work/want"
            local want_status=$?
            "$wrapper" < "$input" > "$work/got" 2> "$work/stderr"
            local status=$?
            [ "$status" = "$want_status" ] && cmp -s "$work/got" "$work/want" && [ ! -s "$work/stderr" ]
        }
        check "$preset $(basename "$input")" same_as_native
    done
    full_disk_fails() {
        "$wrapper" < "$cases/nested.in" > /dev/full 2> /dev/null
        [ $? = 1 ]
    }
    check "$preset full-disk-fails" full_disk_fails
    case $preset in
        i686 | powerpc) check "$preset out-of-address-space" out_of_memory_alone "$wrapper" ;;
        windows)
            check "$preset out-of-memory" out_of_memory_alone "$wrapper" 3000000
            check "$preset console-escapes-diagnostics" console_escapes_diagnostics "$wrapper"
            ;;
        wasm)
            # what a module does with its host's descriptors, as the native
            # program does with the system's
            check "$preset limits" "$source_dir/tests/e2e/limits.sh" "$wrapper" "$cases" \
                long-list deep-nest huge-exponent-stays-huge non-blocking-input non-blocking-output \
                arguments-change-nothing report-before-end-of-input answers-before-end-of-input \
                leaves-the-rest-of-a-file full-disk-fails-after-a-diagnostic closed-pipe-fails
            check "$preset out-of-memory" wasm_out_of_memory "$build"
            ;;
    esac
done

checks_done platforms
