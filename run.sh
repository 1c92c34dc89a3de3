#!/usr/bin/env bash
# Installs what is missing, builds, and starts RAV Editor on the bundled example.
# Without a display it says so and prints the example's summary instead.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$top/scripts/deps.sh"
"$top/scripts/build.sh"
build="${RAV_BUILD_DIR:-$top/build}"
example="${1:-$top/examples/Aurora.dxt}"
"$build/rav" --version
# The measurement sheet, the sail list and the sail figures of the example,
# written where a browser can open them.
out="$build/run-output"
mkdir -p "$out"
name="$(basename "${example%.*}")"
"$build/rav" report "$example" --sheet -o "$out/$name-sheet.html"
"$build/rav" report "$example" --sail-list -o "$out/$name-sails.html"
"$build/rav" sails "$example" --svg "$out/$name-sails" >/dev/null || true
echo "Measurement sheet: $out/$name-sheet.html"
echo "Sail list:         $out/$name-sails.html"
echo "Sail figures:      $out/$name-sails/"
echo
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display (neither DISPLAY nor WAYLAND_DISPLAY is set): RAV Editor's window cannot be shown."
  echo "The example instead, as 'rav info' reads it:"
  echo
  "$build/rav" info "$example"
  exit 0
fi
if [ "$(id -u)" = 0 ]; then
  # The browser engine of the report windows refuses its sandbox as root.
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi
echo "Starting RAV Editor on $example"
exec "$build/raveditor" "$example"
