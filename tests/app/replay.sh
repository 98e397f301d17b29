#!/usr/bin/env bash
# Records of an autopilot play and of a scripted play replay exactly; a record whose inputs were
# changed is caught, a file that is not a record is refused, and a replay's store can be kept.
set -euo pipefail
game="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

"$game" --headless --plays 1 --seed 3 --data-dir auto --record auto.rec --log-level off >/dev/null
"$game" --replay auto.rec --log-level off | grep -q "ended as recorded"

cat > play.txt <<'SCRIPT'
pointer-script 1
at 45 tap StartButton
hold 540 600 from 150 to 190
at 260 hold 540 600
at 280 hold 700 640
at 300 release
at 400 pause
at 401 clock +3600
at 402 resume
hold 540 600 from 450 to 520
SCRIPT
"$game" --headless --frames 700 --input play.txt --data-dir scripted --record scripted.rec --log-level off >/dev/null
"$game" --replay scripted.rec --log-level off | grep -q "ended as recorded"
grep -q '^\[[^]]*,1,1\]$' scripted.rec # the pause is in the record

# No pointer for half a second in the middle of the autopilot's play: another ending.
awk 'NR > 600 && NR <= 630 { split($0, f, ","); f[3] = 0; f[4] = 0; f[5] = 0;
     $0 = f[1]; for (i = 2; i <= length(f); ++i) $0 = $0 "," f[i] } { print }' auto.rec > changed.rec
if "$game" --replay changed.rec --log-level off 2>err.txt; then echo "a changed record replayed as the original"; exit 1; fi
grep -q "ended differently" err.txt

echo "not a record" > junk.rec
set +e
"$game" --replay junk.rec 2>/dev/null; code=$?
set -e
[ "$code" -eq 2 ]

# The replay's store stays in a new folder, and a folder in use is left alone.
"$game" --replay auto.rec --data-dir kept --log-level off >/dev/null
"$game" store dump --data-dir kept | grep -q "^PLAY_COUNT	int	1$"
if "$game" --replay auto.rec --data-dir kept --log-level off 2>/dev/null; then echo "replayed into a used folder"; exit 1; fi
# The simulator's record of one of its plays replays to that play's row: wallet and levels.
"$game" simulate --players 2 --plays 3 --seed 4 --no-report --out sim >/dev/null
"$game" simulate --players 2 --plays 3 --seed 4 --out sim --replay-of 2:3 >/dev/null
"$game" --replay sim/replay-2-3.rec --data-dir sim-store --log-level off | grep -q "ended as recorded"
row=$(grep '^A,2,3,' sim/plays.csv)
wallet=$(cut -d, -f12 <<<"$row")
"$game" store dump --data-dir sim-store | grep -q "^GoldAmount	int	$wallet$"
speed=$(cut -d, -f13 <<<"$row")
[ "$speed" = 0 ] || "$game" store dump --data-dir sim-store | grep -q "^UPGRADE_LEVEL_0	int	$speed$"
echo "replays reproduce"
