#!/usr/bin/env python3
"""The medians and counts of a sumvera-bench run.

Reads the output of one or more runs (files, or folders of *.log files) and judges each figure
against its last comparison that is neither a flat one (the same at another size) nor one of
another kind (the engine alone, a find of one row, a goal, a bound on a turn); the bare sides'
own figures and the experiments are not judged. The backup's figures are judged against the
engine's copy that deflates or inflates as the archive does.

    scripts/bench-summary.py [--list] RUN...
"""
import os
import re
import statistics
import sys

HEAD = re.compile(r'^== (\S+) \[(SQLite|PostgreSQL)\]')
FIGURE = re.compile(r'^   \s*(\S.*?)\s{2,}([\d,]+\.\d+)\s{3}(.*?)\s+([\d,]+\.\d+)\s+([\d.]+)x\s*$')
MORE = re.compile(r'^\s{30,}(\S.*?)\s+([\d,]+\.\d+)\s+([\d.]+)x\s*$')

NOT_JUDGING = [re.compile(p) for p in (
    r'^[\d,]+ (rows|accounts)$', r'^500, none earlier$', r'^at [\d,]+', r'^bare at ', r'^bare with [\d,]+ stored',
    r'flat test', r'^the same among', r'^the same at', r'^the same with [\d,]+ stored', r'^the store at ',
    r'^the same, empty company$', r'^the same, [\d,]+ ', r'^engine alone', r'^find one row', r'^goal',
    r'^read the (first|last) page by name', r'^on [\d,]+ rows', r'a tenth', r'^a save, no transfer',
    r'smaller company', r'^the same in a company of', r'^[\d,]+ (customers|persons|products)', r'longest step')]
NOT_JUDGED = [re.compile(p) for p in (r'^bare ', r'^engine ', r'flat')]
EXPERIMENTS = {'sqlite-driver', 'receipts-fill'}  # the driver against the C API; a flat goal
BACKUP = {
    'backup': ('sqlite3 .backup (online) and deflate', 'psql \\copy out and deflate'),
    'restore': ('inflate and sqlite3 .restore over a company', 'inflate, and psql \\copy in with the key built after'),
    'of which the archive check': ('inflate and sqlite3 .restore over a company',
                                   'inflate, and psql \\copy in with the key built after'),
    'backup and restore': ('online and deflated, and back over a company',
                           'dump deflated, inflated and loaded with the key built after'),
}


def number(text):
    return float(text.replace(',', ''))


def parse(path):
    figures, bench, engine, current = [], None, None, None
    with open(path, errors='replace') as f:
        for line in f:
            line = line.rstrip('\n')
            m = HEAD.match(line)
            if m:
                bench, engine, current = m.group(1), m.group(2), None
                continue
            if bench is None:
                continue
            m = FIGURE.match(line)
            if m and not line.strip().startswith('figure '):
                current = {'bench': bench, 'engine': engine, 'figure': m.group(1).strip(), 'ms': number(m.group(2)),
                           'sides': [(m.group(3).strip(), number(m.group(4)), float(m.group(5)))]}
                figures.append(current)
                continue
            m = MORE.match(line)
            if m and current is not None:
                current['sides'].append((m.group(1).strip(), number(m.group(2)), float(m.group(3))))
            elif not line.strip():
                current = None
    return figures


def judged(figure):
    if figure['bench'] in EXPERIMENTS:
        return None
    if figure['bench'] == 'backup':
        return next((s for s in figure['sides'] if s[0] in BACKUP.get(figure['figure'], ())), None)
    if any(p.search(figure['figure']) for p in NOT_JUDGED):
        return None
    sides = [s for s in figure['sides'] if not any(p.search(s[0]) for p in NOT_JUDGING)]
    return sides[-1] if sides else None


def load(paths):
    figures = []
    for path in paths:
        if os.path.isdir(path):
            for name in sorted(os.listdir(path)):
                if name.endswith('.log'):
                    figures += parse(os.path.join(path, name))
        else:
            figures += parse(path)
    return figures


def main(argv):
    listed = '--list' in argv
    figures = load([a for a in argv if a != '--list'])
    for engine in ('SQLite', 'PostgreSQL'):
        rows = [(j[2], f, j) for f in figures if f['engine'] == engine for j in [judged(f)] if j]
        if not rows:
            continue
        ratios = [r[0] for r in rows]
        print(f'{engine}: {len(rows)} judged figures, median {statistics.median(ratios):.2f}x; '
              f'above 1.5x {sum(r > 1.5 for r in ratios)}, above 2x {sum(r > 2 for r in ratios)}')
        if listed:
            for ratio, f, j in sorted(rows, key=lambda r: -r[0]):
                if ratio > 1.5:
                    print(f"  {ratio:5.2f}x  {f['bench']}: {f['figure']} ({f['ms']:.2f} ms) against {j[0]} ({j[1]:.2f} ms)")


if __name__ == '__main__':
    main(sys.argv[1:])
