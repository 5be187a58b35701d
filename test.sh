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
  cmake -S . -B "$dir" -G Ninja "$@" || return 1
  cmake --build "$dir" -j "$jobs" || return 1
  # Every test runs once: a test that fails fails the run.
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" || return 1
}

build_and_test build -DCMAKE_BUILD_TYPE=RelWithDebInfo || status=1
build_and_test build-asan -DCMAKE_BUILD_TYPE=Debug -DMVR_SANITIZE=ON -DMVR_BUILD_BENCH=OFF || status=1

if [ $status -ne 0 ]; then echo "test.sh: FAILED"; else echo "test.sh: all tests passed in build/ and build-asan/"; fi
exit $status
