#!/usr/bin/env bash
# Workbook reader benchmark.  Installs the peers (Debian python3-openpyxl,
# libfreexl-dev, libreoffice-calc-nogui; npm xlsx@0.18.5), builds the
# benchmark programs in Release mode, writes the OCR-receipt-like workbook
# (100,000 rows x 10 columns plus a header) and prints one table:
# the imports' reader against openpyxl (read-only), SheetJS and the floor
# (inflating the sheet and shared-string parts alone), peak memory, and the
# XLS rows (bench/workbook/xls.sh).
#
#   bench/workbook/run.sh            (BUILD=... WORK=... to choose folders)
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
BUILD=${BUILD:-$ROOT/build-bench}
WORK=${WORK:-/tmp/vave-workbook-bench}
ROWS=${ROWS:-100000}
mkdir -p "$WORK"

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
missing=()
for pkg in python3-openpyxl libfreexl-dev libreoffice-calc-nogui time unzip; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
done
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
  echo "== installing: ${missing[*]}" >&2
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi
if [ ! -f "$WORK/node/node_modules/xlsx/package.json" ]; then
  echo "== npm install xlsx@0.18.5" >&2
  npm install --silent --prefix "$WORK/node" xlsx@0.18.5 >&2
fi

echo "== building" >&2
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" --target bench-workbook-gen bench-workbook-read bench-workbook-write bench-xls-gen \
  sheet-dump >&2

XLSX=$WORK/receipts-$ROWS.xlsx
[ -f "$XLSX" ] || "$BUILD/bench/workbook/bench-workbook-gen" "$XLSX" "$ROWS"
READ=$BUILD/bench/workbook/bench-workbook-read
PY=/usr/bin/python3   # Debian's python sees python3-openpyxl
export NODE_PATH=$WORK/node/node_modules

ms() { awk '{print $1}'; }
peak_mb() { # peak resident set of a command, in MiB
  /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F: '/Maximum resident/ { printf "%.1f", $2 / 1024 }'
}
row() { printf '| %-46s | %14s | %-16s | %-4s |\n' "$1" "$2" "$3" "$4"; }
verdict() { awk -v v="$1" -v op="$2" -v g="$3" 'BEGIN { ok = (op == ">=") ? v >= g : v <= g; print ok ? "ok" : "FAIL" }'; }

echo "== timing (best of several runs)" >&2
ours=$("$READ" "$XLSX" 7 | ms)
ours1=$("$READ" --one-thread "$XLSX" 7 | ms)
floor=$("$READ" --floor "$XLSX" 7 | ms)
sheetjs=$(node "$HERE/peer_sheetjs.js" "$XLSX" 3 | ms)
openpyxl=$($PY "$HERE/peer_openpyxl.py" "$XLSX" 2 | ms)
rss_ours=$(peak_mb "$READ" "$XLSX" 1)
rss_ours1=$(peak_mb "$READ" --one-thread "$XLSX" 1)
rss_sheetjs=$(peak_mb node "$HERE/peer_sheetjs.js" "$XLSX" 1)
rss_openpyxl=$(peak_mb $PY "$HERE/peer_openpyxl.py" "$XLSX" 1)
sheet_mb=$(unzip -l "$XLSX" xl/worksheets/sheet1.xml | awk '/sheet1.xml/ { printf "%.1f", $1 / 1048576 }')

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
r_openpyxl=$(ratio "$openpyxl" "$ours")
r_sheetjs=$(ratio "$sheetjs" "$ours")
r_floor=$(ratio "$ours" "$floor")
r_openpyxl1=$(ratio "$openpyxl" "$ours1")
r_sheetjs1=$(ratio "$sheetjs" "$ours1")
r_floor1=$(ratio "$ours1" "$floor")
r_rss=$(ratio "$rss_ours" "$sheet_mb")

echo
row "what ($(nproc) CPUs, $(date -u +%F))" "figure" "goal" ""
row "----" "----" "----" "----"
row "XLSX $((ROWS + 1))x10: imports reader" "$ours ms" "" ""
row "XLSX: imports reader, one thread" "$ours1 ms" "" ""
row "XLSX: floor (inflate sheet + shared strings)" "$floor ms" "" ""
row "XLSX: openpyxl 3.0 read-only" "$openpyxl ms" "" ""
row "XLSX: SheetJS xlsx 0.18.5" "$sheetjs ms" "" ""
row "openpyxl / imports" "${r_openpyxl}x" ">= 10x" "$(verdict "$r_openpyxl" ">=" 10)"
row "SheetJS / imports" "${r_sheetjs}x" ">= 2x" "$(verdict "$r_sheetjs" ">=" 2)"
row "imports / floor" "${r_floor}x" "<= 3x" "$(verdict "$r_floor" "<=" 3)"
# For information: the reader without its worker threads.
row "openpyxl / imports (one thread)" "${r_openpyxl1}x" "" ""
row "SheetJS / imports (one thread)" "${r_sheetjs1}x" "" ""
row "imports (one thread) / floor" "${r_floor1}x" "" ""
row "sheet XML uncompressed" "$sheet_mb MiB" "" ""
row "peak RSS: imports reader" "$rss_ours MiB" "< 3x sheet XML" "$(verdict "$r_rss" "<=" 3)"
row "peak RSS: imports reader, one thread" "$rss_ours1 MiB" "" ""
row "peak RSS: openpyxl / SheetJS" "$rss_openpyxl / $rss_sheetjs MiB" "" ""

# The same texts from libxlsxwriter's file and LibreOffice's copy of it.
same=no
small=$WORK/receipts-2000.xlsx
"$BUILD/bench/workbook/bench-workbook-gen" "$small" 2000
rm -rf "$WORK/lo-xlsx" && mkdir -p "$WORK/lo-xlsx"
if HOME=$WORK/lo-xlsx timeout 300 soffice --headless --convert-to xlsx --outdir "$WORK/lo-xlsx" "$small" >/dev/null 2>&1 \
   && [ -f "$WORK/lo-xlsx/receipts-2000.xlsx" ]; then
  "$BUILD/tools/sheet-dump/sheet-dump" "$small" > "$WORK/xlsxwriter.txt"
  "$BUILD/tools/sheet-dump/sheet-dump" "$WORK/lo-xlsx/receipts-2000.xlsx" | grep -v $'\t$' > "$WORK/lo-xlsx.txt"
  grep -v $'\t$' "$WORK/xlsxwriter.txt" | cmp -s - "$WORK/lo-xlsx.txt" && same=yes
fi
row "sheet-dump: libxlsxwriter = LibreOffice XLSX" "$same" "yes" "$([ $same = yes ] && echo ok || echo FAIL)"

if [ -f "$HERE/xls.sh" ]; then
  # shellcheck source=/dev/null
  source "$HERE/xls.sh"
  xls_rows "$BUILD" "$WORK/xls" || row "XLS rows" "failed" "" "FAIL"
fi
