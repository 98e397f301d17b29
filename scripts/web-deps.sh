#!/usr/bin/env bash
# Builds the browser build's third-party libraries from Debian's source packages, for WebAssembly,
# into one prefix in the user's cache (outside the clone), and prints that prefix on stdout.
# The prefix's name carries the libraries' and the toolchain's versions and a hash of this script,
# so a run with the prefix in place does nothing; anything else rebuilds into a new prefix.
#   scripts/web-deps.sh            build what is missing, print the prefix
#   scripts/web-deps.sh --prefix   print the prefix it would use, build nothing
# Runs as root or with sudo for apt. Two runs at once are safe: the second waits for the first.
set -euo pipefail

# emcc's JS optimiser is a node script that needs Debian's node modules; emcc itself runs on
# whichever python3 comes first, which must be Debian's.
export NODE_PATH=/usr/share/nodejs
export PATH="/usr/bin:/bin:$PATH"

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
self="$repo/scripts/web-deps.sh"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/splashdown"
sources_list=/etc/apt/sources.list.d/debian.sources
src_packages=(libsdl2 freetype libsdl2-ttf box2d sqlite3)
packages=(emscripten cmake ninja-build build-essential dpkg-dev xz-utils tcl python3-fonttools
  nlohmann-json3-dev fonts-dejavu-core)
fonts=(DejaVuSans.ttf DejaVuSans-Bold.ttf)
font_dir=/usr/share/fonts/truetype/dejavu
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8

fail() { echo "web-deps: $*" >&2; exit 1; }
# Steps run in the background in their own process group, so a failure or an interrupt stops them
# with everything they started.
declare -A step_pid step_start
stop_steps() { for p in "${step_pid[@]}"; do kill -TERM -- "-$p" 2>/dev/null || true; done; }
trap stop_steps EXIT
trap 'exit 130' INT TERM
say() { echo "web-deps: $*" >&2; }
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi

pkg_version() { dpkg-query -W -f='${Status} ${Version}\n' "$1" 2>/dev/null | awk '/install ok installed/ {print $4}'; }

# Newest version of each source package apt knows, as "name version" lines.
source_versions() {
  apt-cache showsrc --only-source "${src_packages[@]}" 2>/dev/null |
    awk '/^Package:/ {p = $2} /^Version:/ {print p, $2}' | sort -k1,1 -k2V |
    awk '{v[$1] = $2} END {for (p in v) print p, v[p]}' | sort
}

