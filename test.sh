#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$top/scripts/deps.sh"
"$top/scripts/build.sh"
cd "${RAV_BUILD_DIR:-$top/build}"
export QT_QPA_PLATFORM=offscreen
if [ "$(id -u)" = 0 ]; then
  # The browser engine of the report windows refuses its sandbox as root.
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi
ctest --output-on-failure --parallel "$(nproc)"
