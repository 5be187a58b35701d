#!/usr/bin/env bash
# Sets up, builds the three trees (build/: release with debug info,
# build-asan/: ASan+UBSan, build-i686/: 32-bit x86 with the Android x86 ABI's
# flags) and runs every test in each. Fails when any tree fails.
set -uo pipefail
cd "$(dirname "$0")"
./setup.sh || exit 1

jobs=$(nproc)
status=0
build_and_test() {
  local dir=$1; shift
  # Warnings are errors in the project's own builds only.
  cmake -S . -B "$dir" -G Ninja -DMVR_WARNINGS_AS_ERRORS=ON "$@" || return 1
  cmake --build "$dir" -j "$jobs" || return 1
  # Every test runs once: a test that fails fails the run.
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" || return 1
}

build_and_test build -DCMAKE_BUILD_TYPE=RelWithDebInfo || status=1
# The sanitizer tree is built with clang (the Android NDK's compiler), so
# that both compilers build every change. A tree configured with another
# compiler is configured afresh: CMake itself would drop every option given
# here when it changes the compiler.
grep -qs '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++$' build-asan/CMakeCache.txt ||
  rm -rf build-asan/CMakeCache.txt build-asan/CMakeFiles
build_and_test build-asan -DCMAKE_BUILD_TYPE=Debug -DMVR_SANITIZE=ON -DMVR_BUILD_BENCH=OFF \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ || status=1

# build-i686/: the 32-bit x86 target with the Android x86 ABI's code generation
# (cmake/i686/toolchain.cmake, on the i386 sysroot setup.sh made); its library
# must export the same Java_ natives as build/'s. A tree configured on another
# sysroot is configured anew.
i686_sysroot=$(cmake/i686/sysroot.sh --path)
if [ -f build-i686/CMakeCache.txt ] && ! grep -qxF "MVR_I686_SYSROOT:PATH=$i686_sysroot" build-i686/CMakeCache.txt; then
  rm -f build-i686/CMakeCache.txt
fi
build_and_test build-i686 -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/i686/toolchain.cmake" -DMVR_I686_SYSROOT:PATH="$i686_sysroot" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMVR_BUILD_BENCH=OFF -DMVR_EXPORTS_REFERENCE="$PWD/build/libmalvorn.so" || status=1

if [ $status -ne 0 ]; then echo "test.sh: FAILED"; else echo "test.sh: all tests passed in build/, build-asan/ and build-i686/"; fi
exit $status
