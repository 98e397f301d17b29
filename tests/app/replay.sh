#!/usr/bin/env bash
# Records of an autopilot play and of a scripted play replay exactly, and so do a settings answer
# that arrives mid-play and ad outcomes; a record whose inputs were changed is caught, a file that
# is not a record is refused, an older version still plays, and a replay's store can be kept.
set -euo pipefail
game="$1"
work="$(mktemp -d)"
server=""
trap '[ -z "$server" ] || kill "$server" 2>/dev/null; rm -rf "$work"' EXIT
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

# A version 1 record (no answer lines; the frames have not changed) still plays.
grep -qv '^{"a[td]"' scripted.rec
sed '1s/"version":2/"version":1/' scripted.rec > v1.rec
"$game" --replay v1.rec --log-level off | grep -q "ended as recorded"

# A settings server that takes its time, so its answer comes in while the game runs; it pays far
# more per coin and backflip.
cat > answer.json <<'JSON'
{"objects": [{"objectType": "game", "values": {"upgradeSettings": {"earnings": {"goldForBackflip": 900, "goldForCoin": 700}}}}]}
JSON
python3 - answer.json 0.05 > port.txt <<'PY' &
import http.server, sys, time
body, delay = open(sys.argv[1], 'rb').read(), float(sys.argv[2])
class Answer(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        time.sleep(delay)
        try:
            self.send_response(200)
            self.send_header('Content-Type', 'application/json')
            self.send_header('Content-Length', str(len(body)))
            self.end_headers()
            self.wfile.write(body)
        except OSError:
            pass  # the run ended first
    def log_message(self, *args): pass
s = http.server.HTTPServer(('127.0.0.1', 0), Answer)
print(s.server_port, flush=True)
s.serve_forever()
PY
server=$!
for _ in $(seq 50); do [ -s port.txt ] && break; sleep 0.1; done
# Ad outcomes: every video of this play is skipped. The replay ends with the same end-of-play
# event and store, giving the game the recorded outcomes even where its own ads mode would fill
# them; without them the run goes otherwise.
{ echo 'pointer-script 1'; echo 'at 40 tap StartButton'
  for f in 90 260 420 600 800; do echo "hold 540 900 from $f to $((f + 50))"; done
  for f in $(seq 900 20 1700); do echo "at $f tap DoubleRestartButton"; done; } > ads.txt
"$game" --headless --frames 1800 --input ads.txt --ads skip --data-dir ads --record ads.rec --log-level off \
  --analytics-out ads-events.jsonl >/dev/null
grep -q '^{"ad":"skipped","at":[0-9]*,"format":"rewarded"}$' ads.rec
sed '1s/"ads":"skip"/"ads":"fill"/' ads.rec > ads-fill.rec
"$game" --replay ads-fill.rec --data-dir ads-replayed --analytics-out ads-replayed.jsonl --log-level off |
  grep -q "ended as recorded"
end_of_play() { python3 -c 'import json, sys
print([json.loads(l)["params"] for l in open(sys.argv[1]) if json.loads(l)["event"] == "submarine_game_over_stats"])' "$1"; }
[ "$(end_of_play ads-events.jsonl)" != "[]" ]
[ "$(end_of_play ads-events.jsonl)" = "$(end_of_play ads-replayed.jsonl)" ]
cmp <("$game" store dump --data-dir ads) <("$game" store dump --data-dir ads-replayed)
grep -v '^{"ad":' ads-fill.rec > ads-dropped.rec
if "$game" --replay ads-dropped.rec --log-level off 2>/dev/null; then echo "the recorded ad outcomes made no difference"; exit 1; fi

# Five autopilot plays with a settings answer arriving mid-play (it changes the plays after it)
# and the interstitials' outcomes: the replay sends the same end-of-play events and ends with the
# same store; without the answer the run goes otherwise.
"$game" --headless --plays 5 --seed 3 --data-dir remote --settings-url "http://127.0.0.1:$(cat port.txt)/settings" \
  --record remote.rec --analytics-out remote-events.jsonl --log-level off >/dev/null
at=$(grep -o '^{"at":[0-9]*,"settings":' remote.rec | grep -o '[0-9]*')
[ "$at" -gt 40 ] # it came after the start, while the game ran
grep -q '^{"ad":"finished","at":[0-9]*,"format":"interstitial"}$' remote.rec
"$game" --replay remote.rec --data-dir remote-replayed --analytics-out remote-replayed.jsonl --log-level off |
  grep -q "ended as recorded"
[ "$(end_of_play remote-events.jsonl)" = "$(end_of_play remote-replayed.jsonl)" ]
cmp <("$game" store dump --data-dir remote) <("$game" store dump --data-dir remote-replayed)
grep -v '"settings":"' remote.rec > remote-dropped.rec
if "$game" --replay remote-dropped.rec --log-level off 2>/dev/null; then echo "the recorded settings answer made no difference"; exit 1; fi
# Answer lines belong to version 2: a version 1 file that has them is not a record.
sed '1s/"version":2/"version":1/' remote.rec > remote-v1.rec
set +e
"$game" --replay remote-v1.rec 2>/dev/null; code=$?
set -e
[ "$code" -eq 2 ]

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
