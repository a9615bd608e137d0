#!/usr/bin/env bash
# Sets up the machine, builds the game and starts it: in a window when a display is available,
# otherwise the headless runner's bot plays "Suspense Fields" from its start zone to its end zone
# through scripted touches and prints the outcome. Extra arguments go to the game.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build"
bash "$root/tools/setup.sh"
hw_root="$root"; source "$root/tools/build_env.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${hw_cmake_cache[@]}" >/dev/null
cmake --build "$build" -j "$(hw_jobs)" --target hearthward_headless $( [ -f "$root/apps/hearthward/CMakeLists.txt" ] && echo hearthward )

game="$build/apps/hearthward/hearthward"
if [ -x "$game" ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  set +e
  "$game" "$@"
  status=$?
  set -e
  # 3: no display could be opened; fall through to the headless runner.
  [ "$status" -ne 3 ] && exit "$status"
fi
echo "No display available: the bot plays \"Suspense Fields\" headless instead."
exec "$build/apps/headless/hearthward_headless" --scene "Suspense Fields" --bot --difficulty 0 --seed 1 --quiet
