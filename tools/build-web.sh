#!/usr/bin/env bash
# Builds the game for the browser (WebAssembly) into build-web/site/.
#   tools/build-web.sh            install what is missing, build the libraries once, the game
#   tools/build-web.sh --libs     only the libraries (into the cache build-web/prefix/)
#   tools/build-web.sh --clean    forget the library cache and build everything anew
# Everything comes from Debian: its emscripten package compiles, and SDL2, SDL2_image,
# SDL2_ttf, SDL2_mixer, FreeType, HarfBuzz, Jansson, pixman and libdeflate are built from Debian's
# source packages (fetched with apt-get through a private apt configuration under
# build-web/apt/, so the machine's own apt set-up is untouched). Each step says how long
# it took.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

only_libs=false
case "${1:-}" in
  -h|--help)
    sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'
    exit 0 ;;
  --libs) only_libs=true ;;
  --clean) rm -rf build-web/prefix build-web/src build-web/apt ;;
  "") ;;
  *)
    echo "build-web.sh: unknown option $1 (try --help)" >&2
    exit 2 ;;
esac

out=$root/build-web
prefix=$out/prefix
src=$out/src
jobs=$(nproc)
mkdir -p "$out"

step_start=0
step() {
  step_start=$SECONDS
  echo "build-web: $1"
}
step_done() {
  echo "build-web: $1 took $((SECONDS - step_start)) s"
}

# ---- Debian packages ----
tools/install-deps.sh --web

# Debian's emcc looks for its JavaScript helpers (acorn) among Debian's node modules;
# without them every build at -O1 and above fails, autotools' "compiler works" tests too.
export NODE_PATH=/usr/share/nodejs
# Debian's emscripten comes with its system libraries built (a frozen cache in /usr).
lib_cflags="-O2"

# ---- the libraries from Debian's sources ----
apt_opts=(-o "Dir::Etc::SourceList=$out/apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
          -o "Dir::State::Lists=$out/apt/lists" -o "Dir::Cache=$out/apt/cache"
          -o APT::Sandbox::User=root)

fetch_sources() {
  if [ ! -f "$out/apt/lists/.updated" ]; then
    mkdir -p "$out/apt/lists/partial" "$out/apt/cache/archives/partial"
    # The same release as the machine's own packages, source entries only.
    . /etc/os-release
    echo "deb-src http://deb.debian.org/debian ${VERSION_CODENAME:-bookworm} main" \
      > "$out/apt/sources.list"
    apt-get "${apt_opts[@]}" -q update
    touch "$out/apt/lists/.updated"
  fi
}

