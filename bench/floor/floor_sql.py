#!/usr/bin/env python3
"""SQL scripts for sqlite3 or psql doing the writes of a posting or of an
OCR import with the least statements a client needs: the floor that
bench/floor/run.sh times beside the desk's benchmark programs.

  floor_sql.py posting --engine sqlite|postgresql --customers N --payments M
                       [--batch B] [--seed S]
      M payments of 49,700 + 300 fee to random customers of the posting
      benchmark's database (bench_ledger_posting: customers 1000001..), each
      paying the customer's first open line and raising the customer's
      totals; B payments a transaction.
  floor_sql.py ocr --engine sqlite|postgresql --customers N --rows M
                   [--chunk C] [--seed S]
      the OCR import's writes on the import benchmark's database
      (bench_import_ocr): per file row the journal row (its unique key is the
      check against posting twice), the line and the customer; C rows a
      transaction.  A file row of 30,000 (29,700 and a fee of 300) pays part
      of a 50,000 instalment: as the desk does, the paid line keeps the
      30,000 and the rest of the instalment stays open on a line of its own
      (same 회수 and due date, marked 마감 as a split line), so that both
      store the same ledger.

The script goes to standard output; the values are the benchmark's own
(digits and fixed texts), written in.
"""
import argparse
import random
import sys


def header(engine):
    if engine == "postgresql":
        return ["set search_path to custom, public;", "\\set ON_ERROR_STOP on"]
    # the desk's connection settings of the ledger file
    return [".bail on", "pragma cache_size = -32000;", "pragma journal_mode = persist;"]


def pay(out, number, amount, fee, day):
    out.append(
        f"update 고객할부 set 납부일자 = '{day}', 정리일자 = '{day}', 납부금액 = {amount}, 수수료 = {fee}, "
        f"수금자코드 = '0001', 납부 = true where id = (select id from 고객할부 where 고객번호 = '{number}' "
        f"and 납부 is not true order by 회수 limit 1);")
    out.append(
        f"update 고객 set 수금액 = 수금액 + {amount + fee}, 수수료 = 수수료 + {fee}, 잔액 = 잔액 - {amount + fee}, "
        f"행버전 = 행버전 + 1 where 고객번호 = '{number}';")


def pay_part(out, number, paid, fee, day):
    """A payment of paid + fee on the first open line, the line's rest (if
    any) left open on a line of its own inserted after it."""
    first = (f"(select id from 고객할부 where 고객번호 = '{number}' and 납부 is not true "
             f"order by 회수, id limit 1)")
    out.append(
        "insert into 고객할부 (고객번호, 사업장코드, 회수, 예정일, 금액, 납부금액, 할인, 추가, 수금자코드, "
        "통화여부, 대기상태, 발송상태, 통화상태, 납부, 마감, 수수료) "
        f"select 고객번호, 사업장코드, 회수, 예정일, 금액 - {paid + fee}, 0, 0, 0, '', 0, 0, 0, 0, false, true, 0 "
        f"from 고객할부 where id = {first} and 금액 > {paid + fee};")
    out.append(
        f"update 고객할부 set 금액 = case when 금액 > {paid + fee} then {paid + fee} else 금액 end, "
        f"납부일자 = '{day}', 정리일자 = '{day}', 납부금액 = {paid}, 수수료 = {fee}, 수금자코드 = '0001', "
        f"납부 = true where id = {first};")
    out.append(
        f"update 고객 set 수금액 = 수금액 + {paid + fee}, 수수료 = 수수료 + {fee}, 잔액 = 잔액 - {paid + fee}, "
        f"행버전 = 행버전 + 1 where 고객번호 = '{number}';")


def posting(a):
    rng = random.Random(a.seed)
    out = header(a.engine)
    done = 0
    while done < a.payments:
        out.append("begin;")
        chunk = sorted(1000000 + rng.randint(1, a.customers) for _ in range(min(a.batch, a.payments - done)))
        for n in chunk:
            pay(out, n, 49700, 300, "2025-06-18")
        done += len(chunk)
        out.append("commit;")
    return out


def ocr(a):
    rng = random.Random(a.seed)
    out = header(a.engine)
    rows = [1000000 + rng.randint(1, a.customers) for _ in range(a.rows)]
    for start in range(0, len(rows), a.chunk):
        out.append("begin;")
        for i, n in enumerate(rows[start:start + a.chunk], start + 1):
            out.append(
                "insert into 가져오기기록 (종류, 자연키, 파일검사합, 고객번호, 사용자, 처리일시) values "
                f"('OCR', 'floor|{a.seed}|{i}|{n}', 'floor', '{n}', 'bench', '2025-06-18 10:00:00');")
            pay_part(out, n, 29700, 300, "2025-06-18")
        out.append("commit;")
    return out


def main():
    p = argparse.ArgumentParser()
    p.add_argument("kind", choices=["posting", "ocr"])
    p.add_argument("--engine", choices=["sqlite", "postgresql"], default="sqlite")
    p.add_argument("--customers", type=int, default=100000)
    p.add_argument("--payments", type=int, default=2000)
    p.add_argument("--rows", type=int, default=10000)
    p.add_argument("--batch", type=int, default=1)
    p.add_argument("--chunk", type=int, default=50)
    p.add_argument("--seed", type=int, default=1)
    a = p.parse_args()
    lines = posting(a) if a.kind == "posting" else ocr(a)
    sys.stdout.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
