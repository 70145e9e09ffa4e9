#!/usr/bin/env bash
# The file readers' tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer (they read files that come from outside): the
# workbook readers, the picture readers and the RTF reader of the notices.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${VAVE_SANITIZE_BUILD_DIR:-$ROOT/build-sanitize-workbook}
JOBS=$(nproc 2>/dev/null || echo 4)
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug "-DVAVE_ONLY=workbook;widgets;print;documents" -DVAVE_SANITIZE=ON >/dev/null
targets="$(cd "$ROOT/workbook/tests" && ls test_*.cpp | sed 's/\.cpp$//') test_picture_formats test_rtf_reader test_notice_rules"
# shellcheck disable=SC2086
cmake --build "$BUILD" -j "$JOBS" --target $targets
cd "$BUILD"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j "$JOBS" --timeout 300 -R '^test_(xls|picture|rtf_reader|notice_rules)'
