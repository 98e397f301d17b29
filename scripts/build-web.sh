#!/usr/bin/env bash
# Builds the browser version into build/web/page (the third-party libraries come from the cache
# that web-deps.sh fills). Prints the page folder on its last line.
set -euo pipefail
cd "$(dirname "$0")/.."
prefix=$(scripts/web-deps.sh | tail -n1)
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S . -B build/web -G Ninja -DCMAKE_BUILD_TYPE=Release -DSPLASHDOWN_WEB_DEPS="$prefix" >build/web-configure.log 2>&1 ||
  { echo "build-web: configure failed; see build/web-configure.log" >&2; exit 1; }
cmake --build build/web --target splashdown
echo "$PWD/build/web/page"
