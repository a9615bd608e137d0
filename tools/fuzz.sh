#!/usr/bin/env bash
# Bounded fuzzing of the save-file reader: configures a separate clang build (build-fuzz) with the
# fuzzer and sanitizers, builds only the fuzz target and runs it for 60 s over the checked-in seed
# corpus. Fails when the fuzzer finds a crash, leak or sanitizer error.
# Usage: tools/fuzz.sh [seconds]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-fuzz"
seconds="${1:-60}"
CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DHW_FUZZ=ON -DHW_BUILD_TESTS=OFF -DHW_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target nrbf_fuzz -j "$(nproc)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus" "$work/artifacts"
# New inputs go to the scratch corpus; the checked-in seeds are read only.
"$build/engine/serialization/fuzz/nrbf_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$work/artifacts/" "$work/corpus" "$root/engine/serialization/fuzz/corpus"
echo "fuzz: no crash in ${seconds}s"
