/*
 * Loads the opening balances into the amount grid, checks what the user left there and writes it
 * back as a whole set. openingBalances supplies and stores the data, accountChart the codes that
 * are allowed, and the grid holds the working copy between them. AcceptRecord judges the same grid
 * lines that moveDetails2DB then writes, so a rule added to one has to suit the other. The
 * shownRows() collection is handed to the loads of stored balances and ties what was read to the
 * later save.
 */
#include "ledger/frm_Gl_Beginterm.h"

#include "core/MsgBox.h"
#include "core/SvError.h"
#include "core/mUtil.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "documents/ledger/AccountChart.h"
#include "documents/ledger/OpeningBalances.h"
#include "forms/AccountAmountGrid.h"

#include <QHash>
#include <QPushButton>
#include <QToolButton>

namespace {

// Copies field by field and leaves AccountLine::row unset: a stored balance has no line number,
// and the checks below read the row from the lines the grid returns.
QVector<AccountLine> gridLines(const QVector<OpeningBalance>& balances) {
    QVector<AccountLine> lines;
    for (const OpeningBalance& b : balances) {
        AccountLine l;
        l.accno = b.accno;
        l.accname = b.accname;
        l.depid = b.depid;
        l.projectid = b.projectid;
        l.debit = b.debit;
        l.credit = b.credit;
        lines << l;
    }
    return lines;
}

}  // namespace

RecordFormDescriptor frm_Gl_Beginterm::Descriptor() {
    RecordFormDescriptor d;
    d.formName = QStringLiteral("frm_Gl_Beginterm");
    d.heading = QStringLiteral("ข้อมูลยอดบัญชียกมา");
    d.table = QStringLiteral("tb_gl_beginterm");
    // No key columns are named, because the whole table counts as one record and there is no code
    // to look it up by.
    d.singleRow = true;
    d.singleRowDeletes = true;
    d.closesAfterSave = true;
    return d;
}

frm_Gl_Beginterm::frm_Gl_Beginterm(QWidget* parent) : RecordForm(Descriptor(), parent) {
    cmdShowAcc = new QPushButton(QStringLiteral("แสดงผัง บ/ช"), Body());
    cmdShowAcc->setObjectName(QStringLiteral("cmdShowAcc"));
    cmdShowAcc->setToolTip(QStringLiteral("แสดงรายการผังบัญชี"));
    AddRow(cmdShowAcc);
    AccountAmountGrid::Options options;
    options.rows = kRows;
    grid = new AccountAmountGrid(options, Body());
    AddRow(grid, true);
    // An edit in the grid reaches the form's changed state through this signal; code that fills
    // the grid and wants a save calls MarkChanged itself.
    connect(grid, &AccountAmountGrid::changed, this, [this] { MarkChanged(); });
    connect(cmdShowAcc, &QPushButton::clicked, this, &frm_Gl_Beginterm::cmdShowAcc_Click);
    // With a single record there is nothing to add, find or step to, so these buttons would have
    // no meaning here.
    for (QToolButton* b : {cmdAddNew, cmdFind, cmdRefresh, cmdFirst, cmdPrev, cmdNext, cmdLast}) b->hide();
}

// The rows in sight first, the totals of every line beside them; the grid reads the rest
// as it needs them. Sums past the range of an amount: every line at once, whose totals the
// grid tells as past the range.
void frm_Gl_Beginterm::MoveDb2FM(Recordset& rs) {
    RecordForm::MoveDb2FM(rs);
    OpeningTotals all;
    try {
        // Totals come first because they decide how to load: an SvError here leads to the full
        // load in the handler, and no partial lines have reached the grid by then.
        all = openingBalances::totals(conn());
    } catch (const SvError&) {
        grid->setLines(gridLines(openingBalances::load(conn(), shownRows())));
        return;
    }
    const QVector<AccountLine> first = gridLines(openingBalances::load(conn(), 0, grid->rowsInSight(), shownRows()));
    grid->setLines(first, {all.count, all.debit, all.credit, [this](int from, int count) {
                               return gridLines(openingBalances::load(conn(), from, count, shownRows()));
                           }});
}

void frm_Gl_Beginterm::ClearData() {
    RecordForm::ClearData();
    grid->clear();
}

