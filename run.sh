#!/usr/bin/env bash
# Installs what is missing, builds a release build and opens the planner. Without a
# display the planner runs under Xvfb; VANTRELL_RUN_SECONDS=N closes it after N seconds.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

scripts/ensure-deps.sh

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DVANTRELL_BUILD_TESTS=OFF -DVANTRELL_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)"

planner=("$build/src/app/VantrellPlanner")
if [ -n "${VANTRELL_RUN_SECONDS:-}" ]; then
    planner=(timeout --preserve-status -s TERM "$VANTRELL_RUN_SECONDS" "${planner[@]}")
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    xvfb-run -a "${planner[@]}"
else
    "${planner[@]}"
fi
