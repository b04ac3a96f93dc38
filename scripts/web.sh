#!/usr/bin/env bash
# The game in a browser.
#   bash scripts/web.sh build         builds build-web/dist/ (index.html and what it loads)
#   bash scripts/web.sh build-asan    the same with the game's module under AddressSanitizer, in build-web-asan/dist
#   bash scripts/web.sh serve [PORT]  serves it on 127.0.0.1 (default 8080) with the headers it needs
# LOOPROOM_WEB_PROFILE=1 keeps the functions' names in the module, for profiles of the page.
# The C/C++ libraries are compiled for WebAssembly from Debian's source packages of the versions the
# native build uses, once, into a cache outside the clone (LOOPROOM_WEB_CACHE, default
# ${XDG_CACHE_HOME:-~/.cache}/looproom-web), so later builds and fresh clones reuse them.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
CACHE="${LOOPROOM_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/looproom-web}"
JOBS="${LOOPROOM_WEB_JOBS:-6}"
# emcc's JavaScript optimiser needs Debian's acorn and friends; the machine's node may not be Debian's.
export NODE_PATH=/usr/share/nodejs
# Debian freezes emscripten's cache of system libraries; ours lives beside the libraries.
export EM_CACHE="$CACHE/emcache" EM_FROZEN_CACHE=""

# CMake's type-size checks read the built test program, which emcc writes as JavaScript with the
# data in a separate .wasm, so they find nothing: the sizes of wasm32 are given instead.
SIZE_CHECKS=""
for kv in INT16_SIZE=2 UINT16_SIZE=2 U_INT16_SIZE=2 INT32_SIZE=4 UINT32_SIZE=4 U_INT32_SIZE=4 INT64_SIZE=8 \
    SHORT_SIZE=2 INT_SIZE=4 LONG_SIZE=4 LONG_LONG_SIZE=8 SIZEOF_INT64_T=8 SIZEOF_LONG=4 SIZEOF_LONG_LONG=8 \
    SIZEOF_SSIZE_T=4 SIZEOF_WCHAR_T=4 SIZEOF_OFF_T=8 SIZEOF_INT=4 SIZEOF_SHORT=2 SIZEOF_VOIDP=4 SIZEOF_SIZE_T=4; do
  SIZE_CHECKS+=" -DHAVE_${kv%%=*}=TRUE -D$kv"
done
# name | Debian source package | version (the native build's) | build options
# SDL for Emscripten leaves threads and atomics out unless asked: its locks (the pixel-format list
# every surface shares, the error text) would then be no-ops, yet the game decodes images on
# worker threads.
LIBS=(
  "sdl2|libsdl2|2.26.5+dfsg-1|-DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=ON -DSDL_PTHREADS=ON -DSDL_ATOMIC=ON"
  "freetype|freetype|2.12.1+dfsg-5+deb12u4|-DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON"
  "sdl2-ttf|libsdl2-ttf|2.20.1+dfsg-2|-DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF"
  "sdl2-image|libsdl2-image|2.6.3+dfsg-1|-DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_JPG=OFF"
  "sqlite3|sqlite3|3.40.1-2+deb12u2|"
  "box2d|box2d|2.4.1-3|-DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF"
  "ogg|libogg|1.3.5-3|-DINSTALL_DOCS=OFF $SIZE_CHECKS"
  "vorbis|libvorbis|1.3.7-1|$SIZE_CHECKS"
  "flac|flac|1.4.2+ds-2|$SIZE_CHECKS -DBUILD_CXXLIBS=OFF -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DBUILD_DOCS=OFF -DINSTALL_MANPAGES=OFF -DWITH_OGG=ON -DWITH_STACK_PROTECTOR=OFF"
  "opus|opus|1.3.1-3|$SIZE_CHECKS -DOPUS_BUILD_PROGRAMS=OFF -DOPUS_BUILD_TESTING=OFF -DOPUS_STACK_PROTECTOR=OFF"
  "sndfile|libsndfile|1.2.0-1+deb12u1|$SIZE_CHECKS -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DENABLE_CPACK=OFF -DENABLE_EXTERNAL_LIBS=ON -DENABLE_MPEG=OFF"
  "fmt|fmtlib|9.1.0+ds1-2|-DFMT_TEST=OFF -DFMT_DOC=OFF"
  "spdlog|spdlog|1:1.10.0+ds-0.4|-DSPDLOG_FMT_EXTERNAL=ON -DSPDLOG_BUILD_EXAMPLE=OFF -DSPDLOG_BUILD_TESTS=OFF"
  "json|nlohmann-json3|3.11.2-2|-DJSON_BuildTests=OFF"
)

