#!/usr/bin/env bash
# Builds the browser version into build/web/page (the third-party libraries come from the cache
# that web-deps.sh fills). The icons are drawn by a native build of the game: the test build's
# when there is one, else a Release build made here. Prints the page folder on its last line.
set -euo pipefail
cd "$(dirname "$0")/.."
prefix=$(scripts/web-deps.sh | tail -n1)
# emcc runs whichever python3 comes first; Debian's has what it needs.
export PATH="/usr/bin:$PATH" NODE_PATH=/usr/share/nodejs
tool=${SPLASHDOWN_ICON_TOOL:-}
if [ -z "$tool" ]; then
  if [ -x build/test/splashdown ]; then
    tool=$PWD/build/test/splashdown
  else
    cmake --preset release -G Ninja -DSPLASHDOWN_TESTS=OFF -DSPLASHDOWN_BENCH=OFF >/dev/null
    cmake --build build/release --target splashdown >/dev/null
    tool=$PWD/build/release/splashdown
  fi
fi
mkdir -p build
emcmake cmake -S . -B build/web -G Ninja -DCMAKE_BUILD_TYPE=Release -DSPLASHDOWN_WEB_DEPS="$prefix" \
  -DSPLASHDOWN_ICON_TOOL="$tool" >build/web-configure.log 2>&1 ||
  { echo "build-web: configure failed; see build/web-configure.log" >&2; exit 1; }
cmake --build build/web --target splashdown
echo "$PWD/build/web/page"
