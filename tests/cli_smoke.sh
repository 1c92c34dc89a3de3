#!/usr/bin/env bash
# The rav tool as a rating office runs it: version, help, the definitions.
set -euo pipefail
rav="$1"
version=$("$rav" --version)
grep -q "RAV Editor" <<<"$version"
help=$("$rav" --help)
grep -q "fields" <<<"$help"
list=$("$rav" fields)
grep -q "^YachtName" <<<"$list"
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

# a definitions file next to the executable replaces the embedded one; a bad one stops with its message
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp "$rav" "$tmp/rav"
cat > "$tmp/DatFields1.xml" <<'XML'
<DATFIELDDEFS version="2030.0"><METADATA><FIELDS>
  <FIELD fieldname="Alpha" fieldtype="string" width="4"/>
</FIELDS></METADATA></DATFIELDDEFS>
XML
"$tmp/rav" fields --json | python3 -c '
import json, sys
d = json.load(sys.stdin)
assert d["version"] == "2030.0" and [f["fieldname"] for f in d["fields"]] == ["Alpha"], d
'
cat > "$tmp/DatFields1.xml" <<'XML'
<DATFIELDDEFS version="2026.0"><METADATA><FIELDS>
  <FIELD fieldname="MeasDate" fieldtype="date" initialvalue="20260230"/>
</FIELDS></METADATA></DATFIELDDEFS>
XML
set +e
err=$("$tmp/rav" fields 2>&1 >/dev/null)
code=$?
set -e
[ "$code" -eq 2 ] || { echo "bad definitions exit code $code" >&2; exit 1; }
grep -q 'Field "MeasDate", attribute "initialvalue": Invalid value "20260230"' <<<"$err" || { echo "message: $err" >&2; exit 1; }
echo ok
