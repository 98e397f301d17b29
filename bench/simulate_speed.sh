#!/usr/bin/env bash
# The simulator's speed: game time simulated per second by one process, and how much of linear
# scaling eight processes (or every core, when fewer) keep. Medians of ROUNDS rounds (3), with the
# machine's load before and after: other work on the machine moves every figure.
#   bench/simulate_speed.sh build/release|PROGRAM [plays per player, 100 by default: a sweep's length]
set -euo pipefail
build="${1:-build/release}"
plays="${2:-100}"
rounds="${ROUNDS:-3}"
if [ -f "$build" ]; then game="$build"; else game="$build/splashdown"; fi
cores=$(nproc)
wide=$(( cores < 8 ? cores : 8 ))
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# One run: game seconds per wall second ("... N s of game time ..." over its elapsed time), then
# game seconds per CPU second of all its processes (user + system, the players included). The
# second figure is what other work on the machine cannot take away: at 8 processes against 1 it
# shows what the processes cost each other (caches, memory), not how busy the machine is.
run() {
  local line cpu
  TIMEFORMAT='%U %S'
  cpu=$( { time "$game" simulate --no-report --plays "$plays" --out "$work/out" "$@" >"$work/line"; } 2>&1 )
  line=$(cat "$work/line")
  awk -v cpu="$cpu" '{for (i = 1; i <= NF; ++i) { if ($i == "in" && t == "") t = $(i+1); if ($(i+1) == "s" && $(i+2) == "of" && $(i+3) == "game") g = $i } }
       END { split(cpu, c, " "); printf "%.1f %.1f\n", g / t, g / (c[1] + c[2]) }' <<<"$line"
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) ($cores cores)"
for r in $(seq "$rounds"); do run --players 4 --jobs 1 --seed "$r"; done >"$work/one"
for r in $(seq "$rounds"); do run --players $(( 4 * wide )) --jobs "$wide" --seed "$r"; done >"$work/many"
echo "load after:  $(cut -d' ' -f1-3 /proc/loadavg)"
one=$(cut -d' ' -f1 "$work/one" | median)
many=$(cut -d' ' -f1 "$work/many" | median)
oneCpu=$(cut -d' ' -f2 "$work/one" | median)
manyCpu=$(cut -d' ' -f2 "$work/many" | median)
echo "one process:   $one s of game time per second (target 1000); $oneCpu per CPU second"
echo "$wide processes: $many s of game time per second; $manyCpu per CPU second"
awk -v a="$one" -v b="$many" -v n="$wide" -v ca="$oneCpu" -v cb="$manyCpu" 'BEGIN {
  printf "scaling:       %.0f %% of linear (target 80); per CPU second %.0f %%\n", 100 * b / (n * a), 100 * cb / ca }'
