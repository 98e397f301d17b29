#!/usr/bin/env bash
# Installs the build into a temporary prefix, moves the prefix, and runs the moved program with
# a home of its own: it must find its assets beside itself, keep its data and log in the user's
# folders and write nothing into the prefix. Without its assets it must say so, not reach back
# into the source tree.
set -euo pipefail
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$tmp/first" >/dev/null
mv "$tmp/first" "$tmp/moved"
prefix=$tmp/moved
for f in bin/splashdown share/splashdown/assets/config/services.json \
         share/applications/org.splashdown.Splashdown.desktop \
         share/metainfo/org.splashdown.Splashdown.metainfo.xml share/man/man6/splashdown.6.gz \
         share/icons/hicolor/48x48/apps/org.splashdown.Splashdown.png \
         share/icons/hicolor/512x512/apps/org.splashdown.Splashdown.png; do
  [ -e "$prefix/$f" ] || fail "$f is not installed"
done

before=$(cd "$prefix" && find . -printf '%p %s %T@\n' | sort)
home=$tmp/home
mkdir -p "$home"
run() { (cd "$tmp" && env -i PATH=/usr/bin:/bin HOME="$home" "$prefix/bin/splashdown" "$@" 2>>"$tmp/stderr"); }

version=$(run --version)
[[ $version =~ ^splashdown\ [0-9]+\.[0-9]+ ]] || fail "--version printed '$version'"

out=$(run --headless --frames 120 --offline)
grep -q "ran 120 frames headless" <<<"$out" || fail "the moved program did not run: $out"
[ -n "$(ls -A "$home/.local/share/splashdown/splashdown" 2>/dev/null)" ] || fail "no data in the user's data folder"
[ -s "$home/.local/state/splashdown/splashdown.log" ] || fail "no log in the state folder"
[ ! -e "$home/.local/share/splashdown/splashdown/splashdown.log" ] || fail "the log went to the data folder"

# XDG folders are followed when set.
run_xdg() { (cd "$tmp" && env -i PATH=/usr/bin:/bin HOME="$home" XDG_DATA_HOME="$tmp/xdata" \
             XDG_STATE_HOME="$tmp/xstate" "$prefix/bin/splashdown" "$@" 2>>"$tmp/stderr"); }
run_xdg --headless --frames 10 --offline >/dev/null
[ -s "$tmp/xstate/splashdown/splashdown.log" ] || fail "XDG_STATE_HOME is not followed for the log"
[ -d "$tmp/xdata/splashdown" ] || fail "XDG_DATA_HOME is not followed for the data"

# With --data-dir the log stays beside the data.
run --headless --frames 10 --offline --data-dir "$tmp/chosen" >/dev/null
[ -s "$tmp/chosen/splashdown.log" ] || fail "with --data-dir the log is not in the data folder"

after=$(cd "$prefix" && find . -printf '%p %s %T@\n' | sort)
[ "$before" = "$after" ] || fail "the program wrote into its prefix: $(diff <(echo "$before") <(echo "$after") || true)"

# The icons are squares of the size their folder names (a PNG's width and height: bytes 16-23).
for png in "$prefix"/share/icons/hicolor/*/apps/*.png; do
  want=$(basename "$(dirname "$(dirname "$png")")")
  read -r -a b < <(od -An -tu1 -j16 -N8 "$png")
  w=$(( (b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3] )); h=$(( (b[4] << 24) | (b[5] << 16) | (b[6] << 8) | b[7] ))
  [ "${w}x${h}" = "$want" ] || fail "$png is ${w}x${h}"
done

rm -rf "$prefix/share/splashdown"
if run --headless --frames 10 --offline >/dev/null; then fail "ran without its assets"; fi
err=$(tail -n 3 "$tmp/stderr")
grep -q "assets are missing" <<<"$err" || fail "no clear line on missing assets: $err"
echo "moved prefix: ok"
