#!/usr/bin/env bash
# Fuzzing of the save files: configures a separate clang build (build-fuzz) with the fuzzer and
# sanitizers, the libraries under test carrying coverage counters (-fsanitize=fuzzer-no-link),
# builds the two fuzz targets and runs each over the checked-in seed corpus:
#   nrbf_fuzz          any bytes through the stream parser and the binders of every standard layout
#   save_records_fuzz  each of the seven saved record types through its binder and its writer
# Fails when a fuzzer finds a crash, leak, hang or sanitizer error (the input is kept in
# build-fuzz/artifacts/).
#
# Usage: tools/fuzz.sh [seconds per target]   (default 15: the bounded run of tools/test.sh)
#
# A long run, e.g. an hour per target with a corpus kept between runs and several workers:
#   HW_FUZZ_CORPUS=$HOME/hw-fuzz-corpus HW_FUZZ_JOBS=8 tools/fuzz.sh 3600
# HW_FUZZ_CORPUS keeps the inputs found (one sub-folder per target) so that the next run starts
# where this one stopped; HW_FUZZ_JOBS runs that many fuzzer processes per target at once.
#
# HW_FUZZ_BUILD=DIR uses a clang build folder configured with HW_FUZZ=ON instead of build-fuzz
# (the sanitizer run builds the fuzz targets beside its tests, from the same objects).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${HW_FUZZ_BUILD:-$root/build-fuzz}"
seconds="${1:-15}"
jobs="${HW_FUZZ_JOBS:-1}"
hw_root="$root"; source "$root/tools/build_env.sh"
if [ -z "${HW_FUZZ_BUILD:-}" ]; then
  CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DHW_FUZZ=ON -DHW_BUILD_TESTS=OFF -DHW_BUILD_BENCH=OFF "${hw_cmake_cache[@]}" >/dev/null
fi
cmake --build "$build" --target nrbf_fuzz save_records_fuzz -j "$(hw_jobs)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$build/artifacts"
seeds="$root/engine/serialization/fuzz/corpus"
run() {
  local name="$1" binary="$2"
  local corpus="$work/$name"
  if [ -n "${HW_FUZZ_CORPUS:-}" ]; then corpus="$HW_FUZZ_CORPUS/$name"; fi
  mkdir -p "$corpus"
  # New inputs go to the scratch (or kept) corpus; the checked-in seeds are read only.
  local extra=()
  if [ "$jobs" -gt 1 ]; then extra=(-fork="$jobs"); fi
  "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "${extra[@]}" \
    -artifact_prefix="$build/artifacts/$name-" "$corpus" "$seeds"
  echo "fuzz: $name: no crash in ${seconds}s"
}
run nrbf "$build/engine/serialization/fuzz/nrbf_fuzz"
run save_records "$build/game/progression/fuzz/save_records_fuzz"
