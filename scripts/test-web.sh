#!/usr/bin/env bash
# The browser build's tests: builds the page (after ./test's desktop build, whose program draws
# the icons and runs the desktop side of the comparisons) and drives it in Debian's chromium.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v chromium >/dev/null || ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends chromium nodejs npm >/dev/null
fi
page=$(scripts/build-web.sh | tail -n1)
cd tests/web
[ -d node_modules/playwright-core ] || npm ci --no-audit --no-fund --loglevel=error
export SPLASHDOWN_PAGE="$page"
exec node --test page.test.mjs
