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

# one data file: summary, save with backup, print document
examples="$(cd "$(dirname "$0")/../examples" && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work" "${tmp:-}"' EXIT
info=$("$rav" info "$examples/Aurora.dxt")
grep -q "^Yacht  *Aurora" <<<"$info"
"$rav" info --json "$examples/Kittiwake.dxt" | python3 -c '
import json, sys
d = json.load(sys.stdin)
assert d["metric"] is False and d["certificate"]["code"] == "CLUB", d["certificate"]
assert d["performanceFeatures"]["cake"] == 59
assert any(s["code"] == "main" and len(s["rows"]) == 1 for s in d["sails"])
'
"$rav" save "$examples/Aurora.dxt" -o "$work/a.dxt"
"$rav" save "$work/a.dxt" -o "$work/a.dxt"
[ -f "$work/a.dbk001" ] || { echo "no backup written" >&2; exit 1; }
cmp -s "$work/a.dxt" "$work/a.dbk001" || { echo "save is not stable" >&2; exit 1; }
"$rav" print-xml "$examples/Aurora.dxt" > "$work/print.xml"
grep -q '<FIELD fieldname="YachtName"' "$work/print.xml"
if grep -q 'fieldname="Owner"[^>]*value=' "$work/print.xml"; then echo "private data printed" >&2; exit 1; fi
"$rav" print-xml --private --exclude-null "$examples/Aurora.dxt" > "$work/private.xml"
grep -q 'fieldname="Owner"[^>]*value=' "$work/private.xml"
# info --json holds every cell of the sail and inventory tables and every feature
# selection with the value the print document gives, typed
"$rav" info --json "$examples/Aurora.dxt" > "$work/info.json"
python3 - "$work/info.json" "$work/print.xml" <<'PY'
import json, sys
import xml.etree.ElementTree as ET
info = json.load(open(sys.argv[1]))
doc = ET.parse(sys.argv[2]).getroot().find("INPUT")

def typed(field):
    text, kind = field.get("value"), field.get("fieldtype")
    if text is None or text == "":
        return None
    if kind == "Boolean":
        return text == "1"
    if kind in ("Integer", "Word", "Byte"):
        return int(text)
    if kind == "Float":
        return float(text)
    return text

def same(got, want):
    if isinstance(want, float) and isinstance(got, (int, float)) and not isinstance(got, bool):
        return got == want
    return type(got) is type(want) and got == want

def compare(where, json_rows, xml_table):
    xml_rows = xml_table.findall("RECORD")
    assert len(json_rows) == len(xml_rows), (where, len(json_rows), len(xml_rows))
    cells = 0
    for i, (row, rec) in enumerate(zip(json_rows, xml_rows)):
        fields = rec.findall("FIELD")
        assert fields, (where, i)
        for f in fields:
            name = f.get("fieldname")
            assert name in row, (where, i, name, sorted(row))
            assert same(row[name], typed(f)), (where, i, name, row[name], typed(f))
            cells += 1
    return cells

cells = 0
sails = {s.get("SailCode"): s for s in doc.find("SAILS").findall("SAIL")}
assert [s["code"] for s in info["sails"]] == list(sails), (list(sails),)
for s in info["sails"]:
    cells += compare(s["code"], s["rows"], sails[s["code"]])
    for row in s["rows"]:  # the keys of old stay
        assert isinstance(row["SailId"], str) and row["active"] == row["Active"] and row["area"] == row["SailArea"]
    assert s["active"] == sum(1 for r in s["rows"] if r["active"])
items = {t.get("InvCode"): t for t in doc.find("INVENTORY").findall("INVITEM")}
assert [t["code"] for t in info["inventory"]] == list(items), (list(items),)
for t in info["inventory"]:
    cells += compare(t["code"], t["rows"], items[t["code"]])
    assert t["count"] == len(t["rows"]), t["code"]
    for a in items[t["code"]].findall("aggregate"):
        assert t["aggregates"][a.get("fieldname")] == float(a.get("value")), (t["code"], a.get("fieldname"))
assert cells > 100, cells  # Aurora has rows in most tables

selections = info["performanceFeatures"]["selections"]
features = [f for f in doc.findall("FIELD") if f.get("fieldname", "").startswith("pf")]
assert len(selections) == len(features) == 16, (len(selections), len(features))
for f in features:
    want = f.get("value")
    assert selections[f.get("fieldname")] == (int(want) if want else -1), f.get("fieldname")
