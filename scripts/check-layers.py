#!/usr/bin/env python3
"""Fails when an include reaches up a layer or across modules, or is not path-qualified.

Layers, lowest first; a file may include its own folder and the folders below it.
Module folders share one rank and never include each other; the programs sit on top.
Inside a layer, family folders sit on the layer's base files. Document and upkeep families
include the base alone, never another family (the base files include no family either),
save the few a family is declared to sit on; in the print sources a family may include the
base and the families listed before it, never those after; report families never
include each other, and only the reports' top (the window registry) includes them.
Nothing branches on the engine (DbEngine) but db/ and storvane/, which picks the storage a
company is made in: a layer's engine parts are chosen through partOfEngine (db/EngineParts.h).
Past db/, a query's rows are read by nextRow (db/NextRow.h), never by the query's own next(),
and the engine's bulk paths go by their connection (Connection::bulkRead, bulkLoad). Every
statement, a dialect's too, goes by its connection: none is sent on the connection's handle
outside db/Connection.cpp (raw_statements).
A file is changed, given rights, renamed or removed by its path only on the road of shared and
temporary folders (core/SharedFiles.h) and in the few files listed in BY_NAME_ALLOWED; a QFile
is opened for writing by its path only there and by the writers listed in WRITE_BY_NAME_ALLOWED.
"""
import os
import re
import sys

LAYERS = [["core"], ["db"], ["schema"], ["settings"], ["catalog"], ["postings"], ["runs"], ["balances"], ["costing"],
          ["opendebts"], ["rules"], ["numbering"], ["documents"], ["upgrade"], ["session"],
          ["widgets"], ["control"], ["forms"], ["formprint"], ["printsources"], ["reportengine"], ["upkeep"], ["popups"], ["pages"], ["masters", "ledger", "trading", "stock", "debts", "bank", "vat", "printing", "reports", "tools"],
          ["sumvera", "storvane"]]
RANK = {folder: i for i, group in enumerate(LAYERS) for folder in group}
# The answers of modal windows stand in for the user beside the benchmarks and the tests.
SPECIAL = {"answers": len(LAYERS), "bench": len(LAYERS), "tests": len(LAYERS)}
_ORDERED = ["ledger", "trading", "orders", "stock", "debts", "settlements", "cheques", "bank", "otherincome", "tax",
            "vouchers"]
FAMILIES = {"documents": (_ORDERED, "alone"), "printsources": (_ORDERED, "ordered"),
            "reports": (["system", "trading", "stock", "ledger", "debts", "bank", "tax"], "apart"),
            "upkeep": (["backup", "copying", "transfer", "clearing"], "alone")}
# The families a family may include beside the base, per layer: purchase orders and
# quotations are made of the trading documents' lines, references and totals; the company
# transfer copies through the copying room.
SITS_ON = {"documents": {"orders": {"trading"}}, "upkeep": {"transfer": {"copying"}}}


def family_problem(rel, layer, target):
    """Why an include inside one layer breaks the family rule, or None."""
    names, mode = FAMILIES[layer]
    parts = rel.split(os.sep)
    own = parts[1] if len(parts) > 2 else None
    goal = target.split("/")
    into = goal[1] if len(goal) > 2 else None
    if own is not None and own not in names:
        return f"{rel}: family folder {own} is not listed in check-layers.py"
    if into is None or into == own:
        return None
    if into not in names:
        return f"{rel}: includes \"{target}\" from an unlisted family folder"
    if own is None:
        return None if mode == "apart" else f"{rel}: a base file includes the family \"{target}\""
    if mode == "alone":
        if into in SITS_ON.get(layer, {}).get(own, ()):
            return None
        return f"{rel}: includes \"{target}\", another family (a family includes the base alone)"
    if mode == "apart" or names.index(into) > names.index(own):
        return f"{rel}: includes \"{target}\", a family beside or after its own"
    return None


root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
include = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
problems = []


