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
