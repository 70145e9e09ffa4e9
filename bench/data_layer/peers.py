#!/usr/bin/env python3
"""The statements of bench_data_layer, run by the engines' own tools.

  peers.py --sqlite DATAFOLDER [--runs R]     the sqlite3 shell with .timer
                                              on, output to /dev/null (its
                                              timer counts whole ms)
  peers.py --pg CONNINFO [--runs R]           psql with \\timing, output to
                                              /dev/null

Prints one line per statement: name, median, lowest and highest in ms, and
with --plans the engine's query plan of each.  The values are fixed ones of
the demo data (prefix 105, customer 1050500 and its name).
"""
import argparse, os, re, statistics, subprocess

COLS = "고객번호, 고객명, 주민번호, 세대주, 직장명, 휴대폰, 주소1, 사업장코드"


def statements(pg, name):
    c = ' collate "C"' if pg else ""
    n, m = "고객번호" + c, "고객명" + c
    rng = lambda lo, hi: f"{n} >= '{lo}' and {n} < '{hi}'"
    return [
        ("number search, 5-char prefix", f"select {COLS}, 총금액 from 고객 where {rng('10512', '10513')} order by {m}, {n}"),
        ("number search, 3-char prefix", f"select {COLS}, 총금액 from 고객 where {rng('105', '106')} order by {m}, {n}"),
        ("number search, 3-char prefix, first page of 100",
         f"select * from (select {COLS}, 총금액, coalesce(고객명, ''){c} as 정렬명 from 고객 where {rng('105', '106')}) p "
         f"order by 정렬명, 고객번호 limit 100"),
        ("number pick list, 5-char prefix", f"select {COLS} from 고객 where {rng('10512', '10513')} order by {n}"),
        ("next-number proposal, 3-char prefix", f"select 고객번호 from 고객 where {rng('105', '106')}"),
        ("name pick list, 2-char prefix", f"select {COLS} from 고객 where {m} >= '{name[:2]}' and {m} < '{name[0]}{chr(ord(name[1]) + 1)}' order by {m}, {n}"),
        ("name pick list, 1-char prefix", f"select {COLS} from 고객 where {m} >= '{name[0]}' and {m} < '{chr(ord(name[0]) + 1)}' order by {m}, {n}"),
        ("step next by number", f"select 고객번호, 고객명, 사업장코드 from 고객 where {n} > '1050500' order by {n} limit 1"),
        ("step next by name (tie)", f"select 고객번호, 고객명, 사업장코드 from 고객 where {m} = '{name}' and {n} > '1050500' order by {n} limit 1"),
        ("step next by name (next name)", f"select 고객번호, 고객명, 사업장코드 from 고객 where {m} > '{name}' order by {m}, {n} limit 1"),
        ("cursor refresh (one key)", "select 고객번호, 고객명, 사업장코드 from 고객 where 고객번호 = '1050500' order by 고객번호 limit 1"),
        ("unpaid lines of one customer due before a date",
         "select 회수, 예정일, 금액 - coalesce(납부금액, 0) as 남은 from 고객할부 where 고객번호 = '1050500' "
         "and 납부 is not true and 예정일 < '2025-06-01' order by 예정일"),
        ("former LIKE number search, 3-char prefix", f"select {COLS}, 총금액 from 고객 where 고객번호 like '105%' escape '\\' order by 고객명, 고객번호"),
        ("former held cursor (all customers by name)", "select 고객명, 고객번호, 사업장코드 from 고객 order by 고객명"),
    ]


def report(label, ms):
    ms.sort()
    print(f"{label:<50}\t{statistics.median(ms):8.2f}\t{ms[0]:8.2f}\t{ms[-1]:8.2f}", flush=True)


def run_sqlite(folder, runs, plans):
    path = os.path.join(folder, "custom.db")
    def shell(script):
        return subprocess.run(["sqlite3", path], input=script, capture_output=True, text=True, check=True).stdout
    name = shell("select 고객명 from 고객 where 고객번호 = '1050500';").strip()
    for label, sql in statements(False, name):
        script = ".output /dev/null\n" + sql + ";\n.timer on\n" + (sql + ";\n") * runs
        ms = [float(x) * 1000 for x in re.findall(r"Run Time: real ([0-9.]+)", shell(script))]
        report(label, ms)
        if plans:
            for line in shell("explain query plan " + sql + ";").splitlines()[1:]:
                print("    plan:", line)


def run_pg(conninfo, runs, plans):
    def psql(script):
        return subprocess.run(["psql", conninfo, "-X", "-q", "-A", "-t"], input=script, capture_output=True,
                              text=True, check=True).stdout
    name = psql("set search_path to custom;\nselect 고객명 from 고객 where 고객번호 = '1050500';").strip()
    for label, sql in statements(True, name):
        script = "set search_path to custom;\n\\o /dev/null\n" + (sql + ";\n") + "\\timing on\n" + (sql + ";\n") * runs
        ms = [float(x) for x in re.findall(r"Time: ([0-9.]+) ms", psql(script))]
        report(label, ms)
        if plans:
            for line in psql("set search_path to custom;\nexplain " + sql + ";").splitlines():
                print("    plan:", line)


if __name__ == "__main__":
    a = argparse.ArgumentParser()
    a.add_argument("--sqlite")
    a.add_argument("--pg")
    a.add_argument("--runs", type=int, default=21)
    a.add_argument("--plans", action="store_true")
    o = a.parse_args()
    if o.sqlite:
        run_sqlite(o.sqlite, o.runs, o.plans)
    if o.pg:
        run_pg(o.pg, o.runs, o.plans)
