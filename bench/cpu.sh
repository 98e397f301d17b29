#!/usr/bin/env bash
# CPU share of one core while the game runs in a window: a play flown by the autopilot and the
# idle title, each for SECONDS, beside a bare SDL program presenting 60 cleared frames a second
# (the floor). bench_cpu_timer reads each process's rusage. Runs its own Xvfb when there is no
# display. Usage: bench/cpu.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
build=${1:-build/release}
seconds=${2:-60}
if [[ -z "${DISPLAY:-}" ]]; then exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$build" "$seconds"; fi
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
timer=$build/bench/bench_cpu_timer
game=("$build/splashdown" --log-level error --data-dir "$data")

"${game[@]}" --headless --frames 2 >/dev/null 2>&1 # a player's folder: made by an earlier run
read -r _ bare _ _ _ _ _ _ _ bare_kb < <("$timer" "$seconds" -- "$build/bench/bench_bare_sdl_start" $((seconds + 60)))
read -r _ play _ _ _ _ _ _ _ play_kb < <("$timer" "$seconds" -- "${game[@]}" --scene 1 --autoplay)
read -r _ title _ _ _ _ _ _ _ title_kb < <("$timer" "$seconds" -- "${game[@]}" --scene 0)

echo "window under Xvfb, ${seconds} s each, user + system time as % of one core"
echo "bare SDL program: ${bare} %, peak ${bare_kb} KB"
echo "autopilot play:   ${play} % (target 10), peak ${play_kb} KB"
echo "idle title:       ${title} % (target 5), peak ${title_kb} KB"
awk -v p="$play" -v t="$title" -v b="$bare" -v pk="$play_kb" -v bk="$bare_kb" \
    'BEGIN {printf "ratios to the bare program: play %.2f, title %.2f; peak memory of the play %.2f\n", p/b, t/b, pk/bk}'
