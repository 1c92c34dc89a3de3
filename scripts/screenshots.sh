#!/usr/bin/env bash
# Pictures of the desktop program for the documentation:
#   scripts/screenshots.sh OUTDIR [FILE [FILE2]]
# Starts tools/screenshots (rav_screenshots) under a virtual X server with
# FILE (default examples/Aurora.dxt) and saves PNGs into OUTDIR: the main
# window with the file open, the about box, the validation list, the
# measurement sheet and the sail list, and every page of the data editor:
#   editor-<page>.png         for FILE (editor-General.png, editor-Propeller.png, ...)
#   editor-<name>-<page>.png  for FILE2 (default examples/Albatross.dxt, the
#                             super yacht: editor-Albatross-SYRA.png, ...)
# <page> is the page's name without "ts" (General, SailsInv, IncTest,
# Propeller, Centerboard, Canting, RoAdmin, SYRA, Multihull); a file shows the
# pages its data calls for, and the rating office page (RoAdmin) as "Show
# additional data" adds it. Settings, data and the runtime folder are
# temporary, so the user's own are never touched.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [ $# -lt 1 ]; then
  echo "usage: $0 OUTDIR [FILE]" >&2
  exit 2
fi
out="$(mkdir -p "$1" && cd "$1" && pwd)"
file="$(realpath "${2:-$top/examples/Aurora.dxt}")"
file2="$(realpath "${3:-$top/examples/Albatross.dxt}")"
build="${RAV_BUILD_DIR:-$top/build}"
if [ ! -f "$build/build.ninja" ]; then
  "$top/scripts/build.sh"
fi
cmake --build "$build" --target rav_screenshots >/dev/null
if ! command -v xvfb-run >/dev/null; then
  echo "screenshots.sh: xvfb-run is missing (apt-get install xvfb)" >&2
  exit 2
fi
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/config" "$home/data" "$home/cache" "$home/runtime"
chmod 700 "$home/runtime"
env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
  XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
  XDG_RUNTIME_DIR="$home/runtime" QTWEBENGINE_DISABLE_SANDBOX=1 \
  xvfb-run -a -s "-screen 0 1280x860x24" "$build/rav_screenshots" "$out" "$file" "$file2"
