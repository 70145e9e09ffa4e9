#!/usr/bin/env bash
# Every data path of the desk beside its floor: the same SQL run by sqlite3 or
# psql from a script (bench/floor/floor_sql.py for the writes), or the C
# library a user would pick (zlib's inflate, FreeXL, libxlsxwriter).  Each
# path runs both ways as whole processes in turn (one warm-up each, then
# A B A B ...), and one line is printed per path and engine:
#
#   ENGINE/PATH ratio=X.XX goal=Y.YY  (details)
#
# ratio is the median of the pair-by-pair ratios desk / floor; for a path
# whose goal is a time (the pick list's first page, the inquiry's first page,
# the number search, a step, the daily summary) it is the desk's median time
# over the goal, with goal=1.00.  A line at or under its goal meets it.
#
#   bench/floor/run.sh [--quick] [--engines sqlite,postgresql] [--only REGEX]
#                      [--sqlite HOME] [--pg-home HOME] [--runs N] [--keep]
#
#   --quick      a small database (5,000 customers) and fewer rows, for a check
#                of the script itself; the figures mean little
#   --sqlite, --pg-home
#                homes filled by tools/demo-data (vave-demo-data --home DIR
#                --customers 100000 --months 24; a PostgreSQL home holds the
#                Environment.ini naming its database).  Without them the
#                script seeds its own under $WORK and removes them at the end
#                unless --keep (seeding 100,000 customers takes minutes).
#   --only       runs the paths whose name matches (grep -E)
#
# Environment: VAVE_BUILD_DIR (a Release build, default build-rel),
# PG_CONNINFO (the server, default host=127.0.0.1 port=55432 user=vave),
# WORK (scratch folder, default /tmp/vave-floor-$USER), DB_PREFIX (of the
# database it seeds, default vave_), TODAY (the reports' today, default the
# machine's).  The benchmark programs leave their own
# databases (bench_ledger_posting, bench_import_ocr) in $WORK and on the server.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
HERE=$ROOT/bench/floor
BUILD=${VAVE_BUILD_DIR:-$ROOT/build-rel}
PG=${PG_CONNINFO:-host=127.0.0.1 port=55432 user=vave}
WORK=${WORK:-/tmp/vave-floor-${USER:-$(id -un)}}
TODAY=${TODAY:-$(date +%F)}
QUICK=0 ENGINES=sqlite,postgresql ONLY=. SQ_HOME= PG_HOME= RUNS= KEEP=0
while [ $# -gt 0 ]; do
  case $1 in
    --quick) QUICK=1 ;;
    --engines) ENGINES=$2; shift ;;
    --only) ONLY=$2; shift ;;
    --sqlite) SQ_HOME=$2; shift ;;
    --pg-home) PG_HOME=$2; shift ;;
    --runs) RUNS=$2; shift ;;
    --keep) KEEP=1 ;;
    *) sed -n '2,30p' "$0"; exit 2 ;;
  esac
  shift
done
if [ $QUICK = 1 ]; then
  CUSTOMERS=5000 RUNS=${RUNS:-3} PAYMENTS=300 OCR_ROWS=500 XLSX_ROWS=10000 XLS_ROWS=5000
else
  CUSTOMERS=100000 RUNS=${RUNS:-5} PAYMENTS=2000 OCR_ROWS=10000 XLSX_ROWS=100000 XLS_ROWS=65000
fi
SLOW_RUNS=$(( RUNS < 3 ? RUNS : 3 ))   # the posting and XLS paths take seconds a run
OCR_RUNS=$(( RUNS < 2 ? RUNS : 2 ))    # the import benchmark seeds its database anew each run
mkdir -p "$WORK"
LOG=$WORK/run.log
: > "$LOG"
echo "== $(date -u '+%F %T') UTC, $(nproc) CPUs, load $(cut -d' ' -f1-3 /proc/loadavg), $CUSTOMERS customers, $RUNS pairs" >&2
echo "   (details of failures in $LOG)" >&2

for t in bench_data_layer bench_inquiry bench_reports bench_ledger_posting bench_import_ocr; do
  [ -x "$(find "$BUILD/bench" -name "$t" -type f | head -1)" ] || {
    echo "no $t in $BUILD: build it (cmake --build $BUILD)" >&2; exit 1; }
