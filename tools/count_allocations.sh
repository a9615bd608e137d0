#!/usr/bin/env bash
# Counts the heap allocations of "Suspense Fields" played to its end by the bot (seed 1) at
# difficulties 0 and 4, twice over: with the project's counter (the play-through benchmark) and
# with a malloc interposer preloaded into the headless runner. Both count the main thread after the
# load (after the first frame) until the win or the death (the end panels and the next scene's load
# are not play); the goal is 0. The interposer counts each difficulty twice: from an empty data
# folder, and again on the folder that play left (a player's usual start: the records exist).
# Extra arguments go to the runner (e.g. --seed 3).
# Needs a configured build folder (build/, or HW_BUILD).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${HW_BUILD:-$root/build}"
cmake --build "$build" -j "${HW_JOBS:-3}" --target hearthward_headless hw_alloc_interposer \
  bench_suspense_fields_playthrough >/dev/null
interposer="$build/tools/alloc_interposer/hw_alloc_interposer.so"
data_dir="$(mktemp -d "${TMPDIR:-/tmp}/hw-allocations.XXXXXX")"
trap 'rm -rf "$data_dir"' EXIT

echo "== the project's counter (bench_suspense_fields_playthrough)"
"$build/bench/game/scenes/bench_suspense_fields_playthrough" --benchmark_counters_tabular=true 2>&1 |
  grep -E "^(Benchmark|BM_|-)" || true
echo "== the project's counter, a second play on the folder a first one left (HW_PLAYED_FOLDER=1)"
HW_PLAYED_FOLDER=1 "$build/bench/game/scenes/bench_suspense_fields_playthrough" --benchmark_counters_tabular=true 2>&1 |
  grep -E "^BM_" || true
for difficulty in 0 4; do
  rm -rf "${data_dir:?}"/* # the first play from an empty data folder, as the benchmark plays
  for folder in "an empty data folder" "the folder the play above left"; do
    echo "== the interposer, difficulty $difficulty, from $folder"
    LD_PRELOAD="$interposer" "$build/apps/headless/hearthward_headless" --scene "Suspense Fields" --bot \
      --difficulty "$difficulty" --seed 1 --stop-at-end --quiet --data-dir "$data_dir" "$@" |
      grep -E "^(allocations|bot|headless run)" || true
  done
done
