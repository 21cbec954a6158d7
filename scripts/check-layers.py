#!/usr/bin/env python3
"""Fails when an include reaches up a layer or across modules, or is not path-qualified.

Layers, lowest first; a file may include its own folder and the folders below it.
Module folders share one rank and never include each other; the programs sit on top.
"""
import os
import re
import sys

LAYERS = [["core"], ["db"], ["schema"], ["postings"], ["documents"], ["session"], ["widgets"], ["control"], ["forms"], ["formprint"], ["reportengine"],
          ["upkeep"], ["popups"], ["masters", "ledger", "trading", "stock", "debts", "bank", "printing", "reports", "tools"],
          ["sumvera", "storvane"]]
RANK = {folder: i for i, group in enumerate(LAYERS) for folder in group}
SPECIAL = {"bench": len(LAYERS), "tests": len(LAYERS)}

root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
include = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
problems = []
for top in sorted(set(RANK) | set(SPECIAL)):
    base = os.path.join(root, top)
    if not os.path.isdir(base):
        continue
    for folder, _, files in os.walk(base):
        for name in files:
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, root)
            owner = rel.split(os.sep)[1] if top == "tests" and rel.count(os.sep) > 1 else top
            rank = RANK.get(owner, SPECIAL.get(owner, len(LAYERS)))
            for target in include.findall(open(path, encoding="utf-8").read()):
                if target.endswith(".moc"):
                    continue
                first = target.split("/")[0]
                if "/" not in target:
                    problems.append(f"{rel}: include \"{target}\" is not path-qualified")
                elif first in RANK:
                    if RANK[first] > rank or (RANK[first] == rank and first != owner and owner in RANK):
                        problems.append(f"{rel}: includes \"{target}\", a layer above or a sibling module")
                elif top != "tests" and first in ("tests", "support"):
                    problems.append(f"{rel}: includes test code \"{target}\"")
if problems:
    print("\n".join(problems))
    sys.exit(1)