done
bin() { find "$BUILD/bench" -name "$1" -type f | head -1; }
DATA_LAYER=$(bin bench_data_layer) INQUIRY=$(bin bench_inquiry) REPORTS=$(bin bench_reports)
POSTING=$(bin bench_ledger_posting) IMPORT=$(bin bench_import_ocr)
DEMO=$BUILD/tools/demo-data/vave-demo-data

# ---------------------------------------------------------------- databases
CREATED_DB= CREATED_DIRS=()
cleanup() {
  if [ $KEEP = 0 ]; then
    [ -n "$CREATED_DB" ] && psql "$PG dbname=postgres" -qc "drop database if exists $CREATED_DB with (force)" >/dev/null 2>&1
    for d in "${CREATED_DIRS[@]+"${CREATED_DIRS[@]}"}"; do rm -rf "$d"; done
  fi
  return 0
}
trap cleanup EXIT
want() { [[ ",$ENGINES," == *",$1,"* ]]; }
if want sqlite && [ -z "$SQ_HOME" ]; then
  SQ_HOME=$WORK/demo-sqlite-$CUSTOMERS
  if [ ! -f "$SQ_HOME/.seeded" ]; then
    echo "== seeding SQLite with $CUSTOMERS customers x 24 lines" >&2
    rm -rf "$SQ_HOME" && mkdir -p "$SQ_HOME"
    "$DEMO" --home "$SQ_HOME" --customers "$CUSTOMERS" --months 24 >>"$LOG" 2>&1
    touch "$SQ_HOME/.seeded"
  fi
  CREATED_DIRS+=("$SQ_HOME")
fi
if want postgresql && [ -z "$PG_HOME" ]; then
  PG_HOME=$WORK/demo-pg-$CUSTOMERS
  db=${DB_PREFIX:-vave_}floor_demo_$CUSTOMERS
  if [ ! -f "$PG_HOME/.seeded" ]; then
    echo "== seeding PostgreSQL database $db with $CUSTOMERS customers x 24 lines" >&2
    rm -rf "$PG_HOME" && mkdir -p "$PG_HOME"
    psql "$PG dbname=postgres" -qc "drop database if exists $db with (force)" >/dev/null
    psql "$PG dbname=postgres" -qc "create database $db" >/dev/null
    printf '[SYSTEM]\nDBEngine=PostgreSQL\nDBSvrIP=%s\nDBDSPort=%s\nDBName=%s\nDBUser=%s\n' \
      "$(sed -n 's/.*host=\([^ ]*\).*/\1/p' <<<"$PG")" "$(sed -n 's/.*port=\([^ ]*\).*/\1/p' <<<"$PG")" \
      "$db" "$(sed -n 's/.*user=\([^ ]*\).*/\1/p' <<<"$PG")" > "$PG_HOME/Environment.ini"
    "$DEMO" --home "$PG_HOME" --customers "$CUSTOMERS" --months 24 >>"$LOG" 2>&1
    touch "$PG_HOME/.seeded"
  fi
  CREATED_DB=$db
  CREATED_DIRS+=("$PG_HOME")
fi
PG_DB=
if want postgresql; then
  PG_DB=$(sed -n 's/^DBName=//p' "$PG_HOME/Environment.ini" | tr -d '\r')
fi

