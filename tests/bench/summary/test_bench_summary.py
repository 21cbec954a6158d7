#!/usr/bin/env python3
"""scripts/bench-summary.py on a small sample of a run's output: each figure judged by the side
its benchmark marks, flat figures counted apart, informative ones left out."""
import importlib.util
import os
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, '..', '..', '..', 'scripts', 'bench-summary.py')
SAMPLE = os.path.join(HERE, 'sample.log')
# Figures of the judging rules kept apart from the sample (read as a file, not with the folder's
# *.log): a part of a restore for reading only, the forms' steps judged by their bare windows
# and flat against the middle size, their idle work flat alone.
JUDGING = os.path.join(HERE, 'judging.txt')

spec = importlib.util.spec_from_file_location('bench_summary', SCRIPT)
summary = importlib.util.module_from_spec(spec)
spec.loader.exec_module(summary)


def run(*args):
    lines = []
    code = summary.main(list(args), out=lines.append)
    return code, lines


class BenchSummaryTest(unittest.TestCase):
    def test_each_figure_is_read_with_its_marked_sides(self):
        figures = summary.parse(SAMPLE)
        by_name = {(f['engine'], f['figure']): f for f in figures}
        self.assertEqual(len(figures), 8)  # the office's figure has no side to print
        shown = by_name[('SQLite', 'window shown (query, first 50 rows)')]
        self.assertEqual([s['ratio'] for s in shown['sides']], [25.4, 2.36, 1.22])
        self.assertEqual(summary.marked(shown, 'judged')['name'], "the same, with the window's controls (fastest of 5)")
        # The judging side need not be the last one.
        again = by_name[('SQLite', 'show again')]
        self.assertEqual(summary.marked(again, 'judged')['ms'], 0.34)
        # A figure may be judged and flat at once, by two sides.
        delete = by_name[('SQLite', 'delete (1,000 cheques)')]
        self.assertEqual(summary.marked(delete, 'judged')['ratio'], 2.0)
        self.assertEqual(summary.marked(delete, 'flat')['name'], 'the store at 1,000')
        self.assertEqual(summary.marked(delete, 'floor')['ratio'], 0.5)
        # Thousands in the times, and a figure with no mark at all.
        self.assertEqual(by_name[('SQLite', 'save, flat (100,000 open documents)')]['ms'], 1234.5)
        levels = by_name[('SQLite', "bare grid's window and its headings, shown")]
        self.assertIsNone(summary.marked(levels, 'judged'))
        self.assertIsNone(summary.marked(levels, 'flat'))

    def test_the_medians_and_counts_of_each_engine(self):
        code, lines = run(SAMPLE)
        self.assertEqual(code, 0)
        self.assertEqual(lines, [
            'SQLite: 4 judged figures, median 1.60x; above 1.5x 2, above 2x 0',
            'SQLite: 3 flat figures, median 1.33x; above 1.25x 2',
            'PostgreSQL: 1 judged figures, median 1.10x; above 1.5x 0, above 2x 0',
            'PostgreSQL: 0 flat figures',
        ])

    def test_the_list_names_the_figures_over_their_goals(self):
        _, lines = run('--list', SAMPLE)
        listed = [line for line in lines if line.startswith('  ')]
        self.assertEqual(listed, [
            "   2.00x  journal-voucher: delete (1,000 cheques) (4.00 ms) against bare DELETEs of the same rows (2.00 ms)",
            "   1.70x  journal-voucher: show again (0.57 ms) against bare reads and a bare window of its grids filled "
            "(0.34 ms)",
            "   6.38x  flat  search: its longest turn of idle time (1.54 ms) against on 1,000 rows: flat test (0.24 ms)",
            "   1.33x  flat  journal-voucher: delete (1,000 cheques) (4.00 ms) against the store at 1,000 (3.00 ms)",
        ])

    def test_the_table_has_a_row_a_figure_and_a_column_a_run_and_engine(self):
        _, lines = run('--table', 'disk=' + SAMPLE, 'memory=' + HERE)
        self.assertEqual(lines[0], '| benchmark | figure | kind | against | disk SQLite | disk PostgreSQL | '
                                   'memory SQLite | memory PostgreSQL | floor |')
        rows = {tuple(c.strip() for c in line.strip('|').split('|')[:3]): line for line in lines[2:]}
        self.assertEqual(len(rows), 7)
        shown = rows[('`search`', 'window shown (query, first 50 rows)', 'judged')]
        self.assertTrue(shown.endswith('| 1.22x | 1.10x | 1.22x | 1.10x |  |'), shown)
        # A floor marked beside a judged figure, in each run that marks it.
        self.assertTrue(rows[('`journal-voucher`', 'delete (1,000 cheques)', 'judged')].endswith(
            '| disk SQLite 0.50x of bare DELETEs row by row; memory SQLite 0.50x of bare DELETEs row by row |'))
        # Over the goal in bold: 1.5x for a judged figure, 1.25x for a flat one.
        self.assertIn('| **1.33x** |', rows[('`journal-voucher`', 'delete (1,000 cheques)', 'flat')])
        self.assertIn('| 1.23x |', rows[('`journal-voucher`', 'save, flat (100,000 open documents)', 'flat')])
        self.assertIn('| 1.50x |', rows[('`search`', 'find typed at once: no match', 'judged')])

    def test_the_judging_of_parts_forms_and_committed_bare_sides(self):
        by_name = {f['figure']: f for f in summary.parse(JUDGING)}
        # A bare side timed with its commit judges as any other.
        self.assertEqual(summary.marked(by_name['transfer January again [1,000,000 lines]'], 'judged')['ms'], 1400.0)
        # A part of the restore beside its own part bare, for reading: neither judged nor flat.
        check = by_name['of which the archive check']
        self.assertEqual(check['sides'][0]['ratio'], 7.55)
        self.assertIsNone(summary.marked(check, 'judged'))
        self.assertIsNone(summary.marked(check, 'flat'))
        # A form's step: flat against the middle size (the smaller size unmarked), judged by its
        # bare window; its idle work flat alone, the engine alone beside it for reading.
        opened = by_name['open the form']
        self.assertEqual(summary.marked(opened, 'flat')['name'], '1,000 rows')
        self.assertEqual(summary.marked(opened, 'judged')['ratio'], 1.06)
        idle = by_name['both finds: work in idle time']
        self.assertEqual(summary.marked(idle, 'flat')['ratio'], 11.1)
        self.assertIsNone(summary.marked(idle, 'judged'))
        # A side with no ratio ends nothing: the figure after it is read with its own sides.
        self.assertEqual([s['ratio'] for s in by_name['save one account']['sides']], [1.03, 18.2])
        _, lines = run('--list', JUDGING)
        self.assertEqual(lines, [
            'SQLite: 5 judged figures, median 1.44x; above 1.5x 2, above 2x 2',
            'SQLite: 4 flat figures, median 1.03x; above 1.25x 1',
            "  18.20x  chart-of-accounts: save one account (0.31 ms) against bare reads in a bare window of the "
            "form's fields (0.02 ms)",
            '   2.29x  ledger-runs: transfer January again [1,000,000 lines] (3209.00 ms) against bare UPDATE ... '
            'FROM, DELETEs and INSERT ... SELECTs (1400.00 ms)',
            '  11.10x  flat  master-form: both finds: work in idle time (11.68 ms) against 1,000 rows (1.05 ms)',
        ])
        _, lines = run('--table', 'memory=' + JUDGING)
        rows = {tuple(c.strip() for c in line.strip('|').split('|')[:3]) for line in lines[2:]}
        self.assertEqual(rows, {
            ('`ledger-runs`', 'transfer January again [1,000,000 lines]', 'judged'),
            ('`backup`', 'restore', 'judged'),
            ('`master-form`', 'open the form', 'judged'),
            ('`master-form`', 'open the form', 'flat'),
            ('`master-form`', 'both finds: work in idle time', 'flat'),
            ('`chart-of-accounts`', 'open the opening balances (2000 lines; small: 49)', 'judged'),
            ('`chart-of-accounts`', 'open the opening balances (2000 lines; small: 49)', 'flat'),
            ('`chart-of-accounts`', 'save one account', 'judged'),
            ('`chart-of-accounts`', 'save one account', 'flat'),
        })

    def test_the_command_line(self):
        done = subprocess.run([sys.executable, SCRIPT, SAMPLE], capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertIn('SQLite: 4 judged figures', done.stdout)
        done = subprocess.run([sys.executable, SCRIPT], capture_output=True, text=True)
        self.assertEqual(done.returncode, 2)


if __name__ == '__main__':
    unittest.main()
