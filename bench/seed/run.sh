#!/usr/bin/env bash
# Seeding benchmark: 100,000 customers with 24 instalment lines each, into a
# fresh SQLite database (file on disk) and into a fresh database on a local
# PostgreSQL server.  Usage: bench/seed/run.sh [customers]
#   PG_CONNINFO="host=127.0.0.1 port=55432 user=vave" selects the server
#   (default: the one scripts/test would start is not running, so give it).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${VAVE_BUILD_DIR:-$ROOT/build}
N=${1:-100000}
GEN=$BUILD/tools/demo-data/vave-demo-data

work=$(mktemp -d /tmp/vave-seed.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/sqlite"
echo "== SQLite, $N customers x 24 lines"
"$GEN" --home "$work/sqlite" --customers "$N" --months 24 2>/dev/null | head -1

if [ -n "${PG_CONNINFO:-}" ]; then
  host=$(sed -n 's/.*host=\([^ ]*\).*/\1/p' <<<"$PG_CONNINFO")
  port=$(sed -n 's/.*port=\([^ ]*\).*/\1/p' <<<"$PG_CONNINFO")
  user=$(sed -n 's/.*user=\([^ ]*\).*/\1/p' <<<"$PG_CONNINFO")
  db=vave_seed_$$
  psql "$PG_CONNINFO dbname=postgres" -qc "create database $db"
  mkdir -p "$work/pg"
  printf '[SYSTEM]\nDBEngine=PostgreSQL\nDBSvrIP=%s\nDBDSPort=%s\nDBName=%s\nDBUser=%s\n' "$host" "$port" "$db" "$user" \
    > "$work/pg/Environment.ini"
  echo "== PostgreSQL, $N customers x 24 lines"
  "$GEN" --home "$work/pg" --customers "$N" --months 24 2>/dev/null | head -1
  psql "$PG_CONNINFO dbname=postgres" -qc "drop database $db"
fi
