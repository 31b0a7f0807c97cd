#!/usr/bin/env bash
# Installs the dependencies, builds everything twice and runs the tests:
#  1. a normal build, every test (display tests start their own Xvfb; they
#     run one at a time after the others);
#  2. a build with AddressSanitizer + UndefinedBehaviorSanitizer, only the
#     test programs, running the tests labelled "unit".
# Both phases run even when the first fails; the script fails when either does.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
bash scripts/install-deps.sh </dev/null
jobs=$(nproc)
export CTEST_OUTPUT_ON_FAILURE=1

status=0
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"
# Tests that drive a browser, a window or a tray under Xvfb run one at a time
# after the rest: two browsers at once on two cores starve each other's
# waits. A desktop test gets one more try, as its timing is the desktop's.
ui_labels='browser|desktop|e2e'
(cd build && ctest -j"$jobs" --timeout 600 -LE "$ui_labels" </dev/null) || status=1
(cd build && ctest --timeout 900 -L "$ui_labels" --repeat until-pass:2 </dev/null) || status=1

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DVANTREL_SANITIZE=ON
cmake --build build-asan -j"$jobs" --target all-tests
(cd build-asan &&
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1 \
  LSAN_OPTIONS=suppressions="$here/scripts/sanitizer/lsan.supp":print_suppressions=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest -j"$jobs" --timeout 900 -L unit </dev/null) || status=1
exit $status
