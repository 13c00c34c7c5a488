#!/usr/bin/env bash
# Builds the target's third-party libraries (libpng, libjpeg-turbo, libogg, libvorbis)
# from Debian's source packages into a prefix, once. Nothing of theirs is committed.
# Usage: scripts/deps.sh PREFIX
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
prefix=${1:?usage: deps.sh PREFIX}
mkdir -p "$prefix"
prefix=$(cd "$prefix" && pwd)
stamp="$prefix/.deps-done-v1"
[ -f "$stamp" ] && exit 0

src="$prefix/src"
mkdir -p "$src"
cd "$src"
toolchain="$root/cmake/mingw-i686.cmake"
jobs=${ML_JOBS:-$(nproc)}

fetch() { # package -> unpacked upstream source folder
  local pkg=$1 tarball
  tarball=$(ls ${pkg}_*.orig.tar.* 2>/dev/null | head -n1 || true)
  if [ -z "$tarball" ]; then
    apt-get source --download-only -q "$pkg" >"$src/$pkg.fetch.log" 2>&1 || {
      cat "$src/$pkg.fetch.log" >&2
      echo "deps: cannot fetch the source package $pkg (scripts/setup.sh adds the deb-src entries)" >&2
      exit 1
    }
    tarball=$(ls ${pkg}_*.orig.tar.* | head -n1)
  fi
  local dir="$src/$pkg-src"
  if [ ! -d "$dir" ]; then
    mkdir -p "$dir"
    tar -xf "$tarball" -C "$dir" --strip-components=1
  fi
  echo "$dir"
}

build() { # source-dir name cmake-args...
  local dir=$1 name=$2; shift 2
  cmake -S "$dir" -B "$src/build-$name" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_POLICY_DEFAULT_CMP0057=NEW -Wno-dev "$@" >"$src/$name.log" 2>&1 \
    && cmake --build "$src/build-$name" -j "$jobs" >>"$src/$name.log" 2>&1 \
    && cmake --install "$src/build-$name" >>"$src/$name.log" 2>&1 \
    || { cat "$src/$name.log" >&2; echo "deps: $name failed" >&2; exit 1; }
}

zinc=/usr/i686-w64-mingw32/include
zlib=/usr/i686-w64-mingw32/lib/libz.a

png_src=$(fetch libpng1.6)
jpeg_src=$(fetch libjpeg-turbo)
ogg_src=$(fetch libogg)
vorbis_src=$(fetch libvorbis)
build "$png_src" png -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DZLIB_LIBRARY="$zlib" -DZLIB_INCLUDE_DIR="$zinc"
build "$jpeg_src" jpeg -DWITH_SIMD=0 -DENABLE_SHARED=0 -DENABLE_STATIC=1 -DWITH_TURBOJPEG=0
build "$ogg_src" ogg -DINSTALL_DOCS=OFF
build "$vorbis_src" vorbis -DOGG_ROOT="$prefix" -DOGG_INCLUDE_DIR="$prefix/include" -DOGG_LIBRARY="$prefix/lib/libogg.a"

# libjpeg-turbo installs libjpeg.a; libpng names its archive after the version.
[ -f "$prefix/lib/libpng16.a" ] || cp "$(ls "$prefix"/lib/libpng16*.a | head -n1)" "$prefix/lib/libpng16.a"
touch "$stamp"
echo "deps: built into $prefix"