# Threads in the page (worker threads of the game) need every object built with -pthread.
WASM_FLAGS="-pthread -O2"

log() { echo "web: $*" >&2; }

ensure_tools() {
  local need=()
  command -v emcc >/dev/null || need+=(emscripten)
  command -v dpkg-source >/dev/null || need+=(dpkg-dev)
  command -v tclsh >/dev/null || need+=(tcl)  # sqlite's amalgamation is generated with tclsh
  command -v xz >/dev/null || need+=(xz-utils)
  if [ ${#need[@]} -gt 0 ]; then
    local sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo"
    log "installing ${need[*]}"
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${need[@]}" ||
      { $sudo apt-get update && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${need[@]}"; }
  fi
}

# Debian's source packages through a private list: the machine's apt configuration stays untouched.
APT_DIR="$CACHE/apt"
apt_private() {
  apt-get -o Dir::Etc::SourceList="$APT_DIR/sources.list" -o Dir::Etc::SourceParts=/nonexistent \
    -o Dir::State::Lists="$APT_DIR/lists" -o Debug::NoLocking=1 "$@"
}
fetch_source() {  # package version -> prints the unpacked source folder
  local pkg=$1 ver=$2 upstream dir
  upstream=${ver#*:}; upstream=${upstream%-*}
  dir="$CACHE/src/$pkg-$upstream"
  if [ ! -f "$dir/.unpacked" ]; then
    mkdir -p "$APT_DIR/lists/partial" "$CACHE/src/dl"
    if [ ! -f "$APT_DIR/sources.list" ]; then
      printf '%s\n' "deb-src http://deb.debian.org/debian bookworm main" \
        "deb-src http://deb.debian.org/debian bookworm-updates main" \
        "deb-src http://deb.debian.org/debian-security bookworm-security main" > "$APT_DIR/sources.list"
    fi
    if ! ls "$CACHE/src/dl/${pkg}_${ver#*:}.dsc" >/dev/null 2>&1; then
      [ -n "$(ls -A "$APT_DIR/lists" | grep -v partial)" ] || apt_private update >&2
      (cd "$CACHE/src/dl" && apt_private source --download-only "$pkg=$ver" >&2) ||
        { apt_private update >&2 && (cd "$CACHE/src/dl" && apt_private source --download-only "$pkg=$ver" >&2); }
    fi
    rm -rf "$dir"
    dpkg-source --no-check -x "$CACHE/src/dl/${pkg}_${ver#*:}.dsc" "$dir" >&2
    touch "$dir/.unpacked"
  fi
  echo "$dir"
}

# One folder a library, version and recipe: a changed option builds it afresh.
prefix_of() {
  local name=$1 ver=$2 opts=$3
  echo "$CACHE/lib/$name-${ver//:/_}-$(echo "$opts $WASM_FLAGS" | md5sum | cut -c1-8)"
}

all_prefixes() {
  local out="" entry name pkg ver opts
  for entry in "${LIBS[@]}"; do
    IFS='|' read -r name pkg ver opts <<<"$entry"
    out+="$(prefix_of "$name" "$ver" "$opts");"
  done
  echo "${out%;}"
}

# sqlite ships its full tree: the amalgamation is made natively, then compiled for the browser.
build_sqlite3() {
  local src=$1 prefix=$2 b=$3
  (cd "$b" && "$src/configure" --disable-tcl >/dev/null && make sqlite3.c >/dev/null)
  emcc $WASM_FLAGS -DSQLITE_THREADSAFE=1 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_ENABLE_COLUMN_METADATA \
    -c "$b/sqlite3.c" -o "$b/sqlite3.o"
  mkdir -p "$prefix/lib" "$prefix/include"
  emar rcs "$prefix/lib/libsqlite3.a" "$b/sqlite3.o"
  cp "$b/sqlite3.h" "$b/sqlite3ext.h" "$prefix/include/"
}

build_libs() {
  local entry name pkg ver opts src prefix b
  for entry in "${LIBS[@]}"; do
    IFS='|' read -r name pkg ver opts <<<"$entry"
    prefix=$(prefix_of "$name" "$ver" "$opts")
    [ -f "$prefix/.built" ] && continue
    src=$(fetch_source "$pkg" "$ver")
    if [ "$name" = opus ] && [ ! -f "$src/opus_buildtype.cmake" ]; then
      # opus 1.3.1's release tarball lacks a file its CMakeLists includes; it only picks the
      # default build type, which is given here anyway.
      echo "# stands in for the file the release tarball lacks" > "$src/opus_buildtype.cmake"
    fi
    b="$CACHE/work/$name"
    rm -rf "$b" "$prefix"; mkdir -p "$b"
    log "building $name $ver for WebAssembly"
    if [ "$name" = sqlite3 ]; then
      build_sqlite3 "$src" "$prefix" "$b"
    else
      # shellcheck disable=SC2086
      CFLAGS="$WASM_FLAGS" CXXFLAGS="$WASM_FLAGS" emcmake cmake -S "$src" -B "$b" -G Ninja \
        -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DCMAKE_PREFIX_PATH="$(all_prefixes)" -DCMAKE_FIND_ROOT_PATH="$(all_prefixes)" \
        -DCMAKE_POSITION_INDEPENDENT_CODE=OFF $opts >"$b/configure.log" 2>&1 ||
        { tail -40 "$b/configure.log"; log "$name: configure failed"; exit 1; }
      cmake --build "$b" -j"$JOBS" >"$b/build.log" 2>&1 || { tail -40 "$b/build.log"; log "$name: build failed"; exit 1; }
      cmake --install "$b" >/dev/null
    fi
    touch "$prefix/.built"
    rm -rf "$b"
  done
}

# The art and music are made natively (librsvg and FluidSynth stay native), then the game is
# compiled for the browser against the libraries above and packed with them into build-web/dist.
build_web() {
  ensure_tools
  build_libs
  log "making the baked art and the music natively (./build)"
  bash "$ROOT/scripts/setup.sh"
  cmake -S "$ROOT" -B "$ROOT/build" -G Ninja >/dev/null
  cmake --build "$ROOT/build" --target content baked_art artbake locale_fonts
  log "compiling the game for the browser (./build-web)"
  # Packages are looked up afresh (-U): a library whose recipe changed lives in a new folder.
  emcmake cmake -S "$ROOT" -B "$ROOT/build-web" -G Ninja -DCMAKE_BUILD_TYPE=Release -U '*_DIR' \
    -DLOOPROOM_WEB_PROFILING="$([ "${LOOPROOM_WEB_PROFILE:-0}" = 1 ] && echo ON || echo OFF)" \
    -DCMAKE_PREFIX_PATH="$(all_prefixes)" -DCMAKE_FIND_ROOT_PATH="$(all_prefixes)" \
    -DLOOPROOM_NATIVE_GENERATED_DIR="$ROOT/build/generated" >"$CACHE/configure-web.log" 2>&1 ||
    { tail -30 "$CACHE/configure-web.log"; log "configure failed"; exit 1; }
  cmake --build "$ROOT/build-web" -j"$JOBS"
  local dist="$ROOT/build-web/dist" side set
  # The art in two packages: the page loads the one for its screen (BAKED_ART.md), and the game
  # draws whatever bucket it asks for from the nearest one there.
  for set in small:-2 large:0; do
    "$ROOT/build/tools/artbake" --resources "$ROOT/resources" --out "$ROOT/build-web/art-${set%%:*}" \
      --buckets "${set#*:}" --list "$ROOT/tools/artbake/buckets.txt" --atlases "$ROOT/tools/artbake/atlases.txt" \
      --jobs "$JOBS" >/dev/null
  done
  # Each level's sound and art in packs fetched when wanted; their baked images stay out of the
  # art packages.
  local in_packs; in_packs=$(python3 "$ROOT/scripts/web_packs.py" "$ROOT/resources" "$ROOT/build/generated" "$dist" \
    small="$ROOT/build-web/art-small" large="$ROOT/build-web/art-large")
  local excludes=(--exclude '*.part') name
  for name in $in_packs; do excludes+=(--exclude "*/$name"); done
  # Packed from inside dist, so the package names no folder of this machine; web_offline.py names
  # each by its content.
  for set in small large; do
    (cd "$dist" && python3 /usr/share/emscripten/tools/file_packager.py "art-$set.data" \
      --preload "$ROOT/build-web/art-$set@/generated/BakedArt" "${excludes[@]}" \
      --js-output="art-$set.js" >/dev/null)
  done
  for side in 192 512; do
    "$ROOT/build/tools/artbake" --image "$ROOT/web/icon.svg" "$side" "$dist/icon-$side.png"
  done
  # Full bleed, the drawing inside the middle 80 %: launchers cut it to their own shape.
  "$ROOT/build/tools/artbake" --image "$ROOT/web/icon-maskable.svg" 512 "$dist/icon-maskable.png"
  rm -f "$dist/icon-maskable.svg" "$dist/build.json"
  # The art named by its content, and the offline copy's file list (the build.json it writes is
  # counted by what it lists).
  python3 "$ROOT/scripts/web_offline.py" "$dist" >/dev/null
  # Compressed copies for servers (and scripts/web_serve.py) that send them to browsers asking.
  find "$dist" -maxdepth 1 -type f ! -name '*.gz' ! -name '*.png' -print0 |
    while IFS= read -r -d '' f; do gzip -9 -k -f "$f"; done
  # Again, now that build.json's own compressed size is known, and the worker's list with it.
  python3 "$ROOT/scripts/web_offline.py" "$dist" >/dev/null
  gzip -9 -k -f "$dist/sw.js" "$dist/build.json"
  # The browser test's driver (Playwright without a browser of its own: it drives Debian's Chromium).
  if [ ! -f "$ROOT/tests/web/node_modules/playwright-core/package.json" ]; then
    (cd "$ROOT/tests/web" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund)
  fi
  log "done: $dist ($(du -sh --exclude='*.gz' "$dist" | cut -f1), compressed $(du -ch "$dist"/*.gz "$dist"/*.png | tail -1 | cut -f1))"
}

# The same page with the game's module built under AddressSanitizer, in build-web-asan/dist: the
# browser tests run against it as against build-web/dist (LOOPROOM_WEB_DIST).
build_web_asan() {
  build_web
  log "compiling the game for the browser with AddressSanitizer (./build-web-asan)"
  emcmake cmake -S "$ROOT" -B "$ROOT/build-web-asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLOOPROOM_SANITIZE=ON -U '*_DIR' \
    -DCMAKE_PREFIX_PATH="$(all_prefixes)" -DCMAKE_FIND_ROOT_PATH="$(all_prefixes)" \
    -DLOOPROOM_NATIVE_GENERATED_DIR="$ROOT/build/generated" >"$CACHE/configure-web-asan.log" 2>&1 ||
    { tail -30 "$CACHE/configure-web-asan.log"; log "configure failed"; exit 1; }
  cmake --build "$ROOT/build-web-asan" -j"$JOBS"
  # Everything but the module is the normal page's.
  local dist="$ROOT/build-web-asan/dist" f
  for f in "$ROOT"/build-web/dist/*; do
    case "$(basename "$f")" in looproom.js*|looproom.wasm*|looproom.worker.js*) ;; *) cp -r "$f" "$dist/" ;; esac
  done
  find "$dist" -maxdepth 1 -name 'looproom.*' ! -name '*.gz' -print0 |
    while IFS= read -r -d '' f; do gzip -9 -k -f "$f"; done
  log "done: $dist"
}

case "${1:-}" in
  build) build_web ;;
  build-asan) build_web_asan ;;
  serve) exec python3 "$ROOT/scripts/web_serve.py" "$ROOT/build-web/dist" "${2:-8080}" ;;
  libs) ensure_tools; build_libs ;;
  *) echo "usage: bash scripts/web.sh build | build-asan | serve [PORT]" >&2; exit 2 ;;
esac
