#!/usr/bin/env bash
# The report benchmark on both engines, the main statement of each report
# beside it in sqlite3 and psql.
#   bench/reports/run.sh SQLITE_HOME PG_HOME PG_CONNINFO TODAY
# The homes are filled by tools/demo-data (--customers 100000 --months 24).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${VAVE_BUILD_DIR:-$ROOT/build}
B=$BUILD/bench/reports/bench_reports
SQ=$1; PGH=$2; PG=$3; TODAY=$4
FROM=$(date -d "$TODAY -1 month" +%Y-%m-01); TO=$(date -d "$FROM +1 month -1 day" +%F)
HI=$(date -d "$TODAY -1 day" +%F); LO=$(date -d "$TODAY -36500 day" +%F)
ARREARS="select b.고객번호, b.고객명, b.주민번호, b.주소1, b.수금액, b.잔액, b.월정액, b.판매일, a.예정일, a.납부일자, a.회수, c.담당명, c.담당코드, b.사업장코드, b.추가담당, b.섭외자코드, b.휴대폰, b.삐삐 from (select h.고객번호, min(h.회수) as 회수, min(h.예정일) as 예정일, min(h.납부일자) as 납부일자 from 고객할부 h where h.납부 = false group by h.고객번호) a join 고객 b on b.고객번호 = a.고객번호 join 담당 c on c.담당코드 = b.판매자코드 where b.잔액 <> 0 and a.예정일 <= '$HI' and a.예정일 >= '$LO' order by b.고객번호"
SUMMARY="select substr(h.고객번호, 1, 3), h.수금자코드, sum(h.납부금액 + coalesce(h.수수료, 0)), count(*) from 고객할부 h where h.정리일자 between '$FROM' and '$TO' group by substr(h.고객번호, 1, 3), h.수금자코드"
echo "== ours, SQLite"; /usr/bin/time -f "process peak %M KB" "$B" --home "$SQ" --today "$TODAY"
echo "== sqlite3 shell"
for q in "$ARREARS" "$SUMMARY"; do
  /usr/bin/time -f "%e s" sqlite3 "$SQ/data/custom.db" "$q" >/dev/null
done
echo "== ours, PostgreSQL"; /usr/bin/time -f "process peak %M KB" "$B" --home "$PGH" --today "$TODAY"
echo "== psql"
for q in "$ARREARS" "$SUMMARY"; do
  /usr/bin/time -f "%e s" psql "$PG" -X -A -t -c "set search_path to custom, public; $q" >/dev/null
done
