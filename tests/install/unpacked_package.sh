#!/usr/bin/env bash
# Builds the Debian package, checks it the way Debian does (lintian, desktop-file-validate,
# appstreamcli), unpacks it with dpkg-deb -x and runs the desktop entry's command from there.
set -euo pipefail
build=$1
id=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$tmp/out" >/dev/null) || fail "cpack could not build the package"
deb=$(ls "$tmp"/out/*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
# Box2D, SQLite and the C++ runtime are linked in; what remains is SDL, what opens late and the fonts.
for lib in libsdl2-2.0-0 libsdl2-ttf-2.0-0 libsdl2-image-2.0-0 libcurl fonts-dejavu-core; do
  grep -q "$lib" <<<"$depends" || fail "the package does not depend on $lib: $depends"
done

# Against an empty package database, a stricter stand-in for a fresh machine: every dependency
# must resolve from the archive (needs apt's package lists, as any install does).
if apt-cache show libsdl2-2.0-0 >/dev/null 2>&1; then
  : >"$tmp/status"
  apt-get install --simulate -o Dir::State::status="$tmp/status" "$deb" >"$tmp/apt.log" 2>&1 || \
    fail "the package's dependencies do not resolve: $(grep -E '^E:|Depends:' "$tmp/apt.log")"
  grep -q "^Inst splashdown " "$tmp/apt.log" || fail "apt would not install the package: $(tail -5 "$tmp/apt.log")"
else
  echo "note: no apt package lists here; the dependencies were not resolved"
fi

lint=$(lintian --tag-display-limit 0 "$deb" 2>&1 || true)
if grep -q '^E:' <<<"$lint"; then fail "lintian reports errors:"$'\n'"$lint"; fi

dpkg-deb -x "$deb" "$tmp/root"
root=$tmp/root
desktop-file-validate "$root/usr/share/applications/$id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml" >/dev/null || \
  fail "appstreamcli: $(appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml" 2>&1)"

exec_line=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/$id.desktop")
[ -n "$exec_line" ] || fail "the desktop entry has no Exec line"
read -r -a command <<<"$exec_line"
out=$(cd "$tmp" && env -i PATH="$root/usr/games:/usr/bin:/bin" HOME="$tmp/home" \
      "${command[@]}" --headless --frames 60 --offline --screenshot "$tmp/shot.png")
grep -q "ran 60 frames headless" <<<"$out" || fail "the unpacked program did not run: $out"
[ -s "$tmp/shot.png" ] || fail "the unpacked program drew no frame"
# The desktop entry's command opens a window and presents a frame on an X server of its own.
probe=$(cd "$tmp" && env -i PATH="$root/usr/games:/usr/bin:/bin" HOME="$tmp/home" SDL_AUDIODRIVER=dummy \
        SPLASHDOWN_STARTUP_PROBE=exit xvfb-run -a "${command[@]}" --offline 2>&1) || fail "windowed run: $probe"
grep -q "first-frame-at-ns" <<<"$probe" || fail "no frame presented in a window: $probe"
grep -q "running headless" <<<"$probe" && fail "no window opened under xvfb-run: $probe"
echo "unpacked package: ok"
