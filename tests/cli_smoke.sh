#!/usr/bin/env bash
# The rav tool as a rating office runs it: version, help, the definitions.
set -euo pipefail
rav="$1"
"$rav" --version | grep -q "RAV Editor"
"$rav" --help | grep -q "fields"
"$rav" fields | grep -q "^YachtName"
"$rav" fields --json | python3 -c '
import json, sys
d = json.load(sys.stdin)
assert d["version"] == "2026.0", d["version"]
assert len(d["fields"]) == 323, len(d["fields"])
assert len(d["sails"]) == 7 and len(d["inventory"]) == 6
assert len(d["modern"]) == 3 and len(d["groups"]) == 20 and len(d["struts"]) == 8
'
# an unknown command is a usage error (exit 2), reported on stderr
set +e
"$rav" nosuchcommand >/dev/null 2>&1
code=$?
set -e
[ "$code" -eq 2 ] || { echo "unknown command exit code $code" >&2; exit 1; }
echo ok
