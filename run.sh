#!/usr/bin/env bash
# Installs what is missing, builds a release build and opens the planner, with the local
# market data service beside it unless VANTRELL_API_ORIGIN names another one. Without a
# display the planner runs under Xvfb; VANTRELL_RUN_SECONDS=N closes it after N seconds.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

scripts/ensure-deps.sh

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DVANTRELL_BUILD_TESTS=OFF -DVANTRELL_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)"

# With VANTRELL_API_ORIGIN unset the planner talks to http://127.0.0.1:8787, where the
# local stand-in of the market data service runs for as long as the planner does. With
# the variable set, the planner talks to that origin and nothing is started here.
service_pid=""
stop_service() {
    if [ -n "$service_pid" ]; then
        kill "$service_pid" 2>/dev/null || true
        wait "$service_pid" 2>/dev/null || true
    fi
}
trap stop_service EXIT

service_answers() {
    local status=""
    exec 3<>/dev/tcp/127.0.0.1/8787 || return 1
    printf 'GET /ISAPI/VantrellApi/VantrellApi.dll/api/v1/health HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n' >&3
    read -r -t 2 status <&3 || true
    exec 3<&-
    [[ "$status" == *" 200 "* ]]
}

if [ -z "${VANTRELL_API_ORIGIN:-}" ]; then
    service_log="$build/vantrell-market-service.log"
    "$build/tools/market-service/vantrell-market-service" --port 8787 >"$service_log" 2>&1 &
    service_pid=$!
    for _ in $(seq 1 100); do
        if service_answers 2>/dev/null; then
            break
        fi
        if ! kill -0 "$service_pid" 2>/dev/null; then
            # Most likely an earlier instance still holds the port; use it if it answers.
            wait "$service_pid" 2>/dev/null || true
            service_pid=""
            if service_answers 2>/dev/null; then
                echo "A market data service already answers on port 8787; using it."
            else
                echo "The local market data service did not start; see $service_log." >&2
            fi
            break
        fi
        sleep 0.1
    done
    if [ -n "$service_pid" ]; then
        echo "Local market data service on http://127.0.0.1:8787 (log: $service_log)."
    fi
fi

planner=("$build/src/app/VantrellPlanner")
if [ -n "${VANTRELL_RUN_SECONDS:-}" ]; then
    planner=(timeout --preserve-status -s TERM "$VANTRELL_RUN_SECONDS" "${planner[@]}")
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    xvfb-run -a "${planner[@]}"
else
    "${planner[@]}"
fi
