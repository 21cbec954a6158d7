/*
 * Turns the grid's rows into document lines and back. lines() numbers its result by grid row and
 * setLines() fills the grid from the top, so line n of a document is grid row n both ways. List
 * columns count from 0 and grid columns from 1.
 */
#include "forms/AccountGridLines.h"

#include "forms/AccountAmountGrid.h"
#include "widgets/Matrixpad.h"

#include <algorithm>

// Rows() counts the heading row too. Taken once here, before setLines() can make the grid grow.
AccountGridLines::AccountGridLines(AccountAmountGrid* grid) : m_grid(grid), m_rows(grid->grd_Post2gl->Rows() - 1) {}

DocumentLines AccountGridLines::lines() const {
    const int columns = desc_1 + kDescLines;
    DocumentLines out;
    // The grid leaves out empty rows, so blank lines fill the gaps: rows 1 and 4 filled give four
    // lines, the second and third blank.
    for (const AccountLine& a : m_grid->lines()) {
        while (out.size() < a.row - 1) out << blankLine(ledgerLineDescriptor(0));
        DocumentLine l(columns);
        l.setText(accno, a.accno);
        l.setText(accname, a.accname);
        l.setAmount(amountdr, a.debit);
        l.setAmount(amountcr, a.credit);
        l.setText(depid, a.depid);
        l.setText(projectid, a.projectid);
        const QStringList desc = a.description.split(QLatin1Char('\n'));
        for (int i = 0; i < kDescLines; ++i) l.setText(desc_1 + i, desc.value(i).trimmed());
        out << l;
    }
    return out;
}

void AccountGridLines::setLines(const DocumentLines& lines) {
    QVector<AccountLine> grid;
    grid.reserve(lines.size());
    for (const DocumentLine& l : lines) {
        AccountLine a;
        a.accno = l.text(accno);
        a.accname = l.text(accname);
        a.debit = l.amount(amountdr);
        a.credit = l.amount(amountcr);
        a.depid = l.text(depid) == QLatin1String("-") ? QString() : l.text(depid);
        a.projectid = l.text(projectid) == QLatin1String("-") ? QString() : l.text(projectid);
        // The lines up to the last one given, one under the other.
        int last = kDescLines;
        while (last > 0 && l.text(desc_1 + last - 1).isEmpty()) --last;
        // Blank lines between texts stay, so "A", "", "B", "", "" becomes three lines and each
        // text returns to its own column.
        for (int i = 0; i < last; ++i) {
            if (i > 0) a.description += QLatin1Char('\n');
            a.description += l.text(desc_1 + i);
        }
        grid << a;
    }
    m_grid->setLines(grid, m_rows);
}

Matrixpad* AccountGridLines::cells() const { return m_grid->grd_Post2gl; }

int AccountGridLines::invalidRow() const { return m_grid->invalidAmountRow(); }

// The five description lines share the grid's description column.
void AccountGridLines::goToRow(int row, int column) { m_grid->goToRow(row, std::min(column, int(desc_1)) + 1); }

// The open cell is committed first, so that the totals count what was just typed.
void AccountGridLines::commit() {
    m_grid->grd_Post2gl->CommitEdit();
    m_grid->calcTotals();
}
