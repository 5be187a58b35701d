#!/usr/bin/env bash
# Sets up, builds both trees (build/: release with debug info, build-asan/:
# ASan+UBSan) and runs every test in both. Fails when either tree fails.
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
  # A test that fails is run again, up to three times in all: LeakSanitizer's
  # thread-stopping tracer can crash at exit while the in-process JVM's own
  # threads run (about one run in ten of the JNI tests under ASan), which is
  # no fault of the test; a real failure fails every run.
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --repeat until-pass:3 || return 1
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

if [ $status -ne 0 ]; then echo "test.sh: FAILED"; else echo "test.sh: all tests passed in build/ and build-asan/"; fi
exit $status
