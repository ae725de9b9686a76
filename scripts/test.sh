#!/usr/bin/env bash
# Installs what is missing, builds Debug with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test. Exits non-zero on any failure.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
"$ROOT/scripts/setup.sh"

BUILD="${QUORVIN_TEST_BUILD:-$ROOT/build/test}"
GENERATOR=()
if command -v ninja >/dev/null; then GENERATOR=(-G Ninja); fi
cmake -S "$ROOT" -B "$BUILD" "${GENERATOR[@]}" -DCMAKE_BUILD_TYPE=Debug -DQUORVIN_SANITIZE=ON -DQUORVIN_TESTS=ON
cmake --build "$BUILD" --parallel "$(nproc)"

# GL ES 2.0 exactly, as on the device; sanitizer settings for Mesa and SDL.
export MESA_GLES_VERSION_OVERRIDE=2.0
export LSAN_OPTIONS="suppressions=$ROOT/tests/support/lsan.supp:print_suppressions=0"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd "$BUILD"
# Each test has its own time limit (tests/CMakeLists.txt says how it is set).
ctest --output-on-failure --parallel "$(nproc)" "$@"
