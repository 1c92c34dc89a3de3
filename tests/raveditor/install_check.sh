#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what lands there: both
# programs, the desktop entry, the MIME type and the icons, accepted by
# desktop-file-validate and update-mime-database, and the MIME database then
# knows *.dxt as application/x-rav-data.
set -euo pipefail
build="$1"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
fail=0
for f in bin/raveditor bin/rav share/applications/raveditor.desktop share/mime/packages/raveditor.xml \
         share/icons/hicolor/scalable/apps/raveditor.svg share/icons/hicolor/48x48/apps/raveditor.png; do
  if [ ! -e "$prefix/$f" ]; then
    echo "missing after install: $f"
    fail=1
  fi
done
[ -x "$prefix/bin/raveditor" ] || { echo "bin/raveditor is not executable"; fail=1; }
desktop-file-validate "$prefix/share/applications/raveditor.desktop" || fail=1
grep -qx 'Exec=raveditor %f' "$prefix/share/applications/raveditor.desktop" || { echo "Exec line"; fail=1; }
grep -qx 'MimeType=application/x-rav-data;' "$prefix/share/applications/raveditor.desktop" || { echo "MimeType line"; fail=1; }
update-mime-database "$prefix/share/mime" 2>&1 | grep -v "not in the search path\|set by the XDG\|environment variables\|be able to find it\|directories currently searched\|^- \|^$" || true
if ! grep -q 'application/x-rav-data' "$prefix/share/mime/globs2" 2>/dev/null ||
   ! grep -q '\*\.dxt' "$prefix/share/mime/globs2"; then
  echo "update-mime-database did not register *.dxt as application/x-rav-data"
  fail=1
fi
if ! grep -q 'application/x-rav-data application/xml' "$prefix/share/mime/subclasses" 2>/dev/null; then
  echo "application/x-rav-data is not a sub-class of application/xml"
  fail=1
fi
"$prefix/bin/raveditor" --version | grep -q '^RAV Editor ' || { echo "installed raveditor --version"; fail=1; }
exit $fail
