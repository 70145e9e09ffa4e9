# peer_openpyxl.py FILE [RUNS]: openpyxl in read-only mode reads every cell
# of the first sheet and makes its value a text; prints the best time.
import sys
import time

import openpyxl

path = sys.argv[1]
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 1
best = float("inf")
cells = checksum = 0
for _ in range(runs):
    t0 = time.perf_counter()
    wb = openpyxl.load_workbook(path, read_only=True)
    ws = wb.worksheets[0]
    cells = checksum = 0
    for row in ws.iter_rows(values_only=True):
        for value in row:
            cells += 1
            if value is not None:
                checksum += len(str(value))
    wb.close()
    best = min(best, (time.perf_counter() - t0) * 1000)
print(f"{best:.1f} ms  cells {cells}  checksum {checksum}")
