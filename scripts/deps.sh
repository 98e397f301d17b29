#!/usr/bin/env bash
# Installs the Debian packages the build needs, only when one is missing, then the static Box2D
# and SQLite the desktop program links (scripts/native-deps.sh, a no-op once they are cached).
set -euo pipefail
native() {
  "$(dirname "$0")/native-deps.sh" >/dev/null || echo "deps: no static Box2D and SQLite; the build takes Debian's libraries"
}
packages=(
  build-essential cmake pkg-config ninja-build
  libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libsdl2-image-dev
  libbox2d-dev libsqlite3-dev libcurl4-openssl-dev ca-certificates nlohmann-json3-dev
  libtweeny-dev libcpp-httplib-dev libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core gnuplot-nox parallel python3
  dpkg-dev tcl file lintian desktop-file-utils appstream xvfb xauth
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && { native; exit 0; }
echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
native
