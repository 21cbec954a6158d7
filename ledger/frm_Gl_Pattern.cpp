/*
 * Edits a journal pattern as one record: a header in bound fields and its account lines in a grid.
 * The record-form base drives loading, checking, saving and deleting, and the overrides here add
 * the lines to each of those steps. Loading reads the lines by the loaded key, and saving passes
 * the grid's named lines on under the old and the new key. A record whose debit and credit totals
 * differ is stopped before anything is written.
 */
#include "ledger/frm_Gl_Pattern.h"

#include "control/Inkfield.h"
#include "core/MsgBox.h"
#include "core/mUtil.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/Recordset.h"
#include "documents/ledger/JournalPatterns.h"
#include "forms/AccountAmountGrid.h"
#include "forms/LookupBox.h"
#include "widgets/Matrixpad.h"
#include "widgets/TallyField.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>

RecordFormDescriptor frm_Gl_Pattern::Descriptor() {
    RecordFormDescriptor d;
    d.formName = QStringLiteral("frm_Gl_Pattern");
    d.heading = QStringLiteral("ข้อมูลรูปแบบรายวัน");
    d.table = QStringLiteral("tb_gl_pattern");
    d.keyColumns = {QStringLiteral("patternid")};
    d.code = CodeKind::JournalPattern;
    d.emptyKeyMessage = QStringLiteral("ไม่มีการบันทึก รหัสรูปแบบ");
    d.duplicateKeyMessage = QStringLiteral("รหัสรูปแบบ %1 ซ้ำกับข้อมูลที่มีอยู่แล้ว โปรดระบุใหม่..");
    d.noInsertRightMessage = QStringLiteral("คุณไม่มีสิทธิ์ในการเพิ่มข้อมูล..");
    return d;
}

frm_Gl_Pattern::frm_Gl_Pattern(QWidget* parent) : RecordForm(Descriptor(), parent) {
    txtPatternID =
        AddTextField(QStringLiteral("รหัสรูปแบบ"), QStringLiteral("txtPatternID"), QStringLiteral("patternid"));

    txtPatternName =
        AddTextField(QStringLiteral("ชื่อรูปแบบ"), QStringLiteral("txtPatternName"), QStringLiteral("patternname"));

    m_book = AddLookupField(QStringLiteral("รหัสสมุดรายวัน"), QStringLiteral("txtBookID"), QStringLiteral("lblBookName"),
                            CodeKind::Book, QStringLiteral("bookid"));
    txtBookID = m_book->box();

    txtDescription =
        AddTextField(QStringLiteral("อธิบาย"), QStringLiteral("txtDescription"), QStringLiteral("description"));
    // The filter sees the focus leaving this box, which is how Tab gets from here into the grid.
    txtDescription->installEventFilter(this);

    chkAllowcate = new QCheckBox(QStringLiteral("จัดสรรตามเปอร์เซ็นต์"), Body());
    chkAllowcate->setObjectName(QStringLiteral("chkAllowcate"));
    AddRow(chkAllowcate);
    Bind(QStringLiteral("allowcate"), chkAllowcate);

    AccountAmountGrid::Options options;
    options.rows = kLines;
    options.balanceCommand = true;
    grid = new AccountAmountGrid(options, Body());
    grid->grd_Post2gl->setMinimumHeight(240);
    AddRow(grid, true);
    for (TallyField* t : {grid->txtSumDr, grid->txtSumCr}) IgnoreChanges(t);  // the totals follow the lines
    // The grid is not bound to a column, so its edits have to mark the record as changed
    // themselves.
    connect(grid, &AccountAmountGrid::changed, this, [this] { MarkChanged(); });
}

// Opening the form also removes the lines that lost their pattern.
void frm_Gl_Pattern::PrepareForm() { us_del_error_not_deletesub(); }

void frm_Gl_Pattern::us_del_error_not_deletesub() {
    // A failed clean-up is reported and goes no further, so the form can still open.
    try {
        journalPatterns::removeOrphanLines(conn());
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("us_del_error_not_deletesub"), e);
    }
}

void frm_Gl_Pattern::MoveDb2FM(Recordset& rs) {
    RecordForm::MoveDb2FM(rs);
    QVector<AccountLine> lines;
    try {
        // The lines are looked up by the key as loaded, not by what stands in the id box.
        for (const JournalPatternLine& p : journalPatterns::lines(conn(), LoadedKey(), shownRows())) {
            AccountLine l;
            l.accno = p.accno;
            l.accname = p.accname;
            l.debit = p.debit;
            l.credit = p.credit;
            lines << l;
        }
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("us_MoveDetail2FM"), e);
    }
    // This also runs after a failed read; the list is then empty, and no lines are set.
    grid->setLines(lines);
}

void frm_Gl_Pattern::ClearData() {
    RecordForm::ClearData();
    m_book->label()->clear();
    grid->clear();
}

bool frm_Gl_Pattern::AcceptRecord() {
    // The totals are worked out afresh first, so that the comparison rests on the present cells.
    // Debits of 100 against credits of 60 and 40 pass, 100 against 99 is refused, and two zero
    // totals count as balanced.
    grid->calcTotals();
    if (grid->totalDebit() != grid->totalCredit()) {
        MsgBox(QStringLiteral("ยอดไม่สมดุล โปรดตรวจสอบอีกครั้ง.."), MsgStyle::Information, kAppTitle);
        return false;
    }
    return true;
}

// The lines replace those stored under the id as loaded; a line is stored when its
// account has a name, numbered 1, 2, 3 ... in grid order.
void frm_Gl_Pattern::moveDetails2DB(RecordWrite& write) {
    QVector<JournalPatternLine> lines;
    // Rows without an account name drop out, so gaps close up: names in grid rows 1, 3 and 4 give
    // a list of three entries.
    for (const AccountLine& l : grid->lines())
        if (!l.accname.isEmpty()) lines.append({l.accno, l.accname, l.debit, l.credit});
    // Both keys are passed because the id may have been edited: the stored lines are under the old
    // one, the new ones belong under the other. write.conn keeps the lines in the same transaction
    // as the header.
    journalPatterns::saveLines(write.conn, write.oldKey.value(0), write.newKey.value(0), write.isNew, lines);
}

void frm_Gl_Pattern::deleteDetails(RecordWrite& write) {
    journalPatterns::removeLines(write.conn, write.oldKey.value(0));
}

// Leaving the description goes on into the grid's first cell.
bool frm_Gl_Pattern::eventFilter(QObject* watched, QEvent* event) {
    // Only Tab and Shift+Tab lead into the grid; a mouse click elsewhere keeps the focus where the
    // user put it. The event still goes on to the base, so the box handles its loss of focus as
    // usual.
    if (watched == txtDescription && event->type() == QEvent::FocusOut && IsLoaded()) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) grid->goToRow(1);
    }
    return RecordForm::eventFilter(watched, event);
}
