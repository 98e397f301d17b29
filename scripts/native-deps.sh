#!/usr/bin/env bash
# Builds static Box2D and SQLite for the desktop program from Debian's source packages (the ones
# libbox2d2 and libsqlite3-0 are built from), into a prefix in the user's cache (outside the clone,
# shared by every build folder and clone), and prints that prefix on stdout. Linked in, Box2D is
# one library fewer for the loader to map and bind before main(); SQLite leaves out what the
# game's two stores never ask for, which Debian's general-purpose build carries (full-text search,
# R-trees, sessions, JSON, extensions loaded from files), so fewer pages of the program are mapped.
# The prefix's name carries the source versions, the compiler's version and a hash of this
# script, so a run with the prefix in place does nothing.
#   scripts/native-deps.sh            build what is missing, print the prefix
#   scripts/native-deps.sh --prefix   print the prefix it would use, build nothing
# A failure prints one line and exits non-zero; CMake then takes the shared library.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
self="$repo/scripts/native-deps.sh"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/splashdown"
sources_list=/etc/apt/sources.list.d/debian.sources
fail() { echo "native-deps: $*" >&2; exit 1; }
say() { echo "native-deps: $*" >&2; }
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi

source_version() {
  apt-cache showsrc --only-source "$1" 2>/dev/null | awk '/^Version:/ {print $2}' | sort -V | tail -n1
}

key_of() {
  local box2d sqlite cxx
  box2d=$(source_version box2d); sqlite=$(source_version sqlite3)
  [ -n "$box2d" ] && [ -n "$sqlite" ] || return 1
  cxx=$(c++ -dumpfullversion 2>/dev/null) || return 1
  echo "native-box2d-${box2d}_sqlite3-${sqlite}_gcc-${cxx}_$(sha256sum "$self" | cut -c1-12)" | tr '~:+' '___'
}

if [ "${1:-}" = "--prefix" ]; then
  key=$(key_of) || fail "no box2d or sqlite3 source package known to apt (no deb-src entry yet)"
  echo "$cache/$key"; exit 0
fi
[ $# -eq 0 ] || fail "unknown argument: $1"

if key=$(key_of 2>/dev/null) && [ -f "$cache/$key/.done" ]; then echo "$cache/$key"; exit 0; fi

mkdir -p "$cache"
# apt is shared machine-wide, and so is the lock the browser build's script takes for it.
exec 8>>/tmp/splashdown-web-deps-apt.lock
chmod 666 /tmp/splashdown-web-deps-apt.lock 2>/dev/null || true
flock 8
if [ -z "$(source_version box2d)" ] || [ -z "$(source_version sqlite3)" ]; then
  # A deb-src twin of each deb entry, unless one with the same URIs and suites is already there:
  # stanzas in debian.sources, or one-line entries in the older sources.list.
  if [ ! -f "$sources_list" ] && [ -f /etc/apt/sources.list ]; then
    twins=$(awk '$1 == "deb" {$1 = "deb-src"; want[$0] = 1; next} $1 == "deb-src" {$1 = $1; have[$0] = 1}
      END {for (l in want) if (!(l in have)) print l}' /etc/apt/sources.list)
    sources_list=/etc/apt/sources.list
  else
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
      }' "$sources_list" 2>/dev/null) || fail "cannot read $sources_list"
  fi
  if [ -n "$twins" ]; then
    say "adding deb-src entries to $sources_list"
    printf '\n%s\n' "$twins" | $sudo tee -a "$sources_list" >/dev/null || fail "cannot write $sources_list"
  fi
  $sudo apt-get -qq -o DPkg::Lock::Timeout=600 update >/dev/null || fail "apt-get update failed"
fi
key=$(key_of) || fail "apt knows no box2d or sqlite3 source package"
flock -u 8

prefix="$cache/$key"
exec 9>"$cache/native.lock"
flock 9
if [ -f "$prefix/.done" ]; then echo "$prefix"; exit 0; fi
work="$cache/work-$key"
rm -rf "$work" "$prefix"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
log="$work/build.log"
say "building Box2D and SQLite from Debian's sources into $prefix"
{
  cd "$work"
  apt-get source -q "box2d=$(source_version box2d)" "sqlite3=$(source_version sqlite3)"
  src=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'box2d-[0-9]*' | head -n1)
  # The flags Debian builds libbox2d2 with (-O2, no fast math), so the steps come out the same;
  # position-independent for the game's PIE, a section per function for the link's garbage collector.
  cmake -S "$src" -B "$work/build-box2d" -G Ninja -DCMAKE_BUILD_TYPE=None \
    -DCMAKE_CXX_FLAGS="-O2 -ffunction-sections -fdata-sections" -DCMAKE_POSITION_INDEPENDENT_CODE=ON \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib -DBUILD_SHARED_LIBS=OFF \
    -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF
  cmake --build "$work/build-box2d" -j "$(nproc)"
  cmake --install "$work/build-box2d"

  src=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'sqlite3-[0-9]*' | head -n1)
  # Debian's own settings where they change behaviour or the file (thread safety, secure delete,
  # URIs, LIKE on blobs, no lookaside, the limits); the omissions are features no store uses. They
  # must reach the parser's generator too, so the canonical tree is configured with them and
  # makes its own sqlite3.c (a C compiler and tclsh).
  sqlite_flags="-DSQLITE_THREADSAFE=1 -DSQLITE_SECURE_DELETE -DSQLITE_USE_URI=1 \
    -DSQLITE_LIKE_DOESNT_MATCH_BLOBS -DSQLITE_OMIT_LOOKASIDE=1 -DSQLITE_MAX_SCHEMA_RETRY=25 \
    -DSQLITE_MAX_VARIABLE_NUMBER=250000 -DSQLITE_ALLOW_ROWID_IN_VIEW -DSQLITE_DEFAULT_MEMSTATUS=0 \
    -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_OMIT_JSON -DSQLITE_OMIT_DEPRECATED -DSQLITE_OMIT_SHARED_CACHE \
    -DSQLITE_OMIT_PROGRESS_CALLBACK -DSQLITE_OMIT_COMPLETE -DSQLITE_OMIT_TCL_VARIABLE \
    -DSQLITE_OMIT_GET_TABLE -DSQLITE_OMIT_DECLTYPE -DSQLITE_OMIT_UTF16"
  mkdir -p "$work/build-sqlite" && cd "$work/build-sqlite"
  # shellcheck disable=SC2086
  CFLAGS="-O2 $sqlite_flags" "$src/configure" --disable-tcl --disable-readline --disable-load-extension --disable-math --disable-json
  make -j "$(nproc)" sqlite3.c
  # shellcheck disable=SC2086
  cc -O2 -fno-strict-aliasing -fPIC -ffunction-sections -fdata-sections $sqlite_flags -c sqlite3.c -o sqlite3.o
  ar rcs "$prefix/lib/libsqlite3.a" sqlite3.o
  cp sqlite3.h "$prefix/include/"
} >"$log" 2>&1 || { tail -n 20 "$log" >&2; fail "the build failed"; }
touch "$prefix/.done"
echo "$prefix"
