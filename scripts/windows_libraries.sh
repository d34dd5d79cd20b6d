#!/usr/bin/env bash
# Builds the libraries of the Windows edition, once, from Debian's own
# source packages: SDL2, libpng and libsamplerate (and GoogleTest, from the
# machine's libgtest-dev, with "test"), static, for 64-bit Windows, into
# CACHE/prefix. The build is kept until a package's version, the compiler,
# this script or the toolchain file changes.
#   scripts/windows_libraries.sh CACHE [test]
# apt works on a state of its own below CACHE/apt: a deb-src twin of this
# machine's apt sources and its own package lists, so that the machine's
# apt configuration stays as it is.
set -euo pipefail
cache=$(realpath -m "$1")
with_tests=${2:-}
root=$(cd "$(dirname "$0")/.." && pwd)
toolchain=$root/cmake/mingw-w64.cmake
jobs=${JOBS:-$(nproc)}
packages=(libsdl2 libpng1.6 libsamplerate)
mingw=/usr/x86_64-w64-mingw32

apt_dir=$cache/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/sources"
apt_options=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt_dir/sources"
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
  -o APT::Sandbox::User=root)

# The machine's active binary entries, in both of apt's formats, as source
# entries.
write_sources() {
  rm -f "$apt_dir/sources"/*
  local f
  if [ -f /etc/apt/sources.list ]; then
    sed -n -E 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list \
      >"$apt_dir/sources/machine.list"
  fi
  for f in /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -n -E 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >"$apt_dir/sources/$(basename "$f")"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    sed -E 's/^Types:.*\bdeb\b.*/Types: deb-src/' "$f" >"$apt_dir/sources/$(basename "$f")"
  done
}

# The package lists are read again once a day; without the network, the
# lists of the last time do.
lists=$apt_dir/lists
if [ -z "$(find "$lists" -maxdepth 1 -name '*Sources*' -mmin -1440 2>/dev/null)" ]; then
  write_sources
  if ! apt-get "${apt_options[@]}" -qq update >"$apt_dir/update.log" 2>&1; then
    if [ -z "$(find "$lists" -maxdepth 1 -name '*Sources*')" ]; then
      echo "windows_libraries: apt could not read the source package lists:" >&2
      cat "$apt_dir/update.log" >&2
      exit 1
    fi
    echo "windows_libraries: the source package lists could not be read again; using the last ones" >&2
  fi
fi

uris=$(apt-get "${apt_options[@]}" source --print-uris "${packages[@]}" 2>/dev/null | grep "^'")
descriptions=$(awk '$2 ~ /\.dsc$/ {print $2}' <<<"$uris")
if [ "$(wc -l <<<"$descriptions")" -ne ${#packages[@]} ]; then
  echo "windows_libraries: apt knows no source package of ${packages[*]}; is there a deb-src-able entry in /etc/apt?" >&2
  exit 1
fi
tools=$(
  x86_64-w64-mingw32-gcc-posix -dumpfullversion
  sha256sum "$0" "$toolchain" | cut -d' ' -f1
)
key="$descriptions
$tools"
prefix=$cache/prefix
mkdir -p "$cache/work"
cd "$cache/work"

# One CMake project, configured for Windows, built and installed.
cross_build() {
  local name=$1 source=$2
  shift 2
  if ! { cmake -S "$source" -B "build-$name" -G "Unix Makefiles" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DMORLEX_WINDOWS_LIBRARIES="$prefix" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF -Wno-dev "$@" &&
    cmake --build "build-$name" -j "$jobs" && cmake --install "build-$name"; } \
    >"build-$name.log" 2>&1; then
    tail -40 "build-$name.log" >&2
    echo "windows_libraries: $name failed to build; the log: $cache/work/build-$name.log" >&2
    exit 1
  fi
}
source_of() { find . -maxdepth 1 -type d -name "$1-*" | head -1; }

# The game's libraries, then the tests' apart, so that a player's build
# needs no GoogleTest and the tests' build keeps the game's libraries.
if ! [ -f "$prefix/versions.txt" ] || [ "$(cat "$prefix/versions.txt")" != "$key" ]; then
  started=$(date +%s)
  echo "Building the Windows edition's libraries: $(tr '\n' ' ' <<<"$descriptions")"
  rm -rf "$prefix" ./*
  mkdir -p "$prefix"
  apt-get "${apt_options[@]}" -qq source "${packages[@]}" >source.log 2>&1 ||
    { cat source.log >&2; exit 1; }
  cross_build sdl2 "$(source_of libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
  cross_build png "$(source_of libpng1.6)" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DPNG_EXECUTABLES=OFF -DZLIB_LIBRARY=$mingw/lib/libz.a -DZLIB_INCLUDE_DIR=$mingw/include
  cross_build samplerate "$(source_of libsamplerate)" -DLIBSAMPLERATE_EXAMPLES=OFF \
    -DLIBSAMPLERATE_INSTALL=ON
  rm -rf ./*
  echo "$key" >"$prefix/versions.txt"
  echo "Built the Windows edition's libraries in $(($(date +%s) - started)) s"
fi

if [ -n "$with_tests" ]; then
  test_key="$(dpkg-query -W -f='${Version}' libgtest-dev)
$tools"
  if ! [ -f "$prefix/googletest.txt" ] || [ "$(cat "$prefix/googletest.txt")" != "$test_key" ]; then
    cross_build googletest /usr/src/googletest -DBUILD_GMOCK=ON
    rm -rf ./*
    echo "$test_key" >"$prefix/googletest.txt"
  fi
fi
