#!/usr/bin/env bash
# Installs what is missing, builds Release and starts the game in a window.
# Without a display the game runs under Xvfb.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
"$ROOT/scripts/setup.sh"

BUILD="$ROOT/build/release"
GENERATOR=()
if command -v ninja >/dev/null; then GENERATOR=(-G Ninja); fi
cmake -S "$ROOT" -B "$BUILD" "${GENERATOR[@]}" -DCMAKE_BUILD_TYPE=Release -DQUORVIN_TESTS=OFF
cmake --build "$BUILD" --parallel "$(nproc)" --target Quorvin

# The game draws with GL ES 2.0 exactly, as on the device.
export MESA_GLES_VERSION_OVERRIDE=2.0
if [ -n "${DISPLAY:-}" ]; then
  exec "$BUILD/Quorvin" "$@"
fi
echo "play: no display; running under Xvfb"
exec xvfb-run -a -s "-screen 0 800x1000x24 -nolisten tcp" "$BUILD/Quorvin" "$@"
