#!/usr/bin/env python3
"""Prints the slowest tests of a ctest run from its output: slowest-tests.py LOG [COUNT]."""
import re
import sys

LINE = re.compile(r"Test\s+#\d+: (\S+).*?\s([\d.]+) sec\s*$")


def main():
    path, count = sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 10
    rows = []
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            m = LINE.search(line)
            if m:
                rows.append((float(m.group(2)), m.group(1)))
    for seconds, name in sorted(rows, reverse=True)[:count]:
        print(f"{seconds:8.1f} s  {name}")


if __name__ == "__main__":
    main()
