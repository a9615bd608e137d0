#!/bin/sh
# Bakes the navigation graphs of the play scenes into content/navigation/, so that even a first
# run loads each scene's graph instead of building it. Run from the repository root after a build
# (build/ by default, or the folder given), again whenever a scene's geometry, tag volumes or
# graph settings change; a baked file that no longer fits is ignored at run time (the graph is
# built then, and kept in the data folder), so a stale one costs time, never correctness.
#   tools/bake_navigation.sh [build-folder]
set -eu
build=${1:-build}
runner="$build/apps/headless/hearthward_headless"
[ -x "$runner" ] || { echo "bake_navigation: $runner is missing (build first)" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# The shipped files are set aside during the runs, so every graph is built from its scene.
mkdir -p content/navigation "$tmp/old"
find content/navigation -name '*.navgraph' -exec mv {} "$tmp/old/" \;
for scene in "Suspense Fields" "Mushroom Grove" "Immured Vault"; do
  if ! "$runner" --scene "$scene" --frames 1 --quiet --data-dir "$tmp/data" >/dev/null; then
    find "$tmp/old" -name '*.navgraph' -exec mv {} content/navigation/ \;
    echo "bake_navigation: the scene \"$scene\" did not run" >&2
    exit 1
  fi
done
for f in "$tmp"/data/navigation/*.navgraph; do
  cp "$f" content/navigation/
  echo "baked content/navigation/$(basename "$f")"
done