assert selections["pfBackstay"] == 2

d = info["derived"]
def printed(name):
    return typed(doc.find("FIELD[@fieldname='%s']" % name))
assert d["CertType"] == info["certificate"]["code"] == printed("Override")
assert d["Family"] == "fam" + info["certificate"]["family"], d["Family"]
assert d["Metric"] is info["metric"] is (printed("Metric") == 1)
assert d["IsOneDesign"] is info["oneDesign"] and d["HasMizzen"] is info["hasMizzen"]
assert d["isFullyMeasured"] is info["fullyMeasured"] and d["IsInclined"] is info["inclined"]
p, bas = printed("P"), printed("BAS") or 0.0
assert abs(d["MaxISP"] - (p + bas) / 0.96) <= 0.0005, d["MaxISP"]
assert d["IM"] >= 0.65 * (p + bas) - 1e-9, d["IM"]
PY
set +e
"$rav" info "$work/nothing.dxt" >/dev/null 2>"$work/err"
code=$?
set -e
[ "$code" -eq 2 ] && grep -q 'Error loading data file' "$work/err" || { echo "missing file: exit $code" >&2; exit 1; }

# comparison: exit 0 equal, 1 different, 2 unreadable
same=$("$rav" compare "$examples/Aurora.dxt" "$examples/Aurora.dxt")
[ "$same" = "No differences" ] || { echo "compare of a file with itself: $same" >&2; exit 1; }
set +e
"$rav" compare "$examples/Aurora.dxt" "$examples/Kittiwake.dxt" > "$work/diff.txt"; c1=$?
"$rav" compare "$examples/Aurora.dxt" "$work/nothing.dxt" >/dev/null 2>&1; c2=$?
set -e
[ "$c1" -eq 1 ] && [ "$c2" -eq 2 ] || { echo "compare exit codes $c1 $c2" >&2; exit 1; }
grep -q '^Certificate Type (Override): RAV | CLUB$' "$work/diff.txt"
"$rav" gsd "$examples/Aurora.dxt" > "$work/gsd.xml"
grep -q '<area_main>' "$work/gsd.xml"

# validation of many files in one process: 0 all valid, 1 findings, 2 unreadable
out=$("$rav" validate "$examples/Aurora.dxt" "$examples/Kittiwake.dxt")
grep -q "^== .*Aurora.dxt$" <<<"$out"
[ "$(grep -c '^No errors detected in input data.$' <<<"$out")" -eq 2 ] || { echo "validate: $out" >&2; exit 1; }
sed 's|<FIELD fieldname="SG" value="1.025"/>|<FIELD fieldname="SG" value="1.06"/>|' "$examples/Aurora.dxt" > "$work/bad_sg.dxt"
set +e
"$rav" validate --json "$examples/Aurora.dxt" "$work/bad_sg.dxt" "$work/nothing.dxt" > "$work/validate.json"; c=$?
"$rav" validate "$examples/Aurora.dxt" "$work/bad_sg.dxt" > /dev/null; c1=$?
set -e
[ "$c" -eq 2 ] && [ "$c1" -eq 1 ] || { echo "validate exit codes $c $c1" >&2; exit 1; }
python3 - "$work/validate.json" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
assert [x.get("valid") for x in d] == [True, False, None], d
assert d[1]["severity"] == "serious"
assert {"severity": "serious", "text": "SG out of range 1.00 - 1.05"} in d[1]["messages"]
assert "error" in d[2] and "nothing.dxt" in d[2]["error"]
PY
for loa in -1 nan inf; do
  set +e; "$rav" validate --loa "$loa" "$examples/Aurora.dxt" > /dev/null 2> "$work/loa.txt"; c=$?; set -e
  [ "$c" -eq 2 ] && grep -q "^rav: --loa: " "$work/loa.txt" || { echo "validate --loa $loa: exit $c" >&2; exit 1; }
done
quiet=$("$rav" validate --min-severity fatal "$work/bad_sg.dxt" || true)
grep -q "No errors detected" <<<"$quiet"

