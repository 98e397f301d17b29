#!/usr/bin/env bash
# The simulator's speed: game time simulated per second by one process, and how much of linear
# scaling eight processes (or every core, when fewer) keep. Medians of three rounds.
#   bench/simulate_speed.sh build/release [plays per player, 100 by default: a sweep's length]
set -euo pipefail
build="${1:-build/release}"
plays="${2:-100}"
game="$build/splashdown"
cores=$(nproc)
wide=$(( cores < 8 ? cores : 8 ))
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Game seconds per wall second of one run: "... N s of game time ..." over its elapsed time.
throughput() {
  local line
  line=$("$game" simulate --no-report --plays "$plays" --out "$work/out" "$@")
  awk '{for (i = 1; i <= NF; ++i) { if ($i == "in" && t == "") t = $(i+1); if ($(i+1) == "s" && $(i+2) == "of" && $(i+3) == "game") g = $i } }
       END { printf "%.1f\n", g / t }' <<<"$line"
}
median() { sort -g | sed -n 2p; }

one=$(for r in 1 2 3; do throughput --players 4 --jobs 1 --seed $r; done | median)
many=$(for r in 1 2 3; do throughput --players $(( 4 * wide )) --jobs "$wide" --seed $r; done | median)
echo "one process:   $one s of game time per second (target 1000)"
echo "$wide processes: $many s of game time per second"
awk -v a="$one" -v b="$many" -v n="$wide" 'BEGIN { printf "scaling:       %.0f %% of linear (target 80)\n", 100 * b / (n * a) }'