# What the key depends on that is cheap to read: apt's source lists change on every update, and
# the key is recomputed (0.5 s of apt-cache) only then.
fingerprint() {
  { sha256sum "$self"; pkg_version emscripten; pkg_version nlohmann-json3-dev
    stat -c '%n %Y %s' /var/lib/apt/lists/*_Sources* 2>/dev/null || true; } | sha256sum | cut -c1-16
}

compute_key() {
  local versions em nj script_hash
  versions=$(source_versions)
  [ "$(wc -l <<<"$versions")" -eq ${#src_packages[@]} ] || return 1
  em=$(pkg_version emscripten); nj=$(pkg_version nlohmann-json3-dev)
  [ -n "$em" ] && [ -n "$nj" ] || return 1
  script_hash=$(sha256sum "$self" | cut -c1-12)
  # libsdl2 2.26.5+dfsg-1 -> sdl2-2.26.5-1, and so on, in a fixed order.
  echo "web-$(awk '{n = $1; sub(/^lib/, "", n); printf "%s%s-%s", (NR > 1 ? "_" : ""), n, $2}' <<<"$versions")_nlohmann-${nj}_emscripten-${em}_${script_hash}" |
    sed -e 's/[+~]dfsg//g' | tr '~:' '__'
}

# The key from the memo when the fingerprint still matches, else computed and remembered.
key_of() {
  local fp memo="$cache/.web-key" key
  fp=$(fingerprint)
  if [ -f "$memo" ] && read -r mfp mkey <"$memo" && [ "$mfp" = "$fp" ]; then echo "$mkey"; return 0; fi
  key=$(compute_key) || return 1
  mkdir -p "$cache" && echo "$fp $key" >"$memo.$$" && mv -f "$memo.$$" "$memo"
  echo "$key"
}

# Inputs of the steps that depend on the clone rather than on the packages.
fonts_stamp() { { sha256sum "$self"; cat "$repo"/assets/lang/*.json; pkg_version fonts-dejavu-core; } | sha256sum | cut -c1-16; }
bare_stamp() { { sha256sum "$self"; cat "$repo"/bench/web/bare_sdl.c "$repo"/bench/web/bare_sdl.html "$repo"/bench/web/bare_sdl.flags; } | sha256sum | cut -c1-16; }

is_complete() {
  local p="$1"
  [ -f "$p/.libs-done" ] &&
    [ "$(cat "$p/share/fonts/.stamp" 2>/dev/null)" = "$(fonts_stamp)" ] &&
    [ "$(cat "$p/share/bare-sdl/.stamp" 2>/dev/null)" = "$(bare_stamp)" ]
}

if [ "${1:-}" = "--prefix" ]; then
  key=$(key_of) || fail "cannot name the prefix: emscripten, nlohmann-json3-dev or the deb-src entries are missing (run scripts/web-deps.sh)"
  echo "$cache/$key"; exit 0
fi
[ $# -eq 0 ] || fail "unknown argument: $1"

# Fast path: everything in place, no lock, no apt.
if key=$(key_of 2>/dev/null) && is_complete "$cache/$key"; then echo "$cache/$key"; exit 0; fi

# --- apt: toolchain, tools and the deb-src entries (one machine-wide lock: apt is shared) -------
mkdir -p "$cache"
apt_lock=/tmp/splashdown-web-deps-apt.lock
exec 8>>"$apt_lock"
chmod 666 "$apt_lock" 2>/dev/null || true
flock 8
missing=()
for p in "${packages[@]}"; do [ -n "$(pkg_version "$p")" ] || missing+=("$p"); done
apt_opts=(-qq -o DPkg::Lock::Timeout=600)
if [ ${#missing[@]} -gt 0 ]; then
  say "installing ${missing[*]}"
  $sudo apt-get "${apt_opts[@]}" update >/dev/null || fail "apt-get update failed"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get "${apt_opts[@]}" install -y --no-install-recommends "${missing[@]}" \
    >/dev/null || fail "apt-get install ${missing[*]} failed"
fi
# A deb-src twin of each deb stanza, unless one with the same URIs and suites is already there.
twins=$(awk '
  BEGIN { RS = ""; ORS = "\n\n" }
  function field(rec, name,   n, lines, i, l) {
    n = split(rec, lines, "\n")
    for (i = 1; i <= n; i++) { l = lines[i]; if (l ~ "^" name ":") { sub("^" name ":[ \t]*", "", l); return l } }
    return ""
  }
  { rec[NR] = $0; types[NR] = field($0, "Types"); key[NR] = field($0, "URIs") "|" field($0, "Suites") }
  types[NR] ~ /(^| )deb-src( |$)/ { have[key[NR]] = 1 }
  END {
    for (i = 1; i <= NR; i++) {
      if (types[i] !~ /(^| )deb( |$)/ || (key[i] in have)) continue
      r = "\n" rec[i]; sub(/\nTypes:[^\n]*/, "\nTypes: deb-src", r); print substr(r, 2)
    }
  }' "$sources_list") || fail "cannot read $sources_list"
if [ -n "$twins" ]; then
  say "adding deb-src entries to $sources_list"
  printf '\n%s\n' "$twins" | $sudo tee -a "$sources_list" >/dev/null || fail "cannot write $sources_list"
