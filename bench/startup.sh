#!/usr/bin/env bash
# Start to the first presented frame, and peak memory, of the game beside a bare SDL program,
# under the same video driver (default: dummy; pass "x11" inside xvfb-run for a real window).
# Medians of RUNS launches each, by bench_startup_timer (it launches them in turn, and reads the
# moment each program announces its first presented frame).
# Usage: bench/startup.sh [BUILD_DIR] [DRIVER] [RUNS]
set -euo pipefail
build=${1:-build/release}
driver=${2:-dummy}
runs=${3:-21}
data=$(mktemp -d)
account=$(mktemp -d)
trap 'rm -rf "$data" "$account"' EXIT
export SDL_VIDEODRIVER=$driver SDL_AUDIODRIVER=dummy SDL_FRAMEBUFFER_ACCELERATION=0
timer=$build/bench/bench_startup_timer
game=("$build/splashdown" --log-level error)

"${game[@]}" --frames 2 --data-dir "$data" >/dev/null 2>&1 # a player's folder: made by an earlier run
# The floor and the game take turns, so the machine's load weighs on both alike.
{
    read -r _ bare_ms _ bare_kb
    read -r _ game_ms _ _ marks
    read -r _ _ _ first_kb _
} < <("$timer" "$runs" exit -- "$build/bench/bench_bare_sdl_start" \
    --then 1 -- "${game[@]}" --frames 1 --data-dir "$data" \
    --then exit -- "${game[@]}" --frames 1 --data-dir "{fresh}")
read -r _ _ _ run_kb _ < <("$timer" "$(( (runs + 1) / 2 ))" 1 -- "${game[@]}" --frames 120 --data-dir "$data")
# The headless account: three plays by the autopilot, no window and no audio device.
read -r _ _ _ _ _ _ _ _ _ account_kb < <("$build/bench/bench_cpu_timer" 0 -- "${game[@]}" --headless --plays 3 --data-dir "$account")

echo "driver $driver, medians of $runs runs"
echo "bare SDL program: first frame after ${bare_ms} ms, peak ${bare_kb} KB"
echo "game:             first frame after ${game_ms} ms, peak ${first_kb} KB by then, ${run_kb} KB over 2 s of play"
echo "game stages (ms): $marks"
echo "headless account, 3 plays: peak ${account_kb} KB (target 15360)"
awk -v a="$game_ms" -v b="$bare_ms" -v c="$first_kb" -v e="$run_kb" -v d="$bare_kb" -v f="$account_kb" \
    'BEGIN {printf "ratios: time %.2f, memory %.2f at the first frame, %.2f over 2 s, headless account %.2f\n", a/b, c/d, e/d, f/d}'