# a legacy file is read as the editor opens it: the findings of its imported copy
"$rav" import "$examples/Petrel.dat" -o "$work/Petrel.dxt" > /dev/null
set +e
"$rav" validate "$examples/Petrel.dat" > "$work/petrel_dat.txt"; c1=$?
"$rav" validate "$work/Petrel.dxt" > "$work/petrel_dxt.txt"; c2=$?
set -e
[ "$c1" -eq 1 ] && [ "$c2" -eq 1 ] || { echo "legacy validate exit codes $c1 $c2" >&2; exit 1; }
diff <(tail -n +2 "$work/petrel_dat.txt") <(tail -n +2 "$work/petrel_dxt.txt")
"$rav" info "$examples/Petrel.dat" | grep -q '^Yacht  *Petrel$'

# unit conversion there and back
"$rav" units "$examples/Aurora.dxt" -o "$work/imperial.dxt" > /dev/null
"$rav" info --json "$work/imperial.dxt" | python3 -c 'import json,sys; d=json.load(sys.stdin); assert d["metric"] is False'
"$rav" units "$work/imperial.dxt" -o "$work/metric.dxt" > /dev/null
"$rav" info --json "$work/metric.dxt" | python3 -c 'import json,sys; d=json.load(sys.stdin); assert d["metric"] is True and abs(d["fields"]["P"] - 15.2) <= 0.0011, d["fields"]["P"]'

# hostile and damaged input: refused with a message on standard error and exit 2, nothing written
damaged="$(cd "$(dirname "$0")/data/damaged" && pwd)"
refused() {  # refused TEXT-IN-MESSAGE COMMAND...
  local want="$1"; shift
  set +e; "$rav" "$@" > "$work/refused.out" 2> "$work/refused.err"; local c=$?; set -e
  [ "$c" -eq 2 ] && grep -qF -- "$want" "$work/refused.err" && [ ! -s "$work/refused.out" ] \
    || { echo "rav $*: exit $c, stderr: $(cat "$work/refused.err")" >&2; exit 1; }
}
refused 'entity declarations are not accepted' info "$damaged/dxt_entity_in_attribute.dxt"
refused '"/dev/zero" is a device, not a regular file' info /dev/zero
refused 'is a folder, not a regular file' save "$work" -o "$work/folder.dxt"
refused 'Line 8: the file ends here, before its 21 fixed-column lines are complete' info "$damaged/dat_cut_in_fixed_lines.dat"
refused 'Line 1: the file is empty' import "$damaged/dat_empty.dat" -o "$work/empty.dxt"
[ ! -e "$work/folder.dxt" ] && [ ! -e "$work/empty.dxt" ] || { echo "a refused file was written" >&2; exit 1; }
# validate reports a file it cannot read on standard error, in the JSON under "error"
set +e; "$rav" validate "$examples/Aurora.dxt" "$work/nothing.dxt" > "$work/v.out" 2> "$work/v.err"; c=$?; set -e
[ "$c" -eq 2 ] && grep -q '^rav: Error loading data file ".*nothing.dxt"' "$work/v.err" && ! grep -q 'Error loading' "$work/v.out" \
  && grep -q '^No errors detected in input data.$' "$work/v.out" || { echo "validate error output: exit $c" >&2; exit 1; }
# a DOCTYPE of the input is not saved
"$rav" save "$damaged/dxt_doctype_remote_dtd.dxt" -o "$work/doctype.dxt"
if grep -q 'DOCTYPE\|zan.dtd' "$work/doctype.dxt"; then echo "DOCTYPE carried over" >&2; exit 1; fi

# a file of a newer data version: read with a warning, written only with --force
newer="$damaged/dxt_newer_version.dxt"
for cmd in info gsd print-xml validate; do  # (validate: 1 for the findings of the sparse record)
  set +e; "$rav" $cmd "$newer" > /dev/null 2> "$work/warn.err"; c=$?; set -e
  [ "$c" -le 1 ] && grep -q '^rav: warning: ".*dxt_newer_version.dxt" has data version 2031, newer than 2026' "$work/warn.err" \
    || { echo "rav $cmd on a newer file: exit $c, stderr: $(cat "$work/warn.err")" >&2; exit 1; }
done
"$rav" compare "$newer" "$newer" 2> "$work/warn.err" > /dev/null
[ "$(grep -c '^rav: warning: ' "$work/warn.err")" -eq 2 ] || { echo "compare: $(cat "$work/warn.err")" >&2; exit 1; }
refused 'use --force to save it anyway' save "$newer" -o "$work/newer.dxt"
refused 'use --force to save it anyway' units "$newer" -o "$work/newer.dxt"
[ ! -e "$work/newer.dxt" ] || { echo "a newer file was saved without --force" >&2; exit 1; }
"$rav" save --force "$newer" -o "$work/newer.dxt" 2> /dev/null
grep -q '<INPUT version="2026"' "$work/newer.dxt" && grep -q 'value="Future"' "$work/newer.dxt"
"$rav" units --force "$newer" -o "$work/newer_units.dxt" 2> /dev/null > /dev/null
# what was saved is of this version: no warning any more
"$rav" info "$work/newer.dxt" 2> "$work/warn.err" > /dev/null
[ ! -s "$work/warn.err" ] || { echo "warning after --force save: $(cat "$work/warn.err")" >&2; exit 1; }