# ---------------------------------------------------------------- timing
now_us() { echo $(( $(date +%s%N) / 1000 )); }
# The milliseconds of a whole process (its output discarded).
wall_ms() {
  local t0; t0=$(now_us)
  "$@" >/dev/null 2>>"$LOG" || { echo "failed: $*" >>"$LOG"; echo nan; return 0; }
  awk -v d=$(( $(now_us) - t0 )) 'BEGIN { printf "%.3f", d / 1000 }'
}
# The number a process reports (the field of its last line that awk's $F names).
reported() {
  local field=$1; shift
  local out; out=$("$@" 2>>"$LOG") || { echo "failed: $*" >>"$LOG"; echo nan; return 0; }
  tail -1 <<<"$out" | awk -v f="$field" '{ print $f }'
}
stats() {   # numbers on stdin → "median low high"
  sort -g | awk '{ a[NR] = $1 } END { if (NR == 0) { print "nan nan nan"; exit }
                  printf "%.3f %.3f %.3f\n", (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2, a[1], a[NR] }'
}
# pairs NAME GOAL RUNS DESK FLOOR [cold]: DESK and FLOOR are commands
# printing one time in ms each; they run in turn after a warm-up each (none
# with "cold"); the ratio is the median of the pairs' ratios.
pairs() {
  local name=$1 goal=$2 runs=$3 desk=$4 floor=$5 cold=${6:-}
  [[ $name =~ $ONLY ]] || return 0
  [ -n "$cold" ] || { $desk >/dev/null; $floor >/dev/null; }
  local ds=() fs=() rs=() d f i
  for (( i = 0; i < runs; i++ )); do
    d=$($desk); f=$($floor)
    ds+=("$d"); fs+=("$f"); rs+=("$(awk -v a="$d" -v b="$f" 'BEGIN { printf "%.4f", a / b }')")
  done
  read -r rm rl rh < <(printf '%s\n' "${rs[@]}" | stats)
  read -r dm dl dh < <(printf '%s\n' "${ds[@]}" | stats)
  read -r fm _ _ < <(printf '%s\n' "${fs[@]}" | stats)
  printf '%s ratio=%.2f goal=%.2f  (desk %s ms [%s-%s], floor %s ms, ratios %.2f-%.2f, %d pairs)\n' \
    "$name" "$rm" "$goal" "$dm" "$dl" "$dh" "$fm" "$rl" "$rh" "$runs"
}
# absolute NAME GOAL_MS RUNS DESK [FLOOR]: the desk's median time over the
# goal; the floor (when given) runs in turn, for the record.
absolute() {
  local name=$1 goal=$2 runs=$3 desk=$4 floor=${5:-}
  [[ $name =~ $ONLY ]] || return 0
  $desk >/dev/null; [ -z "$floor" ] || $floor >/dev/null
  local ds=() fs=() i
  for (( i = 0; i < runs; i++ )); do
    ds+=("$($desk)")
    [ -z "$floor" ] || fs+=("$($floor)")
  done
  read -r dm dl dh < <(printf '%s\n' "${ds[@]}" | stats)
  local extra=""
  if [ -n "$floor" ]; then
    read -r fm _ _ < <(printf '%s\n' "${fs[@]}" | stats)
    extra=", floor $fm ms"
  fi
  printf '%s ratio=%.2f goal=1.00  (desk %s ms [%s-%s] of %s ms%s, %d runs)\n' \
    "$name" "$(awk -v a="$dm" -v g="$goal" 'BEGIN { print a / g }')" "$dm" "$dl" "$dh" "$goal" "$extra" "$runs"
}

# A statement R times in one client process: the median of its own timer (ms).
sqlite_ms() {   # FILE SQL R
  { echo ".output /dev/null"; echo "$2;"; echo ".timer on"; for (( k = 0; k < $3; k++ )); do echo "$2;"; done; } |
    sqlite3 "$1" 2>&1 | grep -o 'real [0-9.]*' | awk '{ print $2 * 1000 }' | stats | cut -d' ' -f1
}
psql_ms() {     # CONNINFO SQL R
  { echo "set search_path to custom, zip, rule, public;"; echo '\o /dev/null'; echo "$2;"; echo '\timing on';
    for (( k = 0; k < $3; k++ )); do echo "$2;"; done; } |
    psql "$1" -X -q -A -t 2>&1 | grep -o 'Time: [0-9.]*' | awk '{ print $2 }' | stats | cut -d' ' -f1
}

