#!/usr/bin/env bash
# Configures (once) and builds the fuzzers into build-fuzz/ (or $RAV_FUZZ_BUILD_DIR).
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${RAV_FUZZ_BUILD_DIR:-$top/build-fuzz}"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$top/fuzz" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Fuzz
fi
cmake --build "$build" --parallel "$(nproc)"
