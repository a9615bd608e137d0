#!/usr/bin/env bash
# The sanitizer run: builds everything with clang 14, AddressSanitizer (with LeakSanitizer) and
# UndefinedBehaviorSanitizer in build-sanitize/, runs every test under them, then plays 20,000
# headless frames. Any sanitizer report fails the run. The one leak inside a system library
# (libdbus) is suppressed by tools/lsan.supp, nothing else. CI runs it after tools/test.sh.
#
# The warning gate (-Werror) stays with the GCC build of tools/test.sh: clang 14 warns about
# things GCC 12 does not, and this run is about memory and undefined behaviour.
#
# Usage: tools/sanitize.sh [build-dir]     (HW_JOBS=N sets the parallelism, default: all cores;
#        HW_SANITIZE_FUZZ=1 also runs tools/fuzz.sh on this build's fuzz targets, as CI does)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build-sanitize}"
bash "$root/tools/setup.sh"
hw_root="$root"; source "$root/tools/build_env.sh"
jobs="$(hw_jobs)"
# HW_FUZZ adds the two fuzz targets, and coverage counters in the two libraries they test, to this
# build: the fuzzing at the end links these objects instead of compiling the tree a third time.
CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DHW_SANITIZE=ON -DHW_FUZZ=ON -DHW_BUILD_BENCH=OFF "${hw_cmake_cache[@]}" >/dev/null
cmake --build "$build" -j "$jobs"
if [ "${HW_SANITIZE_FUZZ:-0}" = 1 ]; then
  HW_FUZZ_BUILD="$build" bash "$root/tools/fuzz.sh"
fi
# The system's GL libraries stay loaded for the whole run. The GL loaders unload Mesa's driver (and
# on a failed context the whole GL stack) before the process ends; allocations those libraries
# keep in their own globals then look leaked "from an unknown module", which no suppression can
# name. Loaded from the start, they stay reachable or at least named by their library.
libdir="/usr/lib/$(gcc -print-multiarch)"
pinned=()
for lib in libGL.so.1 libGLX_mesa.so.0 libEGL.so.1 libEGL_mesa.so.0 dri/swrast_dri.so; do
  if [ -e "$libdir/$lib" ]; then pinned+=("$libdir/$lib"); fi
done
export LD_PRELOAD="$(IFS=:; echo "${pinned[*]}")"
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp:print_suppressions=0"
xvfb-run -a ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 900
"$build/apps/headless/hearthward_headless" --frames 20000 --quiet --data-dir "$build/sanitize-data"
echo "sanitizer run: every test and 20000 headless frames passed under ASan, LSan and UBSan"