# ---------------------------------------------------------------- paths
HI=$(date -d "$TODAY -1 day" +%F); LO=$(date -d "$TODAY -36500 day" +%F)
arrears_sql() {   # the list's statement with the unpaid term of the partial index
  echo "select b.고객번호, b.고객명, b.주민번호, b.주소1, b.수금액, b.잔액, b.월정액, b.판매일, a.예정일, a.납부일자, a.회수, \
c.담당명, c.담당코드, b.사업장코드, b.추가담당, b.섭외자코드, b.휴대폰, b.삐삐 from (select h.고객번호, min(h.회수) as 회수, \
min(h.예정일) as 예정일, min(h.납부일자) as 납부일자 from 고객할부 h where h.납부 is not true group by h.고객번호) a \
join 고객 b on b.고객번호 = a.고객번호 join 담당 c on c.담당코드 = b.판매자코드 where b.잔액 <> 0 and a.예정일 <= '$HI' \
and a.예정일 >= '$LO' order by b.고객번호"
}
pick_sql() {   # ENGINE FIRST_CHARACTER
  local c=""; [ "$1" = postgresql ] && c=' collate "C"'
  local next; next=$(python3 -c "import sys; print(chr(ord(sys.argv[1]) + 1))" "$2")
  echo "select 고객번호, 고객명, 주민번호, 세대주, 직장명, 휴대폰, 주소1, 사업장코드 from 고객 where 고객명$c >= '$2' \
and 고객명$c < '$next' order by 고객명$c, 고객번호$c limit 100"
}
number_sql() {
  echo "select 고객번호, 고객명, 주민번호, 세대주, 직장명, 휴대폰, 주소1, 사업장코드, 총금액 from 고객 where \
고객번호 collate \"C\" >= '10512' and 고객번호 collate \"C\" < '10513' order by 고객명 collate \"C\", 고객번호 collate \"C\""
}