def sources(tops):
    """(top folder, path relative to the root, text) of every source file below the tops."""
    for top in sorted(tops):
        base = os.path.join(root, top)
        if not os.path.isdir(base):
            continue
        for folder, _, files in os.walk(base):
            for name in files:
                if name.endswith((".h", ".cpp")):
                    path = os.path.join(folder, name)
                    yield top, os.path.relpath(path, root), open(path, encoding="utf-8").read()


for top, rel, text in sources(set(RANK) | set(SPECIAL)):
    owner = rel.split(os.sep)[1] if top == "tests" and rel.count(os.sep) > 1 else top
    rank = RANK.get(owner, SPECIAL.get(owner, len(LAYERS)))
    for target in include.findall(text):
        if target.endswith(".moc"):
            continue
        first = target.split("/")[0]
        if top in FAMILIES and first == top:
            why = family_problem(rel, top, target)
            if why:
                problems.append(why)
        if "/" not in target:
            problems.append(f"{rel}: include \"{target}\" is not path-qualified")
        elif first in RANK:
            if RANK[first] > rank or (RANK[first] == rank and first != owner and owner in RANK):
                problems.append(f"{rel}: includes \"{target}\", a layer above or a sibling module")
        elif top != "tests" and first in ("tests", "support"):
            problems.append(f"{rel}: includes test code \"{target}\"")
# An engine branch: a comparison with an engine, or a case of one.
engine_branch = re.compile(r'(?:[=!]=\s*DbEngine::|DbEngine::\w+\s*[=!]=|\bcase\s+DbEngine::)')
for _, rel, text in sources(set(RANK) - {"db", "storvane"}):
    for m in engine_branch.finditer(text):
        line = text.count("\n", 0, m.start()) + 1
        problems.append(f"{rel}:{line}: branches on the engine outside the dialect")
# A query's rows read past db/ go by nextRow (db/NextRow.h), which tells a read that ended by a
# failure; a bare next() would take part of the rows for all of them.
query_name = re.compile(r'\b(?:QSqlQuery|ReusedQuery)\s*[&*]?\s*(\w+)\s*[(=;{,)]|'
                        r'\bstd::unique_ptr<QSqlQuery>\s*&?\s*(\w+)|'
                        r'\bauto\s*&?\s*(\w+)\s*=\s*[\w.>-]*\b(?:Query|QueryReused|Prepare)\(')
bare_next = re.compile(r'(?:\b(\w+)|\b(?:Query|QueryReused)\([^;]*?\))\s*(?:\.|->)next\(\)')
texts = {rel: text for _, rel, text in sources(set(RANK) - {"db"})}
for rel, text in texts.items():
    stem = os.path.splitext(rel)[0]
    names = set()
    for own in (text, texts.get(stem + ".h", "")):
        for m in query_name.finditer(own):
            names.update(n for n in m.groups() if n)
    for m in bare_next.finditer(text):
        if m.group(1) is None or m.group(1) in names:
            line = text.count("\n", 0, m.start()) + 1
            problems.append(f"{rel}:{line}: reads a query's rows by next(), not nextRow (db/NextRow.h)")
# The engine's bulk paths past db/ go by their connection (Connection::bulkRead, bulkLoad),
# which tells a session lost among their rows in Thai as a statement's; the dialect's own,
# given the driver's database, would pass the engine's words on.
bulk_direct = re.compile(r'\bbulk(?:Load|Read)\(\s*[\w.>()-]*\bdatabase\(\)')
for rel, text in texts.items():
    for m in bulk_direct.finditer(text):
        line = text.count("\n", 0, m.start()) + 1
        problems.append(f"{rel}:{line}: runs the engine's bulk path by the dialect, not by its connection")