fi
if [ "$(source_versions | wc -l)" -ne ${#src_packages[@]} ]; then
  $sudo apt-get "${apt_opts[@]}" update >/dev/null || fail "apt-get update failed"
fi
key=$(key_of) || fail "apt knows no source package for one of: ${src_packages[*]}"
flock -u 8

# --- the build, one at a time per cache ---------------------------------------------------------
prefix="$cache/$key"
exec 9>"$cache/web.lock"
if ! flock -n 9; then say "waiting for another web-deps run"; flock 9; fi
if is_complete "$prefix"; then echo "$prefix"; exit 0; fi

work="$cache/work-$key"
logs="$cache/logs-$key"
mkdir -p "$logs"
command -v emcc >/dev/null || fail "emcc is missing after installing emscripten"
em_version=$(pkg_version emscripten)
# The game's services run on threads (shared memory), so every object is built for it.
cflags="-O2 -DNDEBUG -pthread"

# Step NAME is the function step_NAME, with its output in its own log and one line either way:
# start_step NAME [JOBS], later finish_step NAME; run_step does both. Steps always run in the
# background: under "if" or "||" bash would ignore set -e inside them, and a wait can be
# interrupted where a foreground child cannot.
start_step() {
  set -m
  ( jobs=${2:-$jobs}; "step_$1" ) >"$logs/$1.log" 2>&1 &
  step_pid[$1]=$!
  set +m
  step_start[$1]=$SECONDS
}
finish_step() {
  local rc=0
  wait "${step_pid[$1]}" || rc=$?
  unset "step_pid[$1]"
  [ "$rc" -eq 0 ] || fail "$1 failed; log: $logs/$1.log"
  say "$1 done ($((SECONDS - step_start[$1])) s)"
}
run_step() { start_step "$@"; finish_step "$1"; }

# Compiles each source into DIR with emcc, N at a time: compile FLAGS... -- DIR SOURCES...
compile() {
  local flags=()
  while [ "$1" != "--" ]; do flags+=("$1"); shift; done
  shift
  local out="$1"; shift
  mkdir -p "$out"
  printf '%s\n' "$@" | xargs -P "$jobs" -I{} sh -c 'f="$1"; shift; o="$0/$(basename "${f%.*}").o"; emcc "$@" -c "$f" -o "$o"' "$out" {} "${flags[@]}"
}

src_dir() { find "$work/src" -mindepth 1 -maxdepth 1 -type d -name "$1-[0-9]*" | head -n1; }

step_sources() {
  rm -rf "$work" "$prefix"
  mkdir -p "$work/src" "$prefix/lib" "$prefix/include"
  cd "$work/src"
  local spec=()
  while read -r name version; do spec+=("$name=$version"); done < <(source_versions)
  # Only the unpacked trees are needed; apt warns that it downloads as root, which is expected here.
  apt-get source -q "${spec[@]}"
  rm -f ./*.tar.* ./*.dsc ./*.asc
}

step_sdl2() {
  local src; src=$(src_dir libsdl2)
  # Only the parts the game uses: video, events, audio, timers, render, and the small helpers
  # (locale, URLs, files). No joystick/haptic/sensor back ends, no dynamic API (off on
  # this platform anyway).
  emcmake cmake -S "$src" -B "$work/build-sdl2" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS="-pthread" -DCMAKE_C_FLAGS_RELEASE="$cflags" -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON -DSDL_CCACHE=OFF \
    -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF \
    -DSDL_LOADSO=OFF
  cmake --build "$work/build-sdl2" -j "$jobs"
  cmake --install "$work/build-sdl2"
}

step_freetype() {
  local src conf; src=$(src_dir freetype); conf="$work/freetype-config"
  # Compiled file by file rather than through its CMake build, so only the modules a TrueType
  # text renderer needs go in (the light hinting the game asks for is the auto-hinter's), and none
  # of the optional libraries: no zlib (nor its bundled copy), bzip2, png, harfbuzz or brotli.
  mkdir -p "$conf/freetype/config"
  sed -e 's|^#define FT_CONFIG_OPTION_USE_ZLIB|/* no zlib */|' \
      -e 's|^#define FT_CONFIG_OPTION_USE_LZW|/* no lzw */|' \
      "$src/include/freetype/config/ftoption.h" >"$conf/freetype/config/ftoption.h"
  cat >"$conf/freetype/config/ftmodule.h" <<'EOF'
FT_USE_MODULE( FT_Module_Class, autofit_module_class )
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, psnames_module_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
FT_USE_MODULE( FT_Renderer_Class, ft_raster1_renderer_class )
EOF
  local files=()
  for f in base/ftsystem base/ftinit base/ftdebug base/ftbase base/ftbbox base/ftglyph base/ftbitmap \
      base/ftstroke base/ftsynth base/ftmm base/ftfstype base/fttype1 base/ftgasp \
      truetype/truetype sfnt/sfnt psnames/psnames smooth/smooth raster/raster autofit/autofit; do
    files+=("$src/src/$f.c")
  done
  compile $cflags -DFT2_BUILD_LIBRARY -I"$conf" -I"$src/include" -- "$work/obj-freetype" "${files[@]}"
  rm -f "$prefix/lib/libfreetype.a"
  emar rcs "$prefix/lib/libfreetype.a" "$work"/obj-freetype/*.o
  mkdir -p "$prefix/include/freetype2"
  cp -r "$src/include/ft2build.h" "$src/include/freetype" "$prefix/include/freetype2/"
  cp "$conf"/freetype/config/*.h "$prefix/include/freetype2/freetype/config/"
}

step_box2d() {
  local src; src=$(src_dir box2d)
  emcmake cmake -S "$src" -B "$work/build-box2d" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS="-pthread" -DCMAKE_CXX_FLAGS_RELEASE="$cflags" -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF
  cmake --build "$work/build-box2d" -j "$jobs"
  cmake --install "$work/build-box2d"
}

step_sqlite() {
  local src; src=$(src_dir sqlite3)
  # Debian ships the canonical tree, not the amalgamation: its makefile generates sqlite3.c with
  # host tools (a C compiler and tclsh), so configure for the host and make only that file.
  mkdir -p "$work/build-sqlite" && cd "$work/build-sqlite"
  "$src/configure" --disable-tcl --disable-readline
  make -j "$jobs" sqlite3.c
  # Serialized like the desktop library: connections cross threads. No write-ahead log: it needs
  # shared memory between connections, which the page's file system does not give; a rollback
  # journal does the same job there. No extensions loaded from files.
  emcc $cflags -DSQLITE_THREADSAFE=1 -DSQLITE_OMIT_WAL -DSQLITE_OMIT_LOAD_EXTENSION -c sqlite3.c -o sqlite3.o
  rm -f "$prefix/lib/libsqlite3.a"
  emar rcs "$prefix/lib/libsqlite3.a" sqlite3.o
  cp sqlite3.h "$src/src/sqlite3ext.h" "$prefix/include/"
}

step_sdl2_ttf() {
  local src; src=$(src_dir libsdl2-ttf)
  # One source file: compiled directly on the FreeType above, without harfbuzz.
  compile $cflags -DTTF_USE_HARFBUZZ=0 -I"$prefix/include/SDL2" -I"$prefix/include/freetype2" \
    -- "$work/obj-ttf" "$src/SDL_ttf.c"
  rm -f "$prefix/lib/libSDL2_ttf.a"
  emar rcs "$prefix/lib/libSDL2_ttf.a" "$work"/obj-ttf/*.o
  cp "$src/SDL_ttf.h" "$prefix/include/SDL2/"
}

step_nlohmann_json() {
  # Header only: the package's headers as they are.
  rm -rf "$prefix/include/nlohmann"
  cp -r /usr/include/nlohmann "$prefix/include/"
}

# Links one program against every library, so a missing symbol shows here rather than in the game.
step_link_check() {
  local dir="$work/link-check"
  mkdir -p "$dir" && cd "$dir"
  cat >check.cpp <<'EOF'
#include <SDL.h>
#include <SDL_ttf.h>
#include <box2d/box2d.h>
#include <sqlite3.h>
#include <nlohmann/json.hpp>
int main() {
    SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_TIMER);
    TTF_Init();
    TTF_Font* f = TTF_OpenFont("none.ttf", 12);
    if (f) { TTF_SetFontHinting(f, TTF_HINTING_LIGHT); TTF_CloseFont(f); }
    b2World world(b2Vec2(0.0f, -10.0f));
    world.Step(1.0f / 60.0f, 8, 3);
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_close(db);
    return nlohmann::json::parse("{\"a\":1}")["a"].get<int>() == 1 ? 0 : 1;
}
EOF
  em++ -O1 -pthread -std=c++20 -I"$prefix/include" -I"$prefix/include/SDL2" check.cpp -o check.js \
    -L"$prefix/lib" -lSDL2_ttf -lfreetype -lSDL2 -lbox2d -lsqlite3
}

step_fonts() {
  local out="$prefix/share/fonts" chars="$work/font-chars.txt"
  mkdir -p "$out" "$work"
  # Every character of the five languages' texts, all of printable ASCII, and what the game's code
  # draws itself (the altitude arrows and a few typographic marks).
  /usr/bin/python3 - "$repo"/assets/lang/*.json >"$chars" <<'EOF'
import json, sys
seen = set(chr(c) for c in range(0x20, 0x7F)) | set("↑↓…–—‘’“”«»·×€°")
def walk(v):
    if isinstance(v, str): seen.update(v)
    elif isinstance(v, dict): [walk(x) for x in v.values()]
    elif isinstance(v, list): [walk(x) for x in v]
for path in sys.argv[1:]:
    with open(path, encoding="utf-8") as f: walk(json.load(f))
sys.stdout.write("".join(sorted(c for c in seen if c.isprintable())))
EOF
  for f in "${fonts[@]}"; do
    [ -f "$font_dir/$f" ] || { echo "missing $font_dir/$f"; return 1; }
    # SDL_ttf here has no shaping, so the layout tables would be dead weight (the legacy kerning
    # table goes too, as on the desktop, whose text is unkerned); hinting stays.
    pyftsubset "$font_dir/$f" --text-file="$chars" --drop-tables+=GSUB,GPOS,GDEF,MATH,FFTM \
      --output-file="$out/$f.tmp"
    mv -f "$out/$f.tmp" "$out/$f"
    echo "$f: $(stat -c %s "$font_dir/$f") -> $(stat -c %s "$out/$f") bytes"
  done
  fonts_stamp >"$out/.stamp"
}

step_bare_sdl() {
  local out="$prefix/share/bare-sdl"
  mkdir -p "$out"
  # Its flags live beside it (bench/web/bare_sdl.flags), so a change re-makes only the page.
  # shellcheck disable=SC2046
  emcc $(cat "$repo/bench/web/bare_sdl.flags") "$repo/bench/web/bare_sdl.c" -I"$prefix/include/SDL2" \
    -L"$prefix/lib" -lSDL2 -o "$out/bare_sdl.js"
  cp "$repo/bench/web/bare_sdl.html" "$out/index.html"
  for f in bare_sdl.wasm bare_sdl.js bare_sdl.worker.js index.html; do
    echo "$f: $(stat -c %s "$out/$f") raw, $(gzip -9c "$out/$f" | wc -c) gzip"
  done
  bare_stamp >"$out/.stamp"
}

start=$SECONDS
if [ ! -f "$prefix/.libs-done" ]; then
  say "building the web libraries into $prefix (emscripten $em_version, $jobs jobs; logs in $logs)"
  run_step sources
  # SDL2's configure is minutes of one-core compile checks: the rest builds beside it.
  start_step sdl2
  side=$((jobs > 2 ? jobs - 1 : 1))
  run_step freetype "$side"
  run_step box2d "$side"
  run_step sqlite "$side"
  run_step nlohmann_json
  finish_step sdl2
  run_step sdl2_ttf
  run_step link_check
  touch "$prefix/.libs-done"
fi
[ "$(cat "$prefix/share/fonts/.stamp" 2>/dev/null)" = "$(fonts_stamp)" ] || run_step fonts
[ "$(cat "$prefix/share/bare-sdl/.stamp" 2>/dev/null)" = "$(bare_stamp)" ] || run_step bare_sdl
rm -rf "$work"
say "ready in $((SECONDS - start)) s"
echo "$prefix"