run_engine() {
  local e=$1 desk_db floor_db home client
  if [ "$e" = sqlite ]; then
    desk_db=(--sqlite "$SQ_HOME/data"); home=$SQ_HOME
    client() { sqlite_ms "$SQ_HOME/data/custom.db" "$1" "$2"; }
  else
    desk_db=(--pg "$PG dbname=$PG_DB"); home=$PG_HOME
    client() { psql_ms "$PG dbname=$PG_DB" "$1" "$2"; }
  fi
  # the schema brought up to date before anything is timed
  "$DATA_LAYER" "${desk_db[@]}" --mode startup >>"$LOG" 2>&1

  # name pick list, 1 character: first page <= 5 ms
  local first q="select substr(고객명, 1, 1) from custom.고객 where 고객명 <> '' order by 고객번호 <> '1050500', 고객번호 limit 1"
  first=$(if [ "$e" = sqlite ]; then sqlite3 "$SQ_HOME/data/custom.db" "${q/custom./}"
          else psql "$PG dbname=$PG_DB" -X -A -t -c "$q"; fi)
  PICK_SQL=$(pick_sql "$e" "$first")
  desk_pick() { reported 2 "$DATA_LAYER" "${desk_db[@]}" --mode pick-first-page --runs 21; }
  floor_pick() { client "$PICK_SQL" 21; }
  absolute "$e/name-pick-first-page" 5 "$RUNS" desk_pick floor_pick

  # inquiry, every customer, first page <= 250 ms
  INQ_SQL=$("$INQUIRY" "${desk_db[@]}" --mode floor-sql | sed 's/;$//; s/^set search_path to [^;]*; //')
  desk_inq() { reported 2 "$INQUIRY" "${desk_db[@]}" --mode first-page --runs 3; }
  floor_inq() { client "$INQ_SQL" 3; }
  absolute "$e/inquiry-first-page" 250 "$RUNS" desk_inq floor_inq

  # number search of 5 characters and a step with the load (PostgreSQL)
  if [ "$e" = postgresql ]; then
    NUM_SQL=$(number_sql)
    desk_num() { reported 2 "$DATA_LAYER" "${desk_db[@]}" --mode number-search --runs 51; }
    floor_num() { client "$NUM_SQL" 51; }
    absolute "$e/number-search-5" 2 "$RUNS" desk_num floor_num
    desk_step() { reported 2 "$DATA_LAYER" "${desk_db[@]}" --mode step-load --runs 51; }
    absolute "$e/step-with-load" 3 "$RUNS" desk_step
  fi

  # arrears report: <= 1.2x the best statement, peak < 64 MiB
  ARR_SQL=$(arrears_sql)
  desk_arr() { wall_ms "$REPORTS" --home "$home" --today "$TODAY" --mode arrears; }
  if [ "$e" = sqlite ]; then floor_arr() { wall_ms sqlite3 "$SQ_HOME/data/custom.db" "$ARR_SQL"; }
  else floor_arr() { wall_ms psql "$PG dbname=$PG_DB" -X -A -t -c "set search_path to custom, public; $ARR_SQL"; }; fi
  pairs "$e/arrears" 1.20 "$RUNS" desk_arr floor_arr
  if [[ "$e/arrears-peak" =~ $ONLY ]]; then
    local kb; kb=$(/usr/bin/time -f '%M' "$REPORTS" --home "$home" --today "$TODAY" --mode arrears 2>&1 >/dev/null | tail -1)
    printf '%s ratio=%.2f goal=1.00  (peak %.1f MiB of 64 MiB)\n' "$e/arrears-peak" \
      "$(awk -v k="$kb" 'BEGIN { print k / 1024 / 64 }')" "$(awk -v k="$kb" 'BEGIN { print k / 1024 }')"
  fi

  # daily summary of one month: <= 1.5 s SQLite, <= 1.0 s PostgreSQL
  desk_sum() { wall_ms "$REPORTS" --home "$home" --today "$TODAY" --mode summary; }
  absolute "$e/daily-summary" "$([ "$e" = sqlite ] && echo 1500 || echo 1000)" "$RUNS" desk_sum

  # posting: one commit a payment, 100 a commit (the posting benchmark's own
  # database, seeded by its first run); <= 1.3x the script
  local pfolder=$WORK/posting-sqlite ptarget=(--engine sqlite --folder "$WORK/posting-sqlite")
  [ "$e" = postgresql ] && ptarget=(--engine postgresql --pg "$PG dbname=postgres" --keep)
  for batch in 1 100; do
    local payments=$(( batch == 1 ? PAYMENTS : PAYMENTS * 5 / 2 ))
    # each floor run draws its own customers, as each desk run does: with one
    # fixed draw the same customers would pay again every run until their
    # schedules ran out and the desk's draws met customers with nothing open
    floor_script() {
      python3 "$HERE/floor_sql.py" posting --engine "$e" --customers "$CUSTOMERS" --payments "$payments" \
        --batch "$batch" --seed "$(date +%N)" > "$WORK/posting-$batch.sql"
    }
    desk_post() { wall_ms "$POSTING" "${ptarget[@]}" --customers "$CUSTOMERS" --payments "$payments" --batch "$batch"; }
    if [ "$e" = sqlite ]; then floor_post() { floor_script; wall_ms sqlite3 "$pfolder/custom.db" ".read $WORK/posting-$batch.sql"; }
    else floor_post() { floor_script; wall_ms psql "$PG dbname=vave_bench_ledger" -X -q -f "$WORK/posting-$batch.sql"; }; fi
    [[ "$e/posting-$batch" =~ $ONLY ]] && desk_post >/dev/null   # seeds the database the first time
    pairs "$e/posting-$batch" 1.30 "$SLOW_RUNS" desk_post floor_post
  done

  # OCR import, 50 rows a commit: the benchmark seeds its database anew each
  # run, so the desk's figure is the import's own time; the floor runs on the
  # database the run before left.  <= 1.3x the script
  local ifolder=$WORK/import-sqlite itarget=(--engine sqlite --folder "$WORK/import-sqlite")
  [ "$e" = postgresql ] && itarget=(--engine postgresql --pg "$PG dbname=postgres")
  OCR_SEED=0
  desk_ocr() {
    local out; out=$("$IMPORT" "${itarget[@]}" --customers "$CUSTOMERS" --rows "$OCR_ROWS" --no-desk 2>>"$LOG") ||
      { echo nan; return 0; }
    grep -o 'first import: .* in [0-9.]* s' <<<"$out" | awk '{ print $(NF - 1) * 1000 }'
  }
  floor_ocr() {
    OCR_SEED=$(( OCR_SEED + 1 ))
    python3 "$HERE/floor_sql.py" ocr --engine "$e" --customers "$CUSTOMERS" --rows "$OCR_ROWS" --seed "$OCR_SEED$$" \
      > "$WORK/ocr.sql"
    if [ "$e" = sqlite ]; then wall_ms sqlite3 "$ifolder/custom.db" ".read $WORK/ocr.sql"
    else wall_ms psql "$PG dbname=vave_bench_import" -X -q -f "$WORK/ocr.sql"; fi
  }
  pairs "$e/ocr-import" 1.30 "$OCR_RUNS" desk_ocr floor_ocr cold
}

want sqlite && run_engine sqlite
want postgresql && run_engine postgresql

