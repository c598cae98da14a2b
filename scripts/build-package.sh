#!/usr/bin/env bash
# build-package.sh BUILD_DIR: builds a release build in BUILD_DIR (configured on the first
# run, incremental afterwards) and the Debian package from it with CPack. The package's
# path is all it writes to standard output; the build's progress and errors go to standard
# error. ./package.sh and the package checks of the test suite both use it, so the checks
# test the package users get.
set -euo pipefail
build="$(realpath -m "${1:?usage: build-package.sh BUILD_DIR}")"
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# The compiler and linker hardening a Debian build of the package gets; the debug
# information the default flags ask for would only be stripped again.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
export DEB_CXXFLAGS_MAINT_STRIP=-g
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags="$(dpkg-buildflags --get LDFLAGS)"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DVANTRELL_BUILD_TESTS=OFF -DVANTRELL_BUILD_BENCHMARKS=OFF \
    -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$build" --parallel "$(nproc)" >&2

# A package left by an earlier run must not stand in for this one.
rm -f "$build"/vantrell-planner_*.deb
(cd "$build" && cpack -G DEB >&2)
packages=("$build"/vantrell-planner_*.deb)
if [ ${#packages[@]} -ne 1 ] || [ ! -f "${packages[0]}" ]; then
    echo "CPack made no single vantrell-planner package in $build." >&2
    exit 1
fi
echo "${packages[0]}"
