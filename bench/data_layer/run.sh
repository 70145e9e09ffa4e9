#!/usr/bin/env bash
# The data-layer benchmark on both engines, ours beside sqlite3 and psql.
#   bench/data_layer/run.sh SQLITE_HOME PG_CONNINFO_WITHOUT_DBNAME PG_DB [SQLITE_HOME_300 PG_DB_300]
# SQLITE_HOME and the databases are filled by tools/demo-data
# (vave-demo-data --home DIR --customers 100000 --months 24; the same with
# 300 customers for the start-up comparison).  Release build in
# $VAVE_BUILD_DIR (default build-rel).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${VAVE_BUILD_DIR:-$ROOT/build-rel}
B=$BUILD/bench/data_layer/bench_data_layer
SQ=$1; PG=$2; PGDB=$3; SQ300=${4:-}; PGDB300=${5:-}
RUNS=${RUNS:-21}

median() { sort -n | awk '{a[NR]=$1} END {printf "%.1f (%.1f-%.1f)", a[int((NR+1)/2)], a[1], a[NR]}'; }

echo "== ours, SQLite";      "$B" --sqlite "$SQ/data" --runs "$RUNS"
echo "== sqlite3 shell";     python3 "$ROOT/bench/data_layer/peers.py" --sqlite "$SQ/data" --runs "$RUNS" --plans
echo "== ours, PostgreSQL";  "$B" --pg "$PG dbname=$PGDB" --runs "$RUNS"
echo "== psql";              python3 "$ROOT/bench/data_layer/peers.py" --pg "$PG dbname=$PGDB" --runs "$RUNS" --plans

if [ -n "$SQ300" ]; then
  echo "== start-up reads (ms, median (low-high) of 5) and peak memory (MiB)"
  startup() {   # label, mode, then the database arguments
    local label=$1 mode=$2; shift 2
    local out; out=$(for i in 1 2 3 4 5; do "$B" "$@" --mode "$mode"; done)
    printf '%-24s %s ms   peak %s MiB\n' "$label" \
      "$(grep -o '^[a-z-]*	[0-9.]*' <<<"$out" | cut -f2 | median)" \
      "$(grep -o 'peak [0-9.]*' <<<"$out" | cut -d' ' -f2 | median)"
  }
  startup "SQLite 300" startup --sqlite "$SQ300/data"
  startup "SQLite 100000" startup --sqlite "$SQ/data"
  startup "SQLite 100000 held" startup-held --sqlite "$SQ/data"
  startup "PostgreSQL 300" startup --pg "$PG dbname=$PGDB300"
  startup "PostgreSQL 100000" startup --pg "$PG dbname=$PGDB"
  startup "PostgreSQL 100000 held" startup-held --pg "$PG dbname=$PGDB"
fi

echo "== streamed read of every instalment line (3 runs each)"
for i in 1 2 3; do "$B" --sqlite "$SQ/data" --mode stream | cut -f1-4,7; done
for i in 1 2 3; do /usr/bin/time -f "sqlite3 shell: %e s, peak %M KB" sqlite3 "$SQ/data/custom.db" "select * from 고객할부" >/dev/null; done
for i in 1 2 3; do "$B" --pg "$PG dbname=$PGDB" --mode stream | cut -f1-4,7; done
for i in 1 2 3; do /usr/bin/time -f "psql: %e s, peak %M KB" psql "$PG dbname=$PGDB" -X -A -t -c "select * from custom.고객할부" >/dev/null; done