# sails: every row of every kind, in kind order, with points, bounds and pixels
"$rav" sails --json --size 800x600 --svg "$work/svg" "$examples/Aurora.dxt" > "$work/sails.json"
python3 - "$work/sails.json" "$work/svg" <<'PY'
import json, os, sys
d = json.load(open(sys.argv[1]))
assert d["file"].endswith("Aurora.dxt"), d["file"]
sails = d["sails"]
order = ["jib", "sym_spin", "asym_spin", "main", "mizzen", "mizss", "quad"]
tables = [s["table"] for s in sails]
assert tables == sorted(tables, key=order.index), tables
assert any(not s["Active"] for s in sails), "inactive rows are listed too"
for n, s in enumerate(sails, 1):
    for key in ("table", "row", "SailId", "Active", "class", "area", "points", "bounds", "scale", "pixels", "svg"):
        assert key in s, (key, s)
    assert "error" not in s, s
    assert s["svg"] == "%02d_%s_%s.svg" % (n, s["table"], s["SailId"]), s["svg"]
    assert os.path.isfile(os.path.join(sys.argv[2], s["svg"])), s["svg"]
    assert set(s["pixels"]) == set(s["points"]), s["SailId"]
    for name, p in s["pixels"].items():
        assert p is not None and 0 <= p[0] <= 800 and 0 <= p[1] <= 600, (s["SailId"], name, p)
        assert p[0] == int(p[0]) and p[1] == int(p[1])
    b = s["bounds"]
    assert b["MinX"] < b["MaxX"] and b["MinY"] < b["MaxY"], b
    assert s["scale"] == min(800 / (b["MaxX"] - b["MinX"] + 1), 600 / (b["MaxY"] - b["MinY"] + 1)), s
    if s["class"] == "mainsail":
        assert set(s["girthHeights"]) == {"MGUh", "MGMh", "MGTh", "MGLh"}
        assert set(s["points"]) == {"MastBase", "Clew", "Head", "Tack"}
    if s["class"] == "asymspin":
        assert s["asymKind"] in ("askAsym", "askAsy85", "askCode0", "askError") and s["kindText"] and s["ratio"] > 0
    if s["class"] == "jib":
        assert len(s["points"]) == 17 and "LeechJGL" in s["points"]
areas = {(s["table"], s["SailId"]): s["area"] for s in sails}
assert abs(areas[("main", "M1")] - 48.298) < 0.01, areas
PY
grep -q '<path [^>]*class="outline"' "$work/svg/01_jib_G1.svg"
# each file a whole figure: SVG namespace, style, the sail's groups, a closed outline first, labels
python3 - "$work/sails.json" "$work/svg" <<'PY'
import json, os, sys
import xml.etree.ElementTree as ET
ns = "{http://www.w3.org/2000/svg}"
for s in json.load(open(sys.argv[1]))["sails"]:
    root = ET.parse(os.path.join(sys.argv[2], s["svg"])).getroot()
    assert root.tag == ns + "svg" and root.get("sail") == s["class"] and "error" not in root.attrib, s["svg"]
    assert root.find(ns + "style") is not None, s["svg"]
    groups = [g.get("class") for g in root.findall(ns + "g")]
    assert "sail" in groups and "dimensions" in groups, (s["svg"], groups)
    assert ("rig" in groups) == (s["class"] not in ("symspin", "asymspin")), (s["svg"], groups)
    first = root.find(ns + "g[@class='sail']")[0]
    assert first.get("class") == "outline" and first.get("d").rstrip().endswith("Z"), s["svg"]
    texts = "".join(t.text or "" for t in root.iter()) 
    assert "Area " in texts, s["svg"]
