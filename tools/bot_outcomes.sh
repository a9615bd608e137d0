#!/bin/sh
# Plays a play scene with the headless runner's bot at every difficulty over a set of seeds and
# prints the outcome table (won or died, run time, villagers saved, gold) and the wins per
# difficulty: the figures the scene's balance notes quote. Each run gets a data folder of its own;
# runs go HW_JOBS at a time (4 by default). Run from the repository root after a build:
#   tools/bot_outcomes.sh [build-folder] [scene] [first-seed] [last-seed] [difficulties]
#   e.g. tools/bot_outcomes.sh build "Suspense Fields" 1 8 "0 1 2 3 4"
# The scene "all" plays the three play scenes one after the other, a table each, and ends with the
# wins of every scene and difficulty:
#   tools/bot_outcomes.sh build all 1 5
set -eu
build=${1:-build}
scene=${2:-Suspense Fields}
first=${3:-1}
last=${4:-8}
difficulties=${5:-0 1 2 3 4}
jobs=${HW_JOBS:-4}
runner="$build/apps/headless/hearthward_headless"
[ -x "$runner" ] || { echo "bot_outcomes: $runner is missing (build first)" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# One cell: W or D (T: out of time), the run time in seconds, the villagers saved and the gold.
cell() {
  line=$(grep '^bot:' "$tmp/out-$1-$2" 2>/dev/null | head -n 1)
  case "$line" in
    "bot: won,"*) what=W ;;
    "bot: died,"*) what=D ;;
    "bot: timed out,"*) what=T ;;
    *) echo "?"; return ;;
  esac
  t=$(echo "$line" | sed -n 's/.*run time \([0-9.]*\) s.*/\1/p')
  v=$(echo "$line" | sed -n 's/.*villagers saved \([0-9]*\),.*/\1/p')
  g=$(echo "$line" | sed -n 's/.*gold \([0-9]*\),.*/\1/p')
  echo "$what ${t}s v$v g$g"
}

# The table of one scene; its wins per difficulty are added to $tmp/wins.
table() {
  scene=$1
  rm -f "$tmp"/out-*
  for d in $difficulties; do
    s=$first
    while [ "$s" -le "$last" ]; do
      echo "$d $s"
      s=$((s + 1))
    done
  done | xargs -P "$jobs" -n 2 sh -c '
    mkdir -p "$0/data-$3-$4"
    rm -rf "$0/data-$3-$4"/*
    "$1" --scene "$2" --bot --stop-at-end --difficulty "$3" --seed "$4" --quiet --data-dir "$0/data-$3-$4" \
      > "$0/out-$3-$4" 2>/dev/null || true
  ' "$tmp" "$runner" "$scene"

  echo "\"$scene\", bot outcomes (W won, D died, T out of time; run time, villagers saved, gold; on a death the gold kept)"
  printf '%-4s' "d"
  s=$first
  while [ "$s" -le "$last" ]; do printf '| %-18s' "seed $s"; s=$((s + 1)); done
  printf '| wins\n'
  summary="$scene:"
  for d in $difficulties; do
    printf '%-4s' "$d"
    wins=0
    s=$first
    while [ "$s" -le "$last" ]; do
      c=$(cell "$d" "$s")
      case "$c" in W*) wins=$((wins + 1)) ;; esac
      printf '| %-18s' "$c"
      s=$((s + 1))
    done
    printf '| %d/%d\n' "$wins" $((last - first + 1))
    summary="$summary d$d $wins/$((last - first + 1))"
  done
  echo "$summary" >> "$tmp/wins"
}

if [ "$scene" = all ]; then
  for one in "Suspense Fields" "Mushroom Grove" "Immured Vault"; do
    table "$one"
    echo
  done
  echo "wins per scene and difficulty, seeds $first to $last:"
  cat "$tmp/wins"
else
  table "$scene"
fi
