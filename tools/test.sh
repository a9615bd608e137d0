#!/usr/bin/env bash
# Sets up the machine, builds everything (tests and benchmarks) and runs every test through CTest,
# then the bounded fuzzing runs. Usage: tools/test.sh [build-dir]   (HW_JOBS=N sets the parallelism)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
bash "$root/tools/setup.sh"
hw_root="$root"; source "$root/tools/build_env.sh"
jobs="$(hw_jobs)"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHW_WERROR=ON "${hw_cmake_cache[@]}"
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 300
# HW_SKIP_FUZZ=1 leaves the fuzzing to the sanitizer run (CI: tools/sanitize.sh builds the fuzz
# targets from its own objects instead of a third build).
if [ -x "$root/tools/fuzz.sh" ] && [ "${HW_SKIP_FUZZ:-0}" != 1 ]; then
  bash "$root/tools/fuzz.sh"
fi
