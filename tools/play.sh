#!/usr/bin/env bash
# Sets up the machine, builds the game and starts it: in a window when a display is available,
# otherwise the headless runner's bot plays "Suspense Fields" from its start zone to its end zone
# through scripted touches and prints the outcome, in a scratch data folder unless --data-dir is
# given (a bot never touches the player's saves). Extra arguments go to the game (or the runner).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build"
bash "$root/tools/setup.sh"
hw_root="$root"; source "$root/tools/build_env.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${hw_cmake_cache[@]}" >/dev/null
cmake --build "$build" -j "$(hw_jobs)" --target hearthward_headless $( [ -f "$root/apps/hearthward/CMakeLists.txt" ] && echo hearthward )

# A bot never plays in the player's own save folder: a scratch one, unless --data-dir is given.
data_dir=""
bot=0
args=("$@")
for ((i = 0; i < ${#args[@]}; ++i)); do
  [ "${args[i]}" = "--data-dir" ] && [ $((i + 1)) -lt ${#args[@]} ] && data_dir="${args[i + 1]}"
  [ "${args[i]}" = "--bot" ] && bot=1
done
scratch=()
if [ -z "$data_dir" ]; then
  data_dir="$(mktemp -d "${TMPDIR:-/tmp}/hearthward-bot.XXXXXX")"
  trap 'rm -rf "$data_dir"' EXIT
  scratch=(--data-dir "$data_dir")
fi

game="$build/apps/hearthward/hearthward"
if [ -x "$game" ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  set +e
  if [ "$bot" = 1 ]; then "$game" "${scratch[@]}" "$@"; else "$game" "$@"; fi
  status=$?
  set -e
  # 3: no display could be opened; fall through to the headless runner.
  [ "$status" -ne 3 ] && exit "$status"
fi
echo "No display available: the bot plays \"Suspense Fields\" headless instead."
set +e
"$build/apps/headless/hearthward_headless" --scene "Suspense Fields" --bot --difficulty 0 --seed 1 --quiet --data-dir "$data_dir"
exit $?