PY
# the print document: every sail row with its figure
"$rav" print-xml "$examples/Aurora.dxt" > "$work/print-figures.xml"
python3 - "$work/print-figures.xml" <<'PY'
import sys
import xml.etree.ElementTree as ET
rows = ET.parse(sys.argv[1]).getroot().findall("./INPUT/SAILS/SAIL/RECORD")
assert len(rows) >= 7, len(rows)
for r in rows:
    svg = r.find("svg")
    assert svg is not None and svg.get("sail") and len(svg.get("viewBox").split()) == 4, ET.tostring(r)[:200]
    assert svg.find("g") is not None and "error" not in svg.attrib, svg.attrib
PY
"$rav" sails "$examples/Aurora.dxt" > "$work/sails.txt"
grep -q '^main  *2 M3  *inactive  *46.90$' "$work/sails.txt" || { echo "sails text: $(cat "$work/sails.txt")" >&2; exit 1; }
# rows whose figure fails: exit 1, an error on the row, its file still written
faulty="$(dirname "$0")/data/sails/faulty_sails.dxt"
set +e; "$rav" sails --json --svg "$work/faulty" "$faulty" > "$work/faulty.json"; c=$?; set -e
[ "$c" -eq 1 ] || { echo "sails with faulty rows: exit $c" >&2; exit 1; }
python3 - "$work/faulty.json" <<'PY'
import json, sys
s = {(x["table"], x["SailId"]): x for x in json.load(open(sys.argv[1]))["sails"]}
assert s[("jib", "J1")]["error"].startswith("Sail dimension LPG = 1e+300"), s[("jib", "J1")]
assert s[("main", "M2")]["error"] == "Error computing girth height, check mainsail girths (xa=xb)"
assert "error" not in s[("main", "M/1 good")] and s[("main", "M/1 good")]["svg"] == "02_main_M_1_good.svg"
assert s[("quad", "Q1")]["area"] == 0 and s[("quad", "Q1")]["points"]["clew"] is None
PY
grep -q 'error="Error computing girth height' "$work/faulty/03_main_M2.svg"
grep -q '<g class="rig">' "$work/faulty/03_main_M2.svg"   # what was drawn before the error stays
# a file that cannot be read, a folder that cannot be made: exit 2 naming them
set +e; "$rav" sails "$work/none.dxt" 2> "$work/s.err"; c=$?; set -e
[ "$c" -eq 2 ] && grep -q 'none.dxt' "$work/s.err" || { echo "sails on a missing file: exit $c" >&2; exit 1; }
set +e; "$rav" sails --svg "$work/a.dxt/svg" "$examples/Aurora.dxt" > /dev/null 2> "$work/s.err"; c=$?; set -e
[ "$c" -eq 2 ] && grep -q 'a.dxt/svg' "$work/s.err" || { echo "sails into a bad folder: exit $c" >&2; exit 1; }

# a definitions file next to the executable replaces the embedded one; a bad one stops with its message
tmp=$(mktemp -d)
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

# reports: the sheet and the sail list as HTML
data="$(cd "$(dirname "$0")/data" && pwd)"
rep=$(mktemp -d)
list=$("$rav" report "$data/reports/superyacht.dxt" --sail-list --locale de_DE)
grep -q '<td class="num">1\.234,50</td>' <<<"$list" || { echo "1234.5 not printed as 1.234,50" >&2; exit 1; }
[ "$(printf '%s' "$list" | head -c 3 | od -An -tx1 | tr -d ' ')" != "efbbbf" ] || { echo "BOM on standard output" >&2; exit 1; }
"$rav" report "$examples/Aurora.dxt" --sheet --locale de_DE -o "$rep/sheet.html"
[ "$(head -c 3 "$rep/sheet.html" | od -An -tx1 | tr -d ' ')" = "efbbbf" ] || { echo "no BOM in the HTML file" >&2; exit 1; }
grep -q '<title>Measurement sheet for Aurora</title>' "$rep/sheet.html"
expect_report_failure() {  # expected message fragment, then the arguments
  local want="$1"; shift
  set +e
  err=$("$rav" report "$@" 2>&1 >/dev/null)
  code=$?
  set -e
  [ "$code" -eq 2 ] || { echo "report $* exit code $code" >&2; exit 1; }
  grep -qF -- "$want" <<<"$err" || { echo "report $*: message $err" >&2; exit 1; }
}
expect_report_failure 'Unknown locale "xx_QQ"' "$examples/Aurora.dxt" --sheet --locale xx_QQ -o "$rep/bad.html"
expect_report_failure "$rep/missing.dxt" "$rep/missing.dxt" --sheet -o "$rep/bad.html"
printf '<ZAN><INPUT version="2026"><FIELD fieldname="YachtName"' > "$rep/damaged.dxt"
expect_report_failure "$rep/damaged.dxt" "$rep/damaged.dxt" --sail-list -o "$rep/bad.html"
expect_report_failure "$rep/no/such/folder/out.html" "$examples/Aurora.dxt" --sheet -o "$rep/no/such/folder/out.html"
expect_report_failure "--sheet or --sail-list" "$examples/Aurora.dxt" -o "$rep/bad.html"
[ ! -e "$rep/bad.html" ] || { echo "a failed report left a file" >&2; exit 1; }
"$rav" report "$examples/Aurora.dxt" --sheet --locale C >/dev/null
rm -rf "$rep"

