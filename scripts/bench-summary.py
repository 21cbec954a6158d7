#!/usr/bin/env python3
"""The medians and counts of a sumvera-bench run.

Reads the output of one or more runs (files, or folders of *.log files). Each benchmark marks
the side that judges a figure "[judged]", the side of a flat goal "[flat]" and a floor of the
figure's own kind "[floor]"; a figure with neither of the first two is for reading only. A judged figure's goal is 1.5x of its bare side, a flat one's
1.25x of the same at the smaller size.

    scripts/bench-summary.py [--list] RUN...
    scripts/bench-summary.py --table LABEL=RUN...

--list names the judged figures above 1.5x and the flat ones above 1.25x; --table prints a
Markdown table of every judged and flat figure, a column each run and engine, and the floors
marked beside a judged figure.
"""
import os
import re
import statistics
import sys

JUDGED_GOAL = 1.5
FLAT_GOAL = 1.25

HEAD = re.compile(r'^== (\S+) \[(SQLite|PostgreSQL)\]')
MARKS = r'((?:\s+\[(?:judged|flat|floor)\])*)'
FIGURE = re.compile(r'^   \s*(\S.*?)\s{2,}([\d,]+\.\d+)\s{3}(.*?)\s+([\d,]+\.\d+)\s+([\d.]+)x' + MARKS + r'\s*$')
MORE = re.compile(r'^\s{30,}(\S.*?)\s+([\d,]+\.\d+)\s+([\d.]+)x' + MARKS + r'\s*$')


def number(text):
    return float(text.replace(',', ''))


def side(name, ms, ratio, marks):
    return {'name': name.strip(), 'ms': number(ms), 'ratio': float(ratio),
            'judged': '[judged]' in marks, 'flat': '[flat]' in marks, 'floor': '[floor]' in marks}


def parse(path):
    """The figures of one run's output, each with its sides and the marks on them."""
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
                           'sides': [side(m.group(3), m.group(4), m.group(5), m.group(6))]}
                figures.append(current)
                continue
            m = MORE.match(line)
            if m and current is not None:
                current['sides'].append(side(m.group(1), m.group(2), m.group(3), m.group(4)))
            elif not line.strip():
                current = None
    return figures


def marked(figure, mark):
    return next((s for s in figure['sides'] if s[mark]), None)


def load(path):
    if os.path.isdir(path):
        figures = []
        for name in sorted(os.listdir(path)):
            if name.endswith('.log'):
                figures += parse(os.path.join(path, name))
        return figures
    return parse(path)


def counts(figures, engine):
    """The judged and the flat rows of one engine: (ratio, figure, side)."""
    judged = [(s['ratio'], f, s) for f in figures if f['engine'] == engine for s in [marked(f, 'judged')] if s]
    flat = [(s['ratio'], f, s) for f in figures if f['engine'] == engine for s in [marked(f, 'flat')] if s]
    return judged, flat


def summary(figures, listed, out):
    for engine in ('SQLite', 'PostgreSQL'):
        judged, flat = counts(figures, engine)
        if not judged and not flat:
            continue
        ratios = [r[0] for r in judged]
        if judged:
            out(f'{engine}: {len(judged)} judged figures, median {statistics.median(ratios):.2f}x; '
                f'above 1.5x {sum(r > JUDGED_GOAL for r in ratios)}, above 2x {sum(r > 2 for r in ratios)}')
        else:
            out(f'{engine}: 0 judged figures')
        flats = [r[0] for r in flat]
        if flat:
            out(f'{engine}: {len(flat)} flat figures, median {statistics.median(flats):.2f}x; '
                f'above 1.25x {sum(r > FLAT_GOAL for r in flats)}')
        else:
            out(f'{engine}: 0 flat figures')
        if listed:
            for ratio, f, s in sorted(judged, key=lambda r: -r[0]):
                if ratio > JUDGED_GOAL:
                    out(f"  {ratio:5.2f}x  {f['bench']}: {f['figure']} ({f['ms']:.2f} ms) "
                        f"against {s['name']} ({s['ms']:.2f} ms)")
            for ratio, f, s in sorted(flat, key=lambda r: -r[0]):
                if ratio > FLAT_GOAL:
                    out(f"  {ratio:5.2f}x  flat  {f['bench']}: {f['figure']} ({f['ms']:.2f} ms) "
                        f"against {s['name']} ({s['ms']:.2f} ms)")


def table(runs, out):
    """One row a judged or flat figure, one column a run and engine."""
    columns, rows = [], {}
    for label, figures in runs:
        for engine in ('SQLite', 'PostgreSQL'):
            judged, flat = counts(figures, engine)
            if not judged and not flat:
                continue
            column = f'{label} {engine}' if label else engine
            columns.append(column)
            for kind, found in (('judged', judged), ('flat', flat)):
                for ratio, f, s in found:
                    row = rows.setdefault((f['bench'], f['figure'], kind), {'sides': [], 'ratios': {}, 'floors': []})
                    if s['name'] not in row['sides']:
                        row['sides'].append(s['name'])
                    row['ratios'].setdefault(column, f'{ratio:.2f}x')
                    floor = marked(f, 'floor') if kind == 'judged' else None
                    if floor:
                        row['floors'].append(f"{column} {floor['ratio']:.2f}x of {floor['name']}")
    out('| benchmark | figure | kind | against | ' + ' | '.join(columns) + ' | floor |')
    out('|---|---|---|---|' + '---|' * len(columns) + '---|')
    for (bench, figure, kind), row in rows.items():
        cells = [row['ratios'].get(c, '') for c in columns]
        cells = [f'**{c}**' if c and float(c[:-1]) > (JUDGED_GOAL if kind == 'judged' else FLAT_GOAL) else c
                 for c in cells]
        sides = '; '.join(row['sides']).replace('|', '\\|')
        floors = '; '.join(row['floors']).replace('|', '\\|')
        out(f"| `{bench}` | {figure.replace('|', chr(92) + '|')} | {kind} | {sides} | " + ' | '.join(cells) +
            f' | {floors} |')


def main(argv, out=print):
    if '--table' in argv:
        runs = []
        for arg in (a for a in argv if a != '--table'):
            label, _, path = arg.rpartition('=') if '=' in arg else ('', '', arg)
            runs.append((label, load(path)))
        table(runs, out)
        return 0
    listed = '--list' in argv
    paths = [a for a in argv if a != '--list']
    if not paths:
        sys.stderr.write(__doc__)
        return 2
    figures = []
    for path in paths:
        figures += load(path)
    summary(figures, listed, out)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
