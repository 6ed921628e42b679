# Reference for bench_ledgers: writes the rows read from argv[1] (fields separated by U+001F,
# one row per line) with Python's csv module, every field quoted, ";" between fields, LF after
# each row; prints the seconds the writing took.
import csv
import sys
import time

with open(sys.argv[1], encoding="utf-8") as source:
    rows = [line.rstrip("\n").split("\x1f") for line in source]
start = time.perf_counter()
with open(sys.argv[2], "w", encoding="utf-8", newline="") as target:
    writer = csv.writer(target, delimiter=";", quoting=csv.QUOTE_ALL, lineterminator="\n")
    writer.writerows(rows)
print(time.perf_counter() - start)