# check-version refuses an address it cannot use before any request
expect_check_version_failure() {
  local want="$1"; shift
  set +e
  out=$("$rav" check-version "$@" 2>"$work/check.err")
  code=$?
  set -e
  [ "$code" -eq 2 ] || { echo "check-version $* exit code $code" >&2; exit 1; }
  [ -z "$out" ] || { echo "check-version $*: output $out" >&2; exit 1; }
  grep -qF -- "$want" "$work/check.err" || { echo "check-version $*: message $(cat "$work/check.err")" >&2; exit 1; }
}
expect_check_version_failure '"https://data.example.org/rav" does not end with "/"' --url https://data.example.org/rav
expect_check_version_failure '"ftp://data.example.org/" is neither an https nor an http URL' --url ftp://data.example.org/
expect_check_version_failure "$work/none.pem" --url https://data.example.org/ --ca-file "$work/none.pem"
# form: the editor's pages, boxes and controls for a data file
"$rav" form "$examples/Aurora.dxt" > "$work/form.txt"
for line in "== General" "-- Certificate" "Certificate Type: International" "== Flotation" "-- Measurement inventory" \
            "Deductible Weight: 304 [disabled]" "-- Strut (Volvo new - summer 2004)" "Propeller Type: Folding 2 blades" \
            "Address: Helena Marsh\n14 Akti Themistokleous\n185 37 Piraeus\nGreece"; do
  grep -qxF -- "$line" "$work/form.txt" || { echo "form: no line \"$line\"" >&2; exit 1; }
done
! grep -q "^== Multihull" "$work/form.txt" || { echo "form: hidden page shown" >&2; exit 1; }
"$rav" form --json "$examples/Aurora.dxt" > "$work/form.json"
python3 - "$work/form.json" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
assert d["oneDesign"] is False and d["file"].endswith("Aurora.dxt")
names = [p["name"] for p in d["pages"]]
assert names == ["tsGeneral", "tsSailsInv", "tsIncTest", "tsPropeller", "tsCenterboard", "tsCanting",
                 "tsRoAdmin", "tsSYRA", "tsMultihull"], names
keys = {"field", "name", "control", "kind", "label", "slot", "column", "row", "visible", "enabled", "text", "menu",
        "menuShown"}
ctls = [c for p in d["pages"] for b in p["boxes"] for c in b["controls"]]
assert all(set(c) == keys for c in ctls)
assert {c["kind"] for c in ctls} >= {"edit", "combo", "check", "memo", "display"}
assert "Edit1_ClubDsp" in [c["name"] for c in ctls]
inst = [b for b in d["pages"][3]["boxes"] if "installation" in b]
assert [b["installation"] for b in inst] == [0, 1, 2, 3, 5, 6, 7, 8]
assert [b["visible"] for b in inst].count(True) == 1
PY
set +e
"$rav" form "$work/none.dxt" > /dev/null 2> "$work/form.err"; code=$?
set -e
[ "$code" -eq 2 ] && grep -qF "Error loading data file" "$work/form.err" && grep -qF "none.dxt" "$work/form.err" \
  || { echo "form of a missing file: exit $code, $(cat "$work/form.err")" >&2; exit 1; }
set +e
"$rav" form "$examples/../tests/data/damaged/dxt_empty.dxt" > "$work/form.out" 2> "$work/form.err"; code=$?
set -e
[ "$code" -eq 2 ] && [ ! -s "$work/form.out" ] && grep -qF "Error loading data file" "$work/form.err" \
  && grep -qF "dxt_empty.dxt" "$work/form.err" || { echo "form of a damaged file: exit $code" >&2; exit 1; }
echo ok
