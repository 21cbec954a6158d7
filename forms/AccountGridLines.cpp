#include "forms/AccountGridLines.h"

#include "forms/AccountAmountGrid.h"
#include "widgets/Matrixpad.h"

#include <algorithm>

LineDescriptor ledgerLineDescriptor(int rows) {
    LineDescriptor d;
    d.rows = rows;
    auto add = [&d](const char* column, const char* caption, LineKind kind) {
        LineColumn c;
        c.column = QLatin1String(column);
        c.caption = QString::fromUtf8(caption);
        c.kind = kind;
        d.columns << c;
        return &d.columns.last();
    };
    add("accno", "รหัสผังบัญชี", LineKind::Code)->code = CodeKind::Account;
    LineColumn* name = add("", "ชื่อผังบัญชี", LineKind::Text);
    name->nameOf = AccountGridLines::accno;
    name->editable = false;
    add("amountdr", "เดบิต (Dr)", LineKind::Amount)->summed = true;
    add("amountcr", "เครดิต (Cr)", LineKind::Amount)->summed = true;
    add("depid", "แผนก", LineKind::Code);
    add("projectid", "โครงการ", LineKind::Code);
    for (int i = 1; i <= AccountGridLines::kDescLines; ++i) {
        LineColumn* desc = add(QStringLiteral("desc_%1").arg(i).toLatin1().constData(), "", LineKind::Text);
        desc->caption = QStringLiteral("อธิบายรายการ บรรทัดที่ %1").arg(i);
        desc->width = 0;
    }
    return d;
}

AccountGridLines::AccountGridLines(AccountAmountGrid* grid) : m_grid(grid), m_rows(grid->grd_Post2gl->Rows() - 1) {}

DocumentLines AccountGridLines::lines() const {
    const int columns = desc_1 + kDescLines;
    DocumentLines out;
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
    for (const DocumentLine& l : lines) {
        AccountLine a;
        a.accno = l.text(accno);
        a.accname = l.text(accname);
        a.debit = l.amount(amountdr);
        a.credit = l.amount(amountcr);
        a.depid = l.text(depid) == QLatin1String("-") ? QString() : l.text(depid);
        a.projectid = l.text(projectid) == QLatin1String("-") ? QString() : l.text(projectid);
        QStringList desc;
        for (int i = 0; i < kDescLines; ++i) desc << l.text(desc_1 + i);
        while (!desc.isEmpty() && desc.last().isEmpty()) desc.removeLast();
        a.description = desc.join(QLatin1Char('\n'));
        grid << a;
    }
    Matrixpad* g = m_grid->grd_Post2gl;
    const int rows = std::max(m_rows, int(grid.size()));
    if (g->Rows() != rows + 1) {
        const int before = g->Rows();
        g->setRows(rows + 1);
        for (int r = before; r <= rows; ++r) g->setRowHeight(r, 350);
    }
    m_grid->setLines(grid);
}

int AccountGridLines::invalidRow() const { return m_grid->invalidAmountRow(); }

// The five description lines share the grid's description column.
void AccountGridLines::goToRow(int row, int column) { m_grid->goToRow(row, std::min(column, int(desc_1)) + 1); }

void AccountGridLines::commit() {
    m_grid->grd_Post2gl->CommitEdit();
    m_grid->calcTotals();
}
