#!/usr/bin/env bash
# Installs what is missing, builds, and runs the program on the bundled example.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$top/scripts/deps.sh"
"$top/scripts/build.sh"
build="${RAV_BUILD_DIR:-$top/build}"
example="${1:-$top/examples/Aurora.dxt}"
"$build/rav" --version
"$build/rav" info "$example"
# Until the windows come: the measurement sheet, the sail list and the sail
# figures of the example, written where a browser can open them.
out="$build/run-output"
mkdir -p "$out"
name="$(basename "${example%.*}")"
"$build/rav" report "$example" --sheet -o "$out/$name-sheet.html"
"$build/rav" report "$example" --sail-list -o "$out/$name-sails.html"
"$build/rav" sails "$example" --svg "$out/$name-sails" >/dev/null || true
echo
echo "Measurement sheet: $out/$name-sheet.html"
echo "Sail list:         $out/$name-sails.html"
echo "Sail figures:      $out/$name-sails/"
