#include "ledger/frm_Gl_Pattern.h"

#include "control/Inkfield.h"
#include "core/MsgBox.h"
#include "core/mUtil.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/Recordset.h"
#include "forms/AccountAmountGrid.h"
#include "forms/mMasterForm.h"
#include "widgets/Matrixpad.h"
#include "widgets/TallyField.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>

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
    connect(grid, &AccountAmountGrid::changed, this, [this] { MarkChanged(); });
}

// Opening the form also removes the lines that lost their pattern.
void frm_Gl_Pattern::PrepareForm() { us_del_error_not_deletesub(); }

void frm_Gl_Pattern::us_del_error_not_deletesub() {
    try {
        conn().Execute(QStringLiteral(
            "DELETE FROM tb_gl_pattern_sub WHERE patternid NOT IN (SELECT patternid FROM tb_gl_pattern)"));
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("us_del_error_not_deletesub"), e);
    }
}

void frm_Gl_Pattern::MoveDb2FM(Recordset& rs) {
    RecordForm::MoveDb2FM(rs);
    QVector<AccountLine> lines;
    try {
        QSqlQuery q = conn().Query(
            QStringLiteral("SELECT tb_gl_pattern_sub.accno, tb_gl_accchart.accname, tb_gl_pattern_sub.amountdr, "
                           "tb_gl_pattern_sub.amountcr FROM tb_gl_pattern_sub LEFT OUTER JOIN tb_gl_accchart "
                           "ON tb_gl_pattern_sub.accno = tb_gl_accchart.accno "
                           "WHERE tb_gl_pattern_sub.patternid = ? ORDER BY tb_gl_pattern_sub.rowitem"),
            {LoadedKey()});
        while (q.next()) {
            AccountLine l;
            l.accno = textFromDb(q.value(0));
            l.accname = textFromDb(q.value(1));
            l.debit = decimalFromDb(q.value(2));
            l.credit = decimalFromDb(q.value(3));
            lines << l;
        }
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("us_MoveDetail2FM"), e);
    }
    grid->setLines(lines);
}

void frm_Gl_Pattern::ClearData() {
    RecordForm::ClearData();
    m_book->label()->clear();
    grid->clear();
}

bool frm_Gl_Pattern::AcceptRecord() {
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
    if (!write.isNew)
        write.conn.Execute(QStringLiteral("DELETE FROM tb_gl_pattern_sub WHERE patternid = ?"),
                           {write.oldKey.value(0)});
    const QVariant id = write.newKey.value(0);
    int n = 0;
    for (const AccountLine& l : grid->lines()) {
        if (l.accname.isEmpty()) continue;
        write.conn.Execute(QStringLiteral("INSERT INTO tb_gl_pattern_sub (patternid, accno, depid, projectid, "
                                          "amountdr, amountcr, rowitem) VALUES (?, ?, '-', '-', ?, ?, ?)"),
                           {id, l.accno, QVariant::fromValue(l.debit), QVariant::fromValue(l.credit), ++n});
    }
}

void frm_Gl_Pattern::deleteDetails(RecordWrite& write) {
    write.conn.Execute(QStringLiteral("DELETE FROM tb_gl_pattern_sub WHERE patternid = ?"), {write.oldKey.value(0)});
}

// Leaving the description goes on into the grid's first cell.
bool frm_Gl_Pattern::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtDescription && event->type() == QEvent::FocusOut && IsLoaded()) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) grid->goToRow(1);
    }
    return RecordForm::eventFilter(watched, event);
}