# Unpacks Debian's source package $1 into $src/$1 (Debian's patches applied).
unpack() {
  local package=$1 dir=$src/$1
  [ -f "$dir/.unpacked" ] && return 0
  rm -rf "$dir" "$src/dl-$package"
  mkdir -p "$src/dl-$package"
  (cd "$src/dl-$package" && apt-get "${apt_opts[@]}" -q source --download-only "$package") || true
  local dsc
  dsc=$(ls "$src/dl-$package"/*.dsc)
  if ! dpkg-source -x "$dsc" "$dir" > "$src/dl-$package/unpack.log" 2>&1; then
    # A package whose Debian part cannot be had (seen: pixman's .diff.gz) is unpacked from
    # its upstream tarball alone, once it matches the checksum the .dsc gives.
    local orig sum
    orig=$(ls "$src/dl-$package"/*.orig.tar.* | head -1)
    sum=$(awk -v f="$(basename "$orig")" '/^Checksums-Sha256:/{s=1;next} /^[^ ]/{s=0} s && $3==f {print $1}' "$dsc")
    echo "$sum  $orig" | sha256sum -c --quiet
    rm -rf "$dir"
    mkdir -p "$dir"
    tar -xf "$orig" -C "$dir" --strip-components=1
  fi
  touch "$dir/.unpacked"
}

emcmake_build() {
  local name=$1 dir=$2
  shift 2
  emcmake cmake -S "$dir" -B "$dir/_web" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DSDL2_DIR="$prefix/lib/cmake/SDL2" \
    -DCMAKE_C_FLAGS="$lib_cflags" "$@" > "$dir/_web.configure.log" 2>&1 ||
    { tail -40 "$dir/_web.configure.log"; echo "build-web: configuring $name failed" >&2; exit 1; }
  cmake --build "$dir/_web" -j "$jobs" > "$dir/_web.build.log" 2>&1 ||
    { tail -40 "$dir/_web.build.log"; echo "build-web: building $name failed" >&2; exit 1; }
  cmake --install "$dir/_web" > /dev/null
}

build_lib() {
  local package=$1 stamp=$prefix/.built-$1
  [ -f "$stamp" ] && return 0
  local t=$SECONDS
  unpack "$package"
  local dir=$src/$package
  case "$package" in
    libsdl2)
      # Threads off: the game's one frame loop runs on the page's main thread.
      emcmake_build SDL2 "$dir" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
        -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF ;;
    libsdl2-image)
      # PNG only (stb_image reads, miniz writes): the game loads and saves nothing else.
      emcmake_build SDL2_image "$dir" -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
        -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON \
        -DSDL2IMAGE_PNG_SAVE=ON -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF \
        -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF \
        -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF \
        -DSDL2IMAGE_XV=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_AVIF=OFF \
        -DSDL2IMAGE_JXL=OFF ;;
    freetype)
      emcmake_build FreeType "$dir" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
        -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON ;;
    harfbuzz)
      # SDL2_ttf shapes its text with it, as Debian's own build does: without it the
      # glyphs' places differ from the desktop program's by a pixel here and there.
      emcmake_build HarfBuzz "$dir" -DHB_HAVE_FREETYPE=ON -DHB_BUILD_SUBSET=OFF \
        -DHB_BUILD_UTILS=OFF -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF -DHB_HAVE_GOBJECT=OFF ;;
    libsdl2-ttf)
      emcmake_build SDL2_ttf "$dir" -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF \
        -DSDL2TTF_HARFBUZZ=ON ;;
    libsdl2-mixer)
      # WAV and MP3 (dr_mp3, in the source), Ogg through stb_vorbis; nothing to load.
      emcmake_build SDL2_mixer "$dir" -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
        -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF \
        -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=STB \
        -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF ;;
    jansson)
      emcmake_build Jansson "$dir" -DJANSSON_BUILD_DOCS=OFF -DJANSSON_EXAMPLES=OFF \
        -DJANSSON_WITHOUT_TESTS=ON ;;
    pixman)
      # No SIMD of any kind: wasm has none of pixman's assembly paths.
      (cd "$dir" && emconfigure ./configure --host=wasm32-unknown-emscripten --prefix="$prefix" \
         --disable-shared --enable-static --disable-openmp --disable-loongson-mmi \
         --disable-mmx --disable-sse2 --disable-ssse3 --disable-vmx --disable-arm-simd \
         --disable-neon --disable-arm-iwmmxt --disable-mips-dspr2 --disable-gcc-inline-asm \
         --disable-timers --disable-gtk --disable-libpng CFLAGS="$lib_cflags" \
         > _web.configure.log 2>&1 &&
       emmake make -C pixman -j "$jobs" > _web.build.log 2>&1 &&
       emmake make -C pixman install > /dev/null 2>&1 &&
       make install-pkgconfigDATA > /dev/null 2>&1) ||
        { tail -40 "$dir/_web.configure.log" "$dir/_web.build.log" 2>/dev/null
          echo "build-web: building pixman failed" >&2; exit 1; } ;;
    libdeflate)
      # Its own Makefile; the library only, no programs.
      (cd "$dir" && emmake make -j "$jobs" CC=emcc AR=emar CFLAGS="$lib_cflags" \
         libdeflate.a > _web.build.log 2>&1 &&
       install -D -m 644 libdeflate.a "$prefix/lib/libdeflate.a" &&
       install -D -m 644 libdeflate.h "$prefix/include/libdeflate.h") ||
        { tail -40 "$dir/_web.build.log"; echo "build-web: building libdeflate failed" >&2; exit 1; } ;;
  esac
  touch "$stamp"
  echo "build-web:   $package: $((SECONDS - t)) s"
}

# Built in groups that run side by side (SDL2's configure alone takes minutes); within a
# group in order, each after what it needs.
groups=("libsdl2 libsdl2-image libsdl2-mixer" "freetype harfbuzz" "jansson" "pixman" "libdeflate")
last=libsdl2-ttf  # needs SDL2 and HarfBuzz
libs=($last)
for g in "${groups[@]}"; do libs+=($g); done
missing=false
for l in "${libs[@]}"; do [ -f "$prefix/.built-$l" ] || missing=true; done
if $missing; then
  step "libraries from Debian's sources into $prefix"
  fetch_sources
  mkdir -p "$prefix" "$src"
  # The sources first, one download at a time (apt-get locks its cache).
  for l in "${libs[@]}"; do [ -f "$prefix/.built-$l" ] || unpack "$l" > "$src/fetch-$l.log" 2>&1 ||
    { cat "$src/fetch-$l.log"; exit 1; }; done
  pids=()
  for g in "${groups[@]}"; do
    ( for l in $g; do build_lib "$l"; done ) &
    pids+=($!)
  done
  failed=false
  for p in "${pids[@]}"; do wait "$p" || failed=true; done
  $failed && { echo "build-web: a library failed to build (its log is named above)" >&2; exit 1; }
  build_lib "$last"
  step_done "the libraries"
else
  echo "build-web: the libraries are built already ($prefix)"
fi
$only_libs && exit 0

# ---- the game ----
step "the game and its asset pack"
# The asset pack is made by the native build's generator, on this machine.
tools/install-deps.sh
cmake -S . -B build -G Ninja > /dev/null
cmake --build build --target assets > /dev/null
emcmake cmake -S . -B "$out/game" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVOYAGE_WEB_PREFIX="$prefix" -DVOYAGE_ASSET_PACK="$root/build/asset_pack" \
  -DVOYAGE_SITE_DIR="$out/site" > "$out/game.configure.log" 2>&1 ||
  { tail -40 "$out/game.configure.log"; exit 1; }
cmake --build "$out/game" -j "$jobs" --target voyage_site
step_done "the game"
echo "build-web: the site is in $out/site ($(du -sh "$out/site" | cut -f1))"