// Every detail account of the chart in code order, without amounts; what the grid held goes,
// read to its end first: the save replaces the stored lines as they stood when they went.
void frm_Gl_Beginterm::cmdShowAcc_Click() {
    try {
        if (!grid->isComplete()) grid->readAll();
        const QVector<AccountLine> lines = gridLines(openingBalances::detailAccounts(conn()));
        // Tested before setLines, so a chart too long for the grid leaves the lines already
        // entered in place. With 2,000 rows, 2,001 accounts are refused and 2,000 are taken.
        if (!grid->fits(lines.size())) {
            MsgBox(QStringLiteral("ผังบัญชีย่อยมี %1 บัญชี เกิน %2 บรรทัด").arg(lines.size()).arg(kRows), MsgStyle::Information,
                   kAppTitle);
            return;
        }
        grid->setLines(lines);
        MarkChanged();
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("cmdShowAcc_Click"), e);
    }
}

// Returns false so that a check can report and leave in one statement. Rows count from 1; row 0
// means the fault belongs to no single line and the grid stays where it is.
bool frm_Gl_Beginterm::refuse(const QString& message, int row, MsgStyle icon) {
    MsgBox(message, icon, kAppTitle);
    if (row > 0) grid->goToRow(row);
    return false;
}

// Checks run from right to amounts, codes, balance and duplicates, and the first failure ends
// them, so the user sees one message at a time. An empty grid passes: the loops do nothing and
// both sums stay equal.
bool frm_Gl_Beginterm::AcceptRecord() {
    if (!canEdit()) {
        MsgBox(QStringLiteral("คุณไม่มีสิทธิ์ในการแก้ไขข้อมูล .."), MsgStyle::Information, kAppTitle);
        return false;
    }
    // Goes before the sums, which would mean nothing with an unreadable amount among them. A
    // result of 0 means no such row.
    if (const int row = grid->invalidAmountRow())
        return refuse(QStringLiteral("ลำดับที่  %1  จำนวนเงินไม่ถูกต้อง").arg(row), row, MsgStyle::Information);

    // Every row names a detail account of the chart (codes compare as the database does).
    const QHash<QString, int> flags = accountChart::flagsByCode(conn());
    const QVector<AccountLine> lines = grid->lines();
    QHash<QString, int> seen;
    Decimal dr, cr;
    for (const AccountLine& l : lines) {
        const QString head = QStringLiteral("รหัสผังบัญชี [%1]\nลำดับที่  %2  ").arg(l.accno).arg(l.row);
        if (l.accno.isEmpty())
            return refuse(QStringLiteral("ลำดับที่  %1  ไม่มีรหัสผังบัญชี").arg(l.row), l.row, MsgStyle::Information);
        // The lookup folds case, so a code typed as "a100" finds the account "A100"; the keys of
        // flags have to be folded the same way.
        const auto flag = flags.constFind(l.accno.toCaseFolded());
        if (flag == flags.constEnd()) return refuse(head + QStringLiteral("ไม่พบในผังบัญชี"), l.row, MsgStyle::Information);
        if (*flag != 0) return refuse(head + QStringLiteral("เป็นบัญชีคุม ใช้ได้เฉพาะบัญชีย่อย"), l.row, MsgStyle::Information);
        dr += l.debit;
        cr += l.credit;
    }
    // Debits of 1,500.00 against credits of 1,200.00 give a difference of 300.00, and abs() shows
    // the same figure when the credits are larger. The comparison is exact, with no tolerance.
    if (dr != cr) {
        grid->calcTotals();
        return refuse(QStringLiteral("ยอดไม่สมดุล โปรดตรวจสอบอีกครั้ง..\nผลต่าง %1").arg((dr - cr).abs().format(2)), 0,
                      MsgStyle::Information);
    }
    // The key is the account code alone, folded as above, so a second line for an account is
    // refused even if its department or project differs. The message points at the later of the
    // two lines.
    for (const AccountLine& l : lines) {
        const QString key = l.accno.toCaseFolded();
        if (seen.contains(key))
            return refuse(
                QStringLiteral("รหัสผังบัญชี [%1]\nลำดับที่  %2  ซ้ำ\nโปรดตรวจสอบรายการดังกล่าว..").arg(l.accno).arg(l.row),
                l.row, MsgStyle::Exclamation);
        seen.insert(key, l.row);
    }
    return true;
}

void frm_Gl_Beginterm::moveDetails2DB(RecordWrite& write) {
    QVector<OpeningBalance> balances;
    for (const AccountLine& l : grid->lines())
        balances.append({l.accno, l.accname, l.depid, l.projectid, l.debit, l.credit});
    // Writes through the connection of the running record write, which keeps the lines inside the
    // same transaction as the rest of the save.
    openingBalances::save(write.conn, balances);
}

// No shortcut keys on this form.
void frm_Gl_Beginterm::Form_KeyDown(int& keyCode, int shift) {
    Q_UNUSED(keyCode);
    Q_UNUSED(shift);
}
