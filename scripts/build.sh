#!/usr/bin/env bash
# Configures (once) and builds the project into build/.
# RAV_WERROR=ON makes warnings in the project's own code errors (CI sets it).
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${RAV_BUILD_DIR:-$top/build}"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRAV_WERROR="${RAV_WERROR:-OFF}"
elif [ -n "${RAV_WERROR:-}" ]; then
  cmake -S "$top" -B "$build" -DRAV_WERROR="$RAV_WERROR" >/dev/null
fi
cmake --build "$build" --parallel "$(nproc)"
