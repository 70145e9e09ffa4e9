# XLS rows of the workbook benchmark; sourced by run.sh.
#
# xls_rows BUILD WORK
#   BUILD  the CMake build folder (bench-workbook-gen, bench-workbook-read,
#          bench-xls-gen and sheet-dump built in it)
#   WORK   a scratch folder
#
# Writes the benchmark's workbook with 65,000 data rows as XLSX, its XLS twin
# (xls_gen: the same cells as BIFF8 in a compound file) and, when soffice is
# there, LibreOffice's XLS of the same XLSX; times the imports' reader and
# FreeXL (xls_freexl, libfreexl-dev) reading every cell of the XLS and of
# the undated twin (xls_gen --undated: the date serials as plain numbers;
# FreeXL counts the days of each date from 1900 one at a time, so on the
# twin with dates its time is that count, and the goal is taken on the
# undated one), and
# checks that sheet-dump prints the same texts for all three files
# (LibreOffice adds empty formatted cells below the data; those are left out
# of the comparison).  Prints table rows "| what | figure | goal | verdict |".

xls_row() { printf '| %-46s | %14s | %-16s | %-4s |\n' "$1" "$2" "$3" "$4"; }

xls_rows() {
  local build=$1 work=$2
  mkdir -p "$work"

  if ! dpkg-query -W -f='${Status}' libfreexl-dev 2>/dev/null | grep -q 'install ok installed'; then
    if [ "$(id -u)" -eq 0 ]; then apt-get install -y -qq --no-install-recommends libfreexl-dev >/dev/null
    else sudo apt-get install -y -qq --no-install-recommends libfreexl-dev >/dev/null; fi
  fi

  # the twin writer and the FreeXL reader are targets of the build (FreeXL's
  # once the package is there: configure again)
  cmake "$build" >/dev/null || return 1
  cmake --build "$build" --target bench-xls-gen bench-xls-freexl >/dev/null || return 1
  local gen=$build/bench/workbook/bench-xls-gen freexl=$build/bench/workbook/bench-xls-freexl

  local xlsx=$work/receipts-65000.xlsx xls=$work/receipts-65000.xls undated=$work/receipts-65000-undated.xls
  "$build/bench/workbook/bench-workbook-gen" "$xlsx" 65000 >/dev/null || return 1
  "$gen" "$xlsx" "$xls" >/dev/null || return 1
  "$gen" --undated "$xlsx" "$undated" >/dev/null || return 1

  local ours theirs
  ours=$("$build/bench/workbook/bench-workbook-read" "$xls" 5 | awk '{print $1}')
  theirs=$("$freexl" "$xls" 1 | awk '{print $1}')
  xls_row "XLS 65,001x10 (twin): imports reader" "$ours ms" "" ""
  xls_row "XLS 65,001x10 (twin): FreeXL (date counting)" "$theirs ms" "" ""
  ours=$("$build/bench/workbook/bench-workbook-read" "$undated" 5 | awk '{print $1}')
  theirs=$("$freexl" "$undated" 5 | awk '{print $1}')
  local ratio
  ratio=$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.3f", a / b }')
  local ok
  ok=$(awk -v r="$ratio" 'BEGIN { print (r <= 1.0) ? "ok" : "FAIL" }')
  xls_row "XLS 65,001x10 (undated twin): imports reader" "$ours ms" "" ""
  xls_row "XLS 65,001x10 (undated twin): FreeXL" "$theirs ms" "" ""
  xls_row "XLS reader / FreeXL (undated twin)" "${ratio}x" "<= 1.0x" "$ok"

  local dump=$build/tools/sheet-dump/sheet-dump same=yes
  "$dump" "$xlsx" > "$work/xlsx.txt" || same=no
  "$dump" "$xls" > "$work/xls.txt" || same=no
  cmp -s "$work/xlsx.txt" "$work/xls.txt" || same=no
  if command -v soffice >/dev/null 2>&1; then
    rm -rf "$work/lo" && mkdir -p "$work/lo"
    HOME=$work/lo soffice --headless --convert-to xls --outdir "$work/lo" "$xlsx" >/dev/null 2>&1
    local lo=$work/lo/receipts-65000.xls
    if [ -f "$lo" ]; then
      local lo_ours lo_theirs
      lo_ours=$("$build/bench/workbook/bench-workbook-read" "$lo" 5 | awk '{print $1}')
      lo_theirs=$("$freexl" "$lo" 3 | awk '{print $1}')
      xls_row "XLS 65,001x10 (LibreOffice): imports reader" "$lo_ours ms" "" ""
      xls_row "XLS 65,001x10 (LibreOffice): FreeXL" "$lo_theirs ms" "" ""
      xls_row "XLS reader / FreeXL (LibreOffice file)" \
        "$(awk -v a="$lo_ours" -v b="$lo_theirs" 'BEGIN { printf "%.3fx", a / b }')" "<= 1.25x" \
        "$(awk -v a="$lo_ours" -v b="$lo_theirs" 'BEGIN { print (a / b <= 1.25) ? "ok" : "FAIL" }')"
      "$dump" "$lo" | grep -v $'\t$' > "$work/lo.txt" || same=no
      grep -v $'\t$' "$work/xlsx.txt" | cmp -s - "$work/lo.txt" || same=no
      xls_row "sheet-dump: XLSX = XLS twin = LibreOffice XLS" "$same" "yes" "$([ $same = yes ] && echo ok || echo FAIL)"
      return 0
    fi
  fi
  xls_row "sheet-dump: XLSX = XLS twin" "$same" "yes" "$([ $same = yes ] && echo ok || echo FAIL)"
}
