#!/usr/bin/env bash
# Sourced by the build scripts: the compiler cache and the number of parallel jobs.
#
# ccache keeps compiled objects in one cache per machine user (~/.cache/ccache), shared by every
# clone and build folder on that machine: a second clone, CI's fresh clone and the sanitizer
# build of an unchanged tree take their objects from it. Paths are made relative to the clone
# (CCACHE_BASEDIR), so two clones in different folders hit the same entries.
#
# Jobs: HW_JOBS when set; otherwise the number of cores, but no more than one job per 1 GiB
# of available memory (the largest translation units take about 0.4 GiB each at -O2 with line
# tables), and at least 1.
hw_root="${hw_root:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
hw_cmake_cache=()
if command -v ccache >/dev/null 2>&1 && [ "${HW_CCACHE:-1}" != 0 ]; then
  export CCACHE_BASEDIR="$hw_root"
  export CCACHE_NOHASHDIR=1
  export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-20G}"
  hw_cmake_cache=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
hw_jobs() {
  if [ -n "${HW_JOBS:-}" ]; then echo "$HW_JOBS"; return; fi
  local cores mem_kib by_mem
  cores="$(nproc)"
  mem_kib="$(awk '/MemAvailable/ {print $2}' /proc/meminfo 2>/dev/null || echo 0)"
  by_mem=$(( mem_kib / 1048576 ))
  [ "$by_mem" -lt 1 ] && by_mem=1
  [ "$mem_kib" -eq 0 ] && by_mem="$cores"
  if [ "$by_mem" -lt "$cores" ]; then echo "$by_mem"; else echo "$cores"; fi
}
