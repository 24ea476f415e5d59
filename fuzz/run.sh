#!/usr/bin/env bash
# A bounded fuzz session on the in-process harness, seeded with the bundled
# examples and the end-to-end inputs.
#   fuzz/run.sh FUZZER [SECONDS]
# Inputs that it finds are kept in build/fuzz-corpus for the next session.
set -euo pipefail
fuzzer=$1
seconds=${2:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
corpus=$root/build/fuzz-corpus
seeds=$(mktemp -d)
trap 'rm -rf "$seeds"' EXIT
mkdir -p "$corpus"
cp "$root"/examples/*.loop "$root"/tests/e2e/cases/*.in "$seeds"/
"$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -max_len=4096 \
    -dict="$root/fuzz/loopcost.dict" -print_final_stats=1 "$corpus" "$seeds"
