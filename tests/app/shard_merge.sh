#!/usr/bin/env bash
# A sweep spread by GNU Parallel over shards and merged must equal the whole run, byte for byte.
set -euo pipefail
game="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
args=(--players 5 --plays 2 --seed 11 --profile novice --policy cheapest --no-report)
"$game" simulate "${args[@]}" --out "$work/whole" >/dev/null
parallel --halt now,fail=1 "$game" simulate "${args[@]}" --jobs 1 --shard {}/3 --out "$work/shard-{}" ::: 1 2 3 >/dev/null
"$game" simulate merge --no-report --out "$work/merged" "$work"/shard-3 "$work"/shard-1 "$work"/shard-2 >/dev/null
for f in plays.csv summary.csv run.txt; do
  cmp "$work/whole/$f" "$work/merged/$f"
done
# Every shard holds players of its own and none of another's.
shard_rows=$(cat "$work"/shard-*/plays.csv | grep -vc '^variant')
[ "$shard_rows" -eq 10 ]
[ "$(tail -n +2 "$work/shard-2/plays.csv" | cut -d, -f2 | sort -u | tr '\n' ' ')" = "2 5 " ]
echo "shards merged into the whole run"
