/*
 * Builds the descriptor of ledger lines by appending columns in the order of ledgerline::Column,
 * so that an enum value is also the column's index.
 */
#include "documents/ledger/LedgerLines.h"

LineDescriptor ledgerLineDescriptor(int rows) {
    LineDescriptor d;
    d.rows = rows;
    // The pointer answered leads into d.columns and holds until the next add, which may move the
    // elements.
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
    name->nameOf = ledgerline::accno;
    name->editable = false;
    add("amountdr", "เดบิต (Dr)", LineKind::Amount)->summed = true;
    add("amountcr", "เครดิต (Cr)", LineKind::Amount)->summed = true;
    add("depid", "แผนก", LineKind::Code);
    add("projectid", "โครงการ", LineKind::Code);
    // These take indexes 6 to 10: i = 1 lands on desc_1, i = 5 four columns further.
    for (int i = 1; i <= ledgerline::kDescLines; ++i) {
        LineColumn* desc = add(QStringLiteral("desc_%1").arg(i).toLatin1().constData(), "", LineKind::Text);
        desc->caption = QStringLiteral("อธิบายรายการ บรรทัดที่ %1").arg(i);
        desc->width = 0;
    }
    return d;
}
