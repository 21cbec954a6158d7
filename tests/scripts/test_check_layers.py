#!/usr/bin/env python3
"""scripts/check-layers.py on a small tree of its own: a QFile opened for writing by its path
is refused, by a write mode named in the call or held by the variable it names, save in the
writers listed as exceptions; a QFile opened to read passes."""
import os
import subprocess
import sys
import tempfile

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-layers.py")

FILES = {
    "core/Reads.cpp": 'void r(const QString& p) { QFile f(p); f.open(QIODevice::ReadOnly); }\n',
    "core/Writes.cpp": 'void w(const QString& p) {\n    QFile f(p);\n    f.open(QIODevice::WriteOnly);\n}\n',
    "core/WritesByMode.cpp": ('void w(const QString& p, bool add) {\n    QFile out(p);\n'
                              '    const QIODevice::OpenMode mode = add ? QIODevice::Append : QIODevice::Truncate;\n'
                              '    out.open(mode);\n}\n'),
    "core/mExportList.cpp": 'void w(const QString& p) { QFile f(p); f.open(QIODevice::WriteOnly); }\n',
}


def main():
    with tempfile.TemporaryDirectory() as root:
        for rel, text in FILES.items():
            os.makedirs(os.path.join(root, os.path.dirname(rel)), exist_ok=True)
            with open(os.path.join(root, rel), "w", encoding="utf-8") as f:
                f.write(text)
        run = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)
    told = run.stdout.splitlines()
    expected = {"core/Writes.cpp:3", "core/WritesByMode.cpp:4"}
    found = {":".join(line.split(":")[:2]) for line in told}
    failures = []
    if run.returncode != 1:
        failures.append(f"ended with {run.returncode}, not 1")
    if found != expected:
        failures.append(f"refused {sorted(found)}, not {sorted(expected)}")
    if not all("for writing by its path" in line for line in told):
        failures.append("a refusal does not say what it refuses")
    if failures:
        print("\n".join(failures + told + [run.stderr]))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