# ---------------------------------------------------------------- workbooks
if [[ "workbook/xlsx-read-one-thread workbook/xlsx-read-peak workbook/xls-read workbook/xlsx-write" =~ $ONLY ]]; then
  cmake --build "$BUILD" --target bench-workbook-gen bench-workbook-read bench-workbook-write bench-xls-gen >>"$LOG" 2>&1
  W=$BUILD/bench/workbook
  XLSX=$WORK/receipts-$XLSX_ROWS.xlsx
  [ -f "$XLSX" ] || "$W/bench-workbook-gen" "$XLSX" "$XLSX_ROWS"
  desk_xr() { reported 1 "$W/bench-workbook-read" --one-thread "$XLSX" 1; }
  floor_xr() { reported 1 "$W/bench-workbook-read" --floor "$XLSX" 1; }
  pairs workbook/xlsx-read-one-thread 2.00 "$RUNS" desk_xr floor_xr
  if [[ workbook/xlsx-read-peak =~ $ONLY ]]; then
    kb=$(/usr/bin/time -f '%M' "$W/bench-workbook-read" "$XLSX" 1 2>&1 >/dev/null | tail -1)
    sheet=$(unzip -l "$XLSX" xl/worksheets/sheet1.xml | awk '/sheet1.xml/ { print $1 }')
    printf 'workbook/xlsx-read-peak ratio=%.2f goal=1.30  (peak %.1f MiB, sheet XML %.1f MiB)\n' \
      "$(awk -v k="$kb" -v s="$sheet" 'BEGIN { print k * 1024 / s }')" "$(awk -v k="$kb" 'BEGIN { print k / 1024 }')" \
      "$(awk -v s="$sheet" 'BEGIN { print s / 1048576 }')"
  fi
  if [[ workbook/xls-read =~ $ONLY ]]; then
    if ! dpkg-query -W -f='${Status}' libfreexl-dev 2>/dev/null | grep -q 'install ok installed'; then
      if [ "$(id -u)" -eq 0 ]; then apt-get install -y -qq --no-install-recommends libfreexl-dev >>"$LOG" 2>&1 || true
      else sudo apt-get install -y -qq --no-install-recommends libfreexl-dev >>"$LOG" 2>&1 || true; fi
    fi
    cmake "$BUILD" >>"$LOG" 2>&1 && cmake --build "$BUILD" --target bench-xls-freexl >>"$LOG" 2>&1 || true
    if [ -x "$W/bench-xls-freexl" ]; then
      # The XLS twin with its date serials stored as plain numbers: FreeXL
      # turns each date serial into a date by counting the days from 1900 one
      # at a time (some 45,000 steps for a date of this decade), which on a
      # sheet of two date columns is all but the whole of its time, so the
      # twin with dates would time that count, not the reading.  Without them
      # both read the same records and FreeXL is a floor (bench/workbook/xls.sh
      # prints the twin with dates too).
      XLS_X=$WORK/receipts-$XLS_ROWS.xlsx XLS=$WORK/receipts-$XLS_ROWS-undated.xls
      [ -f "$XLS" ] || { { [ -f "$XLS_X" ] || "$W/bench-workbook-gen" "$XLS_X" "$XLS_ROWS"; } &&
        "$W/bench-xls-gen" --undated "$XLS_X" "$XLS" >>"$LOG"; }
      desk_xls() { wall_ms "$W/bench-workbook-read" "$XLS" 1; }
      floor_xls() { wall_ms "$W/bench-xls-freexl" "$XLS" 1; }
      pairs workbook/xls-read 1.00 "$SLOW_RUNS" desk_xls floor_xls
    else
      echo "workbook/xls-read skipped: no FreeXL (libfreexl-dev)"
    fi
  fi
  desk_xw() { reported 1 "$W/bench-workbook-write" "$WORK/write-desk.xlsx" "$XLSX_ROWS"; }
  floor_xw() { reported 1 "$W/bench-workbook-write" --raw "$WORK/write-floor.xlsx" "$XLSX_ROWS"; }
  pairs workbook/xlsx-write 1.05 "$RUNS" desk_xw floor_xw
fi
echo "== done $(date -u '+%T') UTC, load $(cut -d' ' -f1-3 /proc/loadavg)" >&2