# A file of a shared or temporary folder goes by one road (core/SharedFiles.h): opened once
# through its folder's descriptor, never through a link, its kind, second name and owner
# checked on what was opened, and its rights, contents and removal done through that. A call
# that changes a file by its path beside that road is refused: QSaveFile (it writes through a
# link, a dangling one included), rights given, a file removed or renamed by its name. Allowed:
# the road's own files, the scratch folders of the temporary folder, and the writer of a file
# the user names (put in place whole, its rights given through the file itself).
BY_NAME_ALLOWED = {"core/SharedFiles.h", "core/SharedFiles.cpp", "core/ProcessFolders.cpp", "core/WholeFile.cpp"}
by_name = re.compile(r'\bQSaveFile\b|\bsetPermissions\s*\(|\bQ(?:File|Dir)::(?:remove|rename|link|rmdir|rmpath)\s*\(|'
                     r'\bremoveRecursively\s*\(|\.remove\(\s*\)|(?<![\w.>:])(?:::)?(?:chmod|unlink|rmdir|rename)\s*\(|'
                     r'\bstd::filesystem::(?:rename|remove|remove_all|permissions)\b')
comment = re.compile(r'//.*$', re.M)
for _, rel, text in sources(set(RANK)):
    if rel in BY_NAME_ALLOWED:
        continue
    code = comment.sub("", text)
    for m in by_name.finditer(code):
        line = code.count("\n", 0, m.start()) + 1
        problems.append(f"{rel}:{line}: changes a file by its path, beside the road of shared folders "
                        f"(core/SharedFiles.h)")

# A QFile opened for writing by its path follows a link put at that name (a dangling one
# makes the file where it points): past the road of shared and temporary folders, only the
# writers listed here open one so, each for its reason.
WRITE_BY_NAME_ALLOWED = {
    # a writer of a file the user chose and names (not put in place whole: it appends), theirs
    # to name, a link included
    "core/mExportList.cpp": "a result list appended to the file the user chose",
    # a file of the run's own scratch folder (processfolders::make: this account's alone)
    "core/ShapedText.cpp": "a font copy in the run's own scratch folder",
}
qfile_declared = re.compile(r'\bQFile\s+(\w+)\s*[({]')
write_mode = re.compile(r'\b(?:WriteOnly|ReadWrite|Append|Truncate|NewOnly)\b')


def opened_for_writing(code):
    """(offset, name) of each QFile of the code opened with a write mode, named in the call
    or held by the variable the call names."""
    for d in qfile_declared.finditer(code):
        name = d.group(1)
        for o in re.finditer(r'\b' + name + r'\s*(?:\.|->)open\(', code):
            depth, end = 1, o.end()
            while depth and end < len(code):
                depth += {"(": 1, ")": -1}.get(code[end], 0)
                end += 1
            arg = code[o.end():end - 1].strip()
            held = re.fullmatch(r'\w+', arg) and re.search(r'\b' + arg + r'\b\s*=[^;]*' + write_mode.pattern, code)
            if write_mode.search(arg) or held:
                yield o.start(), name


for _, rel, text in sources(set(RANK)):
    if rel in BY_NAME_ALLOWED or rel in WRITE_BY_NAME_ALLOWED:
        continue
    code = comment.sub("", text)
    for at, name in opened_for_writing(code):
        line = code.count("\n", 0, at) + 1
        problems.append(f"{rel}:{line}: opens the file {name} for writing by its path, beside the road of shared "
                        f"folders (core/SharedFiles.h) and the whole-file writer (core/WholeFile.h)")


def raw_statements():
    """Statements sent on a connection's own handle past its one road for failures.

    A query made on the handle a dialect is given (db, m_db) or on a connection's database()
    runs where the connection does not tell its failures: a session lost there reaches the
    user in the server's own words. Only db/Connection.cpp sends on the handle; everything
    else goes by Connection::Execute, Query, Scalar or Prepare. A handle of its own (a lock
    file's, an outside source's) is not a connection's.
    """
    on_handle = re.compile(r'\bQSqlQuery\s*(?:\w+\s*)?\(\s*(?:(?:m_)?db|[\w.>()-]*\bdatabase\(\))\s*\)')
    found = []
    for _, rel, text in sources(set(RANK)):
        if rel == os.path.join("db", "Connection.cpp"):
            continue
        for m in on_handle.finditer(text):
            line = text.count("\n", 0, m.start()) + 1
            found.append(f"{rel}:{line}: sends a statement on the connection's handle, past its road for failures")
    return found


problems += raw_statements()
if problems:
    print("\n".join(problems))
    sys.exit(1)
