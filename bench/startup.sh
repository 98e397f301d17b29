#!/usr/bin/env bash
# Start to the first presented frame, and peak memory, of the game beside a bare SDL program,
# under the same video driver (default: dummy; pass "x11" inside xvfb-run for a real window).
# Usage: bench/startup.sh [BUILD_DIR] [DRIVER] [RUNS]
set -euo pipefail
build=${1:-build/release}
driver=${2:-dummy}
runs=${3:-11}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
export SDL_VIDEODRIVER=$driver SDL_AUDIODRIVER=dummy SDL_FRAMEBUFFER_ACCELERATION=0

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
measure() { # prints "milliseconds peak_kb" for one run of the command
    local t0 t1
    t0=$(date +%s%N)
    /usr/bin/time -o "$data/time.txt" -f '%M' "$@" >/dev/null 2>&1
    t1=$(date +%s%N)
    echo "$(( (t1 - t0) / 1000000 )) $(tail -1 "$data/time.txt")"
}
run() {
    local label=$1; shift
    local ms=() kb=()
    for _ in $(seq "$runs"); do read -r m k < <(measure "$@"); ms+=("$m"); kb+=("$k"); done
    local mm km
    mm=$(printf '%s\n' "${ms[@]}" | median)
    km=$(printf '%s\n' "${kb[@]}" | median)
    echo "$label $mm $km"
}
first=()
for _ in $(seq "$runs"); do
    first+=("$(SPLASHDOWN_STARTUP_PROBE=1 "$build/splashdown" --frames 1 --data-dir "$data" --log-level error 2>&1 >/dev/null |
        awk '/first-frame-ms/ {printf "%d", $2}')")
done
firstms=$(printf '%s\n' "${first[@]}" | median)
bare=$(run bare "$build/bench/bench_bare_sdl_start")
game=$(run game "$build/splashdown" --frames 1 --data-dir "$data" --log-level error)
read -r _ bm bk <<<"$bare"
read -r _ gm gk <<<"$game"
echo "driver $driver, medians of $runs runs"
echo "bare SDL program: ${bm} ms to its first frame and exit, peak ${bk} KB"
echo "game:             ${firstms} ms to its first presented frame (${gm} ms to exit), peak ${gk} KB"
awk -v a="$firstms" -v b="$bm" -v c="$gk" -v d="$bk" 'BEGIN {printf "ratios: time %.2f, memory %.2f\n", a/b, c/d}'
