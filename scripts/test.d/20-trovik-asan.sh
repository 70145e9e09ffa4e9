#!/usr/bin/env bash
# The card-terminal library's tests once more, built with AddressSanitizer and
# UndefinedBehaviorSanitizer in a build folder of their own.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD=${VAVE_ASAN_BUILD_DIR:-$ROOT/build-asan}
JOBS=${VAVE_JOBS:-$(nproc 2>/dev/null || echo 4)}

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DVAVE_SANITIZE=ON -DVAVE_ONLY=trovik >/dev/null
# Only the library, its tests and the tools they drive.
targets=(trovik/all)
for tool in signpad-sim trv-pad-demo pad-fuzz van-sim van-fuzz trv-pos-demo; do
  [ -d "$ROOT/tools/$tool" ] && targets+=("tools/$tool/all")
done
cmake --build "$BUILD" -j "$JOBS" --target "${targets[@]}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cd "$BUILD"
ctest --output-on-failure -j "$JOBS" -L trovik --timeout 300
