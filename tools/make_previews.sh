#!/bin/sh
# Builds every layout of the app package headless with the screen kit, on the
# phone and on the tablet, in English and German, and writes each as a PNG at
# point size into build/previews/ ("<device>-<layout>.png", German ones
# "<device>-de-<layout>.png"). The three the README shows (main menu, seat
# set-up, game board; phone, English) are copied to docs/previews/.
#
#   tools/make_previews.sh            # builds in build/preview (Release)
#   BUILD_DIR=build/test tools/make_previews.sh
#
# The drawing is the layout test's (tests/game/ScreenLayoutsTest.cpp), run with
# QUORVIN_PREVIEW_DIR set; the build needs what scripts/setup.sh installs.
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build/preview}"
out="$root/build/previews"

if [ ! -f "$build/CMakeCache.txt" ]; then
  generator=""
  if command -v ninja >/dev/null; then generator="-G Ninja"; fi
  # shellcheck disable=SC2086
  cmake -S "$root" -B "$build" $generator -DCMAKE_BUILD_TYPE=Release -DQUORVIN_TESTS=ON
fi
cmake --build "$build" --parallel 4 --target game_tests

rm -rf "$out"
export MESA_GLES_VERSION_OVERRIDE=2.0
export LSAN_OPTIONS="suppressions=$root/tests/support/lsan.supp:print_suppressions=0"
QUORVIN_PREVIEW_DIR="$out" "$build/tests/game_tests" --gtest_filter='*/ScreenLayoutsTest.*' --gtest_brief=1

mkdir -p "$root/docs/previews"
cp "$out/phone-2-Main.png" "$root/docs/previews/main-menu.png"
cp "$out/phone-3-GameSetting.png" "$root/docs/previews/seat-setup.png"
cp "$out/phone-4-Game.png" "$root/docs/previews/game-board.png"
echo "make_previews: $(ls "$out" | wc -l) previews in $out; README pictures in docs/previews/"
